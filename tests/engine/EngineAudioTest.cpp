// Call audio on a private sound server: a call plays and captures on the
// devices chosen by name, the default device is the server's at each call,
// a device plugged in after the start can be chosen, and a new output
// chosen mid-call takes the call's sound along.
#include "engine/EngineFixture.h"
#include "support/EventWait.h"
#include "support/PrivatePulseAudio.h"
#include "support/ToneAnalysis.h"

namespace orvanta::test {
namespace {

using Devices = std::vector<std::string>;

// The server has the speaker "spk" and microphone "mic" (its defaults) and a
// headset: "headset" out and "headset-mic" in. One Kamailio and one baresip
// phone that answers at once serve the whole suite.
class EngineAudio : public EngineFixture {
public:
    static void SetUpTestSuite()
    {
        EngineFixture::SetUpTestSuite();
        unsetenv("ORVANTA_ENGINE_NULL_AUDIO");
        pulse = new PrivatePulseAudio;
        ASSERT_TRUE(pulse->running()) << pulse->log().toStdString();
        // Every null sink is "Null Output" unless told otherwise, and the SIP
        // stack tells its cards apart by description only.
        pulse->pactl({"update-sink-proplist", "spk", "device.description=Speaker"});
        pulse->pactl({"update-source-proplist", "mic", "device.description=Microphone"});
        ASSERT_GE(pulse->loadModule("module-null-sink",
                                    "sink_name=headset sink_properties=device.description=Headset"),
                  0);
        ASSERT_GE(pulse->loadModule("module-null-sink", "sink_name=headsetfeed"), 0);
        ASSERT_GE(pulse->loadModule("module-remap-source",
                                    "master=headsetfeed.monitor source_name=headset-mic "
                                    "source_properties=device.description=Headset_Mic"),
                  0);
        try {
            proxy = new Kamailio({{"alice", "alicepw"}, {"bob", "bobpw"}});
            Baresip::Options bobOptions;
            bobOptions.user = "bob";
            bobOptions.password = "bobpw";
            bobOptions.registrar = proxy->hostPort();
            bobOptions.autoAnswer = true;
            bob = new Baresip(bobOptions);
        } catch (const std::exception& error) {
            TearDownTestSuite();
            FAIL() << error.what();
        }
    }
    static void TearDownTestSuite()
    {
        delete bob;
        delete proxy;
        delete pulse;
        bob = nullptr;
        proxy = nullptr;
        pulse = nullptr;
    }

protected:
    void SetUp() override
    {
        if (!bob)
            GTEST_FAIL() << "servers did not start";
        setenv("PULSE_SERVER", pulse->address().c_str(), 1);
        for (int role : {ORVANTA_AUDIO_CAPTURE, ORVANTA_AUDIO_PLAYBACK, ORVANTA_AUDIO_RINGER})
            ASSERT_EQ(api().setAudioDevice(role, ""), 0);
        pulse->pactl({"set-default-sink", "spk"});
        pulse->pactl({"set-default-source", "mic"});
        EngineFixture::SetUp();
        bob->clearEvents();
        ASSERT_EQ(registerAt(proxy->hostPort(), "alice", "alicepw"), 200) << proxy->output();
    }

    void TearDown() override
    {
        EngineFixture::TearDown();
        bob->command("hangup");
        unsetenv("PULSE_SERVER");
    }

    int connectedCall()
    {
        const int callId = api().makeCall(accountId_, bob->uri().c_str());
        EXPECT_GT(callId, 0);
        EXPECT_TRUE(events().waitForCallState(callId, ORVANTA_CALL_CONNECTED, 5s))
            << proxy->output();
        return callId;
    }

    // bob's phone sends a steady 440 Hz tone: it is heard on the sink. A
    // fresh recording of a null sink's monitor takes a while to deliver.
    static bool toneHeardOn(const std::string& sink)
    {
        auto ear = pulse->listen(QString::fromStdString(sink + ".monitor"));
        std::this_thread::sleep_for(3s);
        const std::vector<std::int16_t> heard = PrivatePulseAudio::samplesOf(ear->stop());
        const std::span<const std::int16_t> all(heard);
        return heard.size() > 4000 && tonePower(all, 8000, 440) > 20 * tonePower(all, 8000, 1000) &&
               tonePower(all, 8000, 440) > 1e9;
    }

