/*
 * Unit tests cover three engine parts without a running SIP stack. CodecPriorities turns per-codec
 * priorities into an ordered, enabled list. EngineThread is a worker that runs setup, then posted
 * commands and timed rounds, then teardown. The SoundDevices helpers map a chosen PulseAudio
 * device to the SIP stack's matching card. Each test builds its inputs by hand and checks
 * ordering, threading or lookup results directly.
 */
#include "CodecPriorities.h"
#include "EngineThread.h"
#include "SoundDevices.h"
#include "orvanta/engine.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <mutex>
#include <string>
#include <vector>

namespace orvanta::engine {
namespace {

using Codec = CodecPriorities::Codec;

// Keeps only enabled codecs, in arranged order, as the list that would be offered.
std::vector<std::string> offered(const std::vector<Codec>& codecs)
{
    std::vector<std::string> names;
    for (const auto& codec : codecs) {
        if (codec.enabled)
            names.push_back(codec.name);
    }
    return names;
}

TEST(CodecPriorities, OrdersByPriorityDisablesZeroAndKeepsTheRest)
{
    CodecPriorities priorities;
    // The lowercase name still matches PCMU, since PCMU ends up last and disabled.
    priorities.set("pcmu/8000/1", 0);
    priorities.set("GSM/8000/1", 10);
    priorities.set("PCMA/8000/1", 255);
    priorities.set("G723/8000/1", 255);  // not available: no effect
    priorities.set("G722/8000/1", 900);  // clamped to 255, after PCMA (stable)
    const std::vector<Codec> available{{"opus/48000/2", true}, {"PCMU/8000/1", true},
                                       {"PCMA/8000/1", false}, {"GSM/8000/1", true},
                                       {"G722/8000/1", true},  {"speex/8000/1", false}};
    // Worked through: PCMA at 255 comes first, even though it started disabled. G722 (900 clamped
    // to 255) follows it because PCMA comes earlier in the list. GSM at 10 is next, then opus,
    // which has no priority. Speex stays disabled, and PCMU at 0 goes to the end, disabled.
    const auto arranged = priorities.arrange(available);
    EXPECT_EQ(offered(arranged), (std::vector<std::string>{"PCMA/8000/1", "G722/8000/1",
                                                           "GSM/8000/1", "opus/48000/2"}));
    ASSERT_EQ(arranged.size(), available.size());
    EXPECT_EQ(arranged.back().name, "PCMU/8000/1");
    EXPECT_FALSE(arranged.back().enabled);
}

using namespace std::chrono_literals;

// Rounds that count themselves and let the thread sleep for `wait`.
EngineThread::Rounds countingRounds(std::atomic<int>& rounds, std::chrono::milliseconds wait)
{
    // The first function runs once per round. The second gives how long the thread may sleep
    // before the next round.
    return {[&rounds] { ++rounds; }, [wait] { return wait; }};
}

TEST(EngineThread, RunsCommandsInOrderOnItsThreadAndTeardownLast)
{
    EngineThread thread;
    std::atomic<int> rounds{0};
    std::vector<int> order;
    std::thread::id ranOn;
    // start returns true only after the setup function has returned true.
    ASSERT_TRUE(thread.start([] { return true; }, countingRounds(rounds, 5ms)));
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(thread.post([&, i] {
            order.push_back(i);
            ranOn = std::this_thread::get_id();
        }));
    // stop returns only after every queued command and then the teardown have run, so order can be
    // read right after without locking.
    thread.stop([&] { order.push_back(99); });
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4, 99}));
    EXPECT_NE(ranOn, std::this_thread::get_id());
    // Once stopped, the thread refuses new commands.
    EXPECT_FALSE(thread.post([] {}));
}

TEST(EngineThread, FailedSetupEndsTheThread)
{
    EngineThread thread;
    std::atomic<int> rounds{0};
    // A failed setup makes start return false, runs no rounds, and leaves a thread that refuses
    // commands.
    EXPECT_FALSE(thread.start([] { return false; }, countingRounds(rounds, 5ms)));
    EXPECT_FALSE(thread.post([] {}));
    EXPECT_EQ(rounds, 0);
}

// The thread sleeps as long as the engine allows, yet a command or a wake-up
// ends the sleep at once and is followed by a round.
TEST(EngineThread, SleepsUntilACommandOrAWakeUpArrives)
{
    EngineThread thread;
    std::atomic<int> rounds{0};
    // A 60 s wait means any round beyond the first within the test must come from a command or a
    // wake-up.
    ASSERT_TRUE(thread.start([] { return true; }, countingRounds(rounds, 60s)));
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(rounds, 1) << "a round only after start while nothing happens";

    std::promise<void> ran;
    const auto posted = std::chrono::steady_clock::now();
    ASSERT_TRUE(thread.post([&] { ran.set_value(); }));
    ASSERT_EQ(ran.get_future().wait_for(1s), std::future_status::ready);
    // The command runs well within 200 ms, although the thread was told it could sleep for 60 s.
    EXPECT_LT(std::chrono::steady_clock::now() - posted, 200ms);

    const int before = rounds;
    thread.wake();
    // Polls for up to 100 × 5 ms = 500 ms for the round that wake() should trigger.
    for (int i = 0; i < 100 && rounds == before; ++i)
        std::this_thread::sleep_for(5ms);
    EXPECT_GT(rounds, before) << "wake() did not end the sleep";
    const auto stopping = std::chrono::steady_clock::now();
    thread.stop({});
    // stop must also end the long sleep at once rather than wait out the 60 s.
    EXPECT_LT(std::chrono::steady_clock::now() - stopping, 500ms);
}

