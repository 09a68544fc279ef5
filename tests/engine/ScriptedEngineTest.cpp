/*
 * Tests for the scripted engine library and the host code that loads it. Each test loads the same
 * library file twice: once through EngineLibrary, as the application would, and once through
 * ScriptedEngine, as the test's control side. Calls made through the first therefore show up in
 * the records read through the second. Callbacks set on the application side store what they
 * receive, with the calling thread, in a mutex-guarded global list that SetUp clears.
 */
#include "support/ScriptedEngine.h"
#include "support/TestEnvironment.h"
#include "telephony/EngineHost.h"
#include "telephony/EngineLibrary.h"

#include <gtest/gtest.h>

#include <mutex>
#include <thread>

namespace orvanta::test {
namespace {

// One observed callback: its text and the thread it ran on, so tests can check that callbacks
// never run on the test thread.
struct Seen {
    std::string what;
    std::thread::id thread;
};

// Shared by the callbacks and the tests. Every access takes seenMutex because callbacks run on the
// library's event thread.
std::mutex seenMutex;
std::vector<Seen> seen;

void note(std::string what)
{
    std::lock_guard lock(seenMutex);
    seen.push_back({std::move(what), std::this_thread::get_id()});
}

// Each callback returns 1, and the scripted library's delivery ignores the value.
int onRegistration(int account, int code)
{
    note("reg " + std::to_string(account) + " " + std::to_string(code));
    return 1;
}
int onCallState(int call, int state)
{
    note("state " + std::to_string(call) + " " + std::to_string(state));
    return 1;
}
int onIncoming(int call, const char* uri)
{
    note("incoming " + std::to_string(call) + " " + uri);
    return 1;
}
int onMessage(const char* sender, const char* text)
{
    note(std::string("message ") + sender + " " + text);
    return 1;
}

// The code under test loads the library through EngineLibrary; the test
// controls the same instance through ScriptedEngine.
class ScriptedEngineTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const auto path = binDir() / ScriptedEngine::kFileName;
        ASSERT_TRUE(application.load(path)) << application.error();
        ASSERT_TRUE(engine.load(path)) << engine.error();
        // reset clears the records, the queued and fixed results, and restarts the id counters.
        // This matters because that state lives in the library, not in the test object.
        engine.reset();
        std::lock_guard lock(seenMutex);
        seen.clear();
    }

    EngineLibrary application;
    ScriptedEngine engine;
};

// registerAccount has no scripted result, so it gets the first account id, 1. The two queued
// results for dll_makeCall are used in order, 41 then 42. With the queue empty, the call counter's
// first value, 1, comes back. That makes five records: the registration, three makeCall calls and
// releaseCall.
TEST_F(ScriptedEngineTest, RecordsCallsWithTheirArgumentsAndReturnsChosenResults)
{
    const auto& api = application.api();
    EXPECT_EQ(api.registerAccount("sip:u@h", "sip:u@h", "*", "u", "p", nullptr, 1, 60, 4000, 15),
              1);
    engine.queueResult("dll_makeCall", 41);
    engine.queueResult("dll_makeCall", 42);
    EXPECT_EQ(api.makeCall(1, "sip:a@h"), 41);
    EXPECT_EQ(api.makeCall(1, "sip:b@h"), 42);
    EXPECT_EQ(api.makeCall(1, "sip:c@h"), 1) << "queued results used up";
    engine.setResult("dll_releaseCall", -1);
    EXPECT_EQ(api.releaseCall(41), -1);

    const auto calls = engine.calls();
    ASSERT_EQ(calls.size(), 5u);
    const auto& registration = calls[0];
    EXPECT_EQ(registration.name, "dll_registerAccount");
    EXPECT_EQ(registration.textArg(3), "u");
    // Argument 5 is proxyUri, passed as nullptr, so it is recorded as null rather than as empty
    // text. Argument 8 is rtrp, 4000.
    EXPECT_TRUE(registration.isNull(5));
    EXPECT_EQ(registration.intArg(8), 4000);
    EXPECT_EQ(engine.callsTo("dll_makeCall")[1].textArg(1), "sip:b@h");
    EXPECT_EQ(engine.callsTo("dll_releaseCall")[0].intArg(0), 41);

    // After reset the call counter restarts, so the next makeCall again returns 1.
    engine.reset();
    EXPECT_TRUE(engine.calls().empty());
    EXPECT_EQ(api.makeCall(1, "sip:a@h"), 1);
}

// Callbacks are set through the application side and fired through the control side.
TEST_F(ScriptedEngineTest, FiresCallbacksInOrderOnItsOwnThread)
{
    const auto& api = application.api();
    api.setRegStateCallback(&onRegistration);
    api.setCallStateCallback(&onCallState);
    api.setCallIncomingCallback(&onIncoming);
    api.setMessageReceivedCallback(&onMessage);
    EXPECT_TRUE(engine.hasCallback("onCallStateCallback"));
    EXPECT_FALSE(engine.hasCallback("onDtmfDigitCallback"));

    engine.fireRegistration(1, 200);
    engine.fireIncoming(7, "sip:bob@example.net");
    engine.fireCallState(7, 2);
    engine.fireMessage("sip:carol@example.net", "hi");
    // waitIdle returns only after all five posted events have run. The DTMF event finds no
    // callback, so exactly four entries appear, in firing order.
    engine.fireDtmf(7, '5');  // no callback set: dropped
    ASSERT_TRUE(engine.waitIdle());

    std::lock_guard lock(seenMutex);
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[0].what, "reg 1 200");
    EXPECT_EQ(seen[1].what, "incoming 7 sip:bob@example.net");
    EXPECT_EQ(seen[2].what, "state 7 2");
    EXPECT_EQ(seen[3].what, "message sip:carol@example.net hi");
    // Each one must have run on the library's event thread, not this one.
    for (const auto& event : seen)
        EXPECT_NE(event.thread, std::this_thread::get_id());
}

// The device choice is read when the main window opens, which may come
// before the library is loaded: the host hands it over once it is.
TEST_F(ScriptedEngineTest, TheHostHandsOverAnAudioChoiceMadeBeforeTheLibraryWasLoaded)
{
    // The host is not loaded yet, so setAudioDevice returns -1 for each role, including the
    // unknown role 9, and nothing reaches the library.
    EngineHost host(binDir() / ScriptedEngine::kFileName);
    EXPECT_EQ(host.setAudioDevice(ORVANTA_AUDIO_PLAYBACK, "usb"), -1);
    EXPECT_EQ(host.setAudioDevice(ORVANTA_AUDIO_RINGER, "bell"), -1);
    EXPECT_EQ(host.setAudioDevice(9, "nothing"), -1);
    EXPECT_TRUE(engine.calls().empty());
    // On load, only the two known roles are passed on, in the order they were set.
    ASSERT_TRUE(host.load()) << host.error();
    const auto handed = engine.callsTo("dll_setAudioDevice");
    ASSERT_EQ(handed.size(), 2u);
    EXPECT_EQ(handed[0].intArg(0), ORVANTA_AUDIO_PLAYBACK);
    EXPECT_EQ(handed[0].textArg(1), "usb");
    EXPECT_EQ(handed[1].intArg(0), ORVANTA_AUDIO_RINGER);
    EXPECT_EQ(handed[1].textArg(1), "bell");
    // Once the host is loaded, the call goes straight through and returns the library's result, 0
    // by default, even for an empty name.
    EXPECT_EQ(host.setAudioDevice(ORVANTA_AUDIO_PLAYBACK, ""), 0);
    EXPECT_EQ(engine.callsTo("dll_setAudioDevice").size(), 3u);
}

}
}