    static PrivatePulseAudio* pulse;
    static Kamailio* proxy;
    static Baresip* bob;
};

PrivatePulseAudio* EngineAudio::pulse = nullptr;
Kamailio* EngineAudio::proxy = nullptr;
Baresip* EngineAudio::bob = nullptr;

TEST_F(EngineAudio, ACallUsesTheChosenDevicesAndItsSoundFollowsANewOutput)
{
    ASSERT_EQ(api().setAudioDevice(ORVANTA_AUDIO_PLAYBACK, "headset"), 0);
    ASSERT_EQ(api().setAudioDevice(ORVANTA_AUDIO_CAPTURE, "headset-mic"), 0);
    const int callId = connectedCall();
    EXPECT_TRUE(eventually([] { return pulse->sinksPlayedOn() == Devices{"headset"}; }))
        << pulse->pactl({"list", "sink-inputs"}).toStdString();
    EXPECT_TRUE(eventually([] { return pulse->sourcesRecordedFrom() == Devices{"headset-mic"}; }))
        << pulse->pactl({"list", "source-outputs"}).toStdString();
    EXPECT_TRUE(toneHeardOn("headset"));

    ASSERT_EQ(api().setAudioDevice(ORVANTA_AUDIO_PLAYBACK, "spk"), 0);
    ASSERT_EQ(api().setAudioDevice(ORVANTA_AUDIO_CAPTURE, "mic"), 0);
    EXPECT_TRUE(eventually([] { return pulse->sinksPlayedOn() == Devices{"spk"}; }))
        << pulse->pactl({"list", "sink-inputs"}).toStdString();
    EXPECT_TRUE(eventually([] { return pulse->sourcesRecordedFrom() == Devices{"mic"}; }))
        << pulse->pactl({"list", "source-outputs"}).toStdString();
    EXPECT_TRUE(toneHeardOn("spk"));
    EXPECT_FALSE(events().waitForCallState(callId, ORVANTA_CALL_DISCONNECTED, 10ms));
    EXPECT_EQ(api().releaseCall(callId), 0);
    EXPECT_TRUE(events().waitForCallState(callId, ORVANTA_CALL_DISCONNECTED, 3s));
}

// Nothing chosen: the server's defaults when the call starts, not when the
// engine started; a name the server lacks counts as nothing chosen.
TEST_F(EngineAudio, WithoutAChoiceACallTakesTheServersDefaultsOfTheMoment)
{
    ASSERT_EQ(api().setAudioDevice(ORVANTA_AUDIO_PLAYBACK, "unplugged"), 0);
    pulse->pactl({"set-default-sink", "headset"});
    pulse->pactl({"set-default-source", "headset-mic"});
    const int callId = connectedCall();
    EXPECT_TRUE(eventually([] { return pulse->sinksPlayedOn() == Devices{"headset"}; }))
        << pulse->pactl({"list", "sink-inputs"}).toStdString();
    EXPECT_TRUE(eventually([] { return pulse->sourcesRecordedFrom() == Devices{"headset-mic"}; }))
        << pulse->pactl({"list", "source-outputs"}).toStdString();
    EXPECT_EQ(api().releaseCall(callId), 0);
    EXPECT_TRUE(events().waitForCallState(callId, ORVANTA_CALL_DISCONNECTED, 3s));
}

TEST_F(EngineAudio, ADevicePluggedInAfterTheStartCanBeChosenMidCallAndForTheNext)
{
    const int callId = connectedCall();
    EXPECT_TRUE(eventually([] { return pulse->sinksPlayedOn() == Devices{"spk"}; }))
        << pulse->pactl({"list", "sink-inputs"}).toStdString();
    const int module = pulse->loadModule(
        "module-null-sink", "sink_name=usb sink_properties=device.description=USB_Speaker");
    ASSERT_GE(module, 0);
    ASSERT_EQ(api().setAudioDevice(ORVANTA_AUDIO_PLAYBACK, "usb"), 0);
    EXPECT_TRUE(eventually([] { return pulse->sinksPlayedOn() == Devices{"usb"}; }))
        << pulse->pactl({"list", "sink-inputs"}).toStdString();
    EXPECT_EQ(api().releaseCall(callId), 0);
    EXPECT_TRUE(events().waitForCallState(callId, ORVANTA_CALL_DISCONNECTED, 3s));
    EXPECT_TRUE(eventually([] { return pulse->sinksPlayedOn().empty(); }));

    const int next = connectedCall();
    EXPECT_TRUE(eventually([] { return pulse->sinksPlayedOn() == Devices{"usb"}; }))
        << "the next call starts there: " << pulse->pactl({"list", "sink-inputs"}).toStdString();
    EXPECT_EQ(api().releaseCall(next), 0);
    EXPECT_TRUE(events().waitForCallState(next, ORVANTA_CALL_DISCONNECTED, 3s));
    pulse->pactl({"unload-module", QString::number(module)});
}

}
}