// Started without waiting, the caller returns before setup ends; commands
// queued meanwhile run after a good setup and are dropped after a failed one.
TEST(EngineThread, StartWithoutWaitingKeepsTheOrderOfQueuedCommands)
{
    struct Case {
        bool setupSucceeds;
        std::vector<std::string> expected;
    };
    for (const auto& [succeeds, expected] :
         {Case{true, {"setup", "first", "second", "teardown"}}, Case{false, {"setup", "failed"}}}) {
        EngineThread thread;
        std::atomic<int> rounds{0};
        std::promise<void> release;
        // A shared future is waited on inside the setup lambda, and set_value later releases it.
        auto released = release.get_future().share();
        std::vector<std::string> order;
        std::mutex orderMutex;
        // note is called from both the engine thread and the test thread, so order is guarded by a
        // mutex.
        auto note = [&](const char* what) {
            std::lock_guard lock(orderMutex);
            order.push_back(what);
        };
        const auto began = std::chrono::steady_clock::now();
        ASSERT_TRUE(thread.start(
            [&, succeeds = succeeds] {
                released.wait();
                note("setup");
                return succeeds;
            },
            countingRounds(rounds, 5ms), false, [&] { note("failed"); }));
        EXPECT_LT(std::chrono::steady_clock::now() - began, 100ms);
        // Commands posted while setup is still blocked are accepted and queued; after a failed
        // setup they are dropped, and teardown does not run.
        EXPECT_TRUE(thread.post([&] { note("first"); }));
        EXPECT_TRUE(thread.post([&] { note("second"); }));
        release.set_value();
        thread.stop([&] { note("teardown"); });
        EXPECT_EQ(order, expected) << (succeeds ? "setup succeeded" : "setup failed");
    }
}

// A chosen device reaches the SIP stack's card through its description; a
// device the server lacks gives way to the server's default.
TEST(SoundDevices, ChosenNamesFindTheStacksPulseAudioCards)
{
    ServerDevices server;
    server.sinks = {{"spk", "Speaker"}, {"usb", "USB Headset"}};
    server.sources = {{"mic", "Microphone"}, {"usb-in", "USB Headset"}};
    server.defaultSink = "spk";
    server.defaultSource = "mic";
    // For the ALSA card and the Speaker and Microphone cards, the first flag is capture and the
    // second is playback, matching the "playback card does not capture" check below.
    const std::vector<SoundCard> cards{
        {"ALSA Unknown: default", "Speaker", "ALSA", true, true},
        {"PulseAudio Unknown: Speaker", "Speaker", "PulseAudio", false, true},
        {"PulseAudio Unknown: Microphone", "Microphone", "PulseAudio", true, false},
        {"PulseAudio Unknown: USB Headset", "USB Headset", "PulseAudio", true, true},
    };
    const struct {
        const char* name;
        int role;
        std::string chosen;
        std::string device;
        std::optional<std::string> card;
    } cases[] = {
        {"chosen output", ORVANTA_AUDIO_PLAYBACK, "usb", "usb", "PulseAudio Unknown: USB Headset"},
        {"default output, not the ALSA card of the same name", ORVANTA_AUDIO_PLAYBACK, "", "spk",
         "PulseAudio Unknown: Speaker"},
        {"chosen input", ORVANTA_AUDIO_CAPTURE, "usb-in", "usb-in",
         "PulseAudio Unknown: USB Headset"},
        {"default input", ORVANTA_AUDIO_CAPTURE, "", "mic", "PulseAudio Unknown: Microphone"},
        {"ringer", ORVANTA_AUDIO_RINGER, "usb", "usb", "PulseAudio Unknown: USB Headset"},
        {"an output is no input", ORVANTA_AUDIO_CAPTURE, "spk", "mic",
         "PulseAudio Unknown: Microphone"},
        {"an input is no output", ORVANTA_AUDIO_PLAYBACK, "mic", "spk",
         "PulseAudio Unknown: Speaker"},
        {"not on the server", ORVANTA_AUDIO_PLAYBACK, "gone", "spk", "PulseAudio Unknown: Speaker"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // soundRoleOf maps the API's role constants; the ringer uses the playback devices, as the
        // "usb" sink case shows.
        const std::optional<SoundRole> role = soundRoleOf(c.role);
        ASSERT_TRUE(role.has_value());
        // A chosen name missing from the role's device list, or empty, falls back to the server's
        // default for that role. That is why "spk" as an input and "gone" both resolve to
        // defaults.
        const std::string device = server.deviceFor(*role, c.chosen);
        EXPECT_EQ(device, c.device);
        const std::optional<std::string> description = server.descriptionOf(*role, device);
        ASSERT_TRUE(description.has_value());
        // Cards are matched by description among PulseAudio cards that support the role. The ALSA
        // card described "Speaker" is never picked.
        EXPECT_EQ(pulseCardFor(cards, *role, *description), c.card);
    }
    EXPECT_EQ(pulseCardFor(cards, SoundRole::Capture, "Speaker"), std::nullopt)
        << "a playback card does not capture";
    // Values outside the known roles, such as 0 and 4, give no role.
    EXPECT_EQ(soundRoleOf(0), std::nullopt);
    EXPECT_EQ(soundRoleOf(4), std::nullopt);
}

}
}
