/*
 * Runs the voice test, the volume controls and device routing against a private PulseAudio server
 * started for each test. Its devices include the sinks "spk" and "micfeed" and the source "mic".
 * Tone files are fed to the microphone and recorded. The result is checked by comparing the tone's
 * power with other frequencies, both in the file and in what the speaker's monitor heard. The
 * fixture builds the server, the volume controls, the voice test threads and the model in that
 * order. It also points the data folder at its temporary directory and fails the test on any
 * reported sound problem. Other tests plug and unplug null sinks, change volumes through pactl,
 * and stop and restart the server.
 */
#include "audio/AudioDeviceChoice.h"
#include "audio/AudioPageModel.h"
#include "audio/PulseVolume.h"
#include "audio/RouteFollowers.h"
#include "audio/VoiceTestModel.h"
#include "platform/Wav.h"
#include "support/EventWait.h"
#include "support/PrivatePulseAudio.h"
#include "support/ToneAnalysis.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QTest>
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace orvanta::test {
namespace {

using namespace std::chrono_literals;
using platform::SoundServerState;

// Sample rate in Hz for every tone file, and the length of each one-second window below.
constexpr int kRate = 8000;

// Reads an unsigned little-endian number of up to 4 bytes starting at at, from the last byte back
// so that the first byte ends lowest. Bytes {0x40, 0x1f} give 0x1f40, which is 8000. The caller
// must keep at + bytes within the buffer.
std::uint32_t le(const std::vector<char>& b, std::size_t at, int bytes)
{
    std::uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i) {
        v = (v << 8) | static_cast<unsigned char>(b[at + static_cast<std::size_t>(i)]);
    }
    return v;
}

// The tone stands out of everything else the samples hold.
void expectTone(std::span<const std::int16_t> samples, int hz)
{
    // Needs more than half a second of samples. The tone must carry over 50 times the power found
    // at each of four other frequencies.
    ASSERT_GT(samples.size(), std::size_t{kRate / 2});
    const double tone = tonePower(samples, kRate, hz);
    for (int other : {300, 600, 1500, 2500}) {
        EXPECT_GT(tone, 50 * tonePower(samples, kRate, other)) << hz << " vs " << other;
    }
}

// Somewhere in the samples lies a second in which the tone stands out.
bool holdsTone(std::span<const std::int16_t> samples, int hz)
{
    // Slides a one-second window in quarter-second steps. 20000 samples give windows starting at
    // 0, 2000, up to 12000. Fewer than 8000 samples give no window and false.
    for (std::size_t at = 0; at + kRate <= samples.size(); at += kRate / 4) {
        const auto part = samples.subspan(at, kRate);
        const double tone = tonePower(part, kRate, hz);
        bool standsOut = true;
        for (int other : {300, 600, 1500, 2500}) {
            standsOut = standsOut && tone > 50 * tonePower(part, kRate, other);
        }
        if (standsOut) {
            return true;
        }
    }
    return false;
}

// The sink our playback stream plays on, from pactl's listing; -1 if none.
int sinkOfOurPlayback(PrivatePulseAudio& pulse)
{
    // Splitting on "Sink Input #" gives one block per stream. The first block naming our playback
    // stream gives its sink index, or -1 if that block has no Sink line.
    for (const QString& block : pulse.pactl({"list", "sink-inputs"}).split("Sink Input #")) {
        if (block.contains("Orvanta playback")) {
            const auto m = QRegularExpression(QStringLiteral("Sink: (\\d+)")).match(block);
            return m.hasMatch() ? m.captured(1).toInt() : -1;
        }
    }
    return -1;
}

int sinkIndex(PrivatePulseAudio& pulse, const QString& name)
{
    // Each line of the short listing is tab-separated, with the index first and the name second.
    for (const QString& line : pulse.pactl({"list", "short", "sinks"}).split('\n')) {
        if (line.section('\t', 1, 1) == name) {
            return line.section('\t', 0, 0).toInt();
        }
    }
    return -1;
}

// Mirroring is always on. The last position given for each slider is kept, and stays -1 until one
// arrives.
struct FakeMainWindow : VolumeSliderMirror {
    bool sliderMirroringEnabled() const override { return true; }
    void moveMainWindowSlider(VolumeSlider slider, int position) override
    {
        (slider == VolumeSlider::Speaker ? speaker : microphone) = position;
    }
    int speaker = -1;
    int microphone = -1;
};

// The voice test on a sound server of the test's own.
class VoiceTestOnServer : public testing::Test {
protected:
    void SetUp() override
    {
        // Setup stops here with the server's log if the private server did not start. The volume
        // controls are made only once the view is Ready.
        ASSERT_TRUE(pulse.running()) << pulse.log().toStdString();
        server = std::make_unique<platform::SoundServer>(pulse.address());
        ASSERT_TRUE(eventually([&] { return server->view().state == SoundServerState::Ready; }));
        speaker = std::make_unique<CVolumeOutWave>(*server);
        microphone = std::make_unique<CVolumeInXXX>(*server);
        // The recording goes to the data folder, wherever the dialer started.
        ::setenv("ORVANTA_DATA_DIR", (dir / "data").c_str(), 1);
        // soundFileBytes reads data/sound.wav under the temporary folder, so the variable is set
        // before defaultSoundFile() is called here.
        threads = std::make_unique<VoiceTestThreads>(server->devices(),
                                                     VoiceTestThreads::defaultSoundFile());
        model = std::make_unique<VoiceTestModel>(*threads, *speaker, *microphone);
        model->setSliderMirror(&mainWindow);
        // Every step in these tests expects a working server, so any reported problem fails the
        // test.
        QObject::connect(model.get(), &VoiceTestModel::problem, [](const SoundProblem& p) {
            ADD_FAILURE() << "problem " << static_cast<int>(p.kind) << " " << p.error.text;
        });
    }

    // Unsets the variable so that it does not reach later tests.
    void TearDown() override { ::unsetenv("ORVANTA_DATA_DIR"); }

    std::filesystem::path toneFile(int hz, int milliseconds)
    {
        // Writes a mono 16-bit tone at 0.4 of full scale. Callers ask for 20 seconds, longer than
        // any recording, so the tone never runs out first.
        const auto path = dir / ("tone-" + std::to_string(hz) + ".wav");
        const std::vector<char> bytes = platform::encodeWav(platform::pcmFormat(kRate, 1, 16),
                                                            sineWave(hz, milliseconds, kRate, 0.4));
        std::ofstream(path, std::ios::binary)
            .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        return path;
    }

    std::vector<std::int16_t> recordedSamples()
    {
        const std::vector<char> b = soundFileBytes();
        // Samples start after the 46-byte header, whose fmt chunk is 18 bytes. A file no longer
        // than the header gives no samples.
        std::vector<std::int16_t> samples(b.size() > 46 ? (b.size() - 46) / 2 : 0);
        for (std::size_t i = 0; i < samples.size(); ++i) {
            samples[i] = static_cast<std::int16_t>(le(b, 46 + 2 * i, 2));
        }
        return samples;
    }

    std::vector<char> soundFileBytes()
    {
        std::ifstream in(dir / "data" / "sound.wav", std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }

    // Records while the tone plays into the microphone; what the speaker
    // heard meanwhile.
    std::vector<std::int16_t> recordTone(int hz, std::chrono::milliseconds length)
    {
        // feed and heard live until the return, so the tone plays and the monitor records
        // throughout. Both worker threads must go idle before the file is read.
        auto feed = pulse.feedMicrophone(toneFile(hz, 20000));
        auto heard = pulse.listen("spk.monitor");
        model->pressRecord();
        QTest::qWait(static_cast<int>(length.count()));
        model->pressRecord();
        EXPECT_TRUE(threads->capture().waitUntilIdle(5s));
        EXPECT_TRUE(threads->writer().waitUntilIdle(5s));
        return PrivatePulseAudio::samplesOf(heard->stop());
    }

    TempDir dir;
    PrivatePulseAudio pulse;
    std::unique_ptr<platform::SoundServer> server;
    std::unique_ptr<CVolumeOutWave> speaker;
    std::unique_ptr<CVolumeInXXX> microphone;
    std::unique_ptr<VoiceTestThreads> threads;
    std::unique_ptr<VoiceTestModel> model;
    FakeMainWindow mainWindow;
};

TEST_F(VoiceTestOnServer, RecordsTheToneFedIntoTheMicrophoneAndIsHeardLive)
{
    const std::vector<std::int16_t> heard = recordTone(1000, 3500ms);
    EXPECT_GE(model->recordedLength().seconds, 3);

    const std::vector<char> b = soundFileBytes();
    ASSERT_GE(b.size(), 46u);
    // n is the data chunk's length. The RIFF size is the file size less 8: 46 + n - 8 = 38 + n.
    const std::uint32_t n = le(b, 42, 4);
    EXPECT_EQ(std::string(b.data(), 4), "RIFF");
    EXPECT_EQ(le(b, 4, 4), 38 + n);
    EXPECT_EQ(std::string(b.data() + 8, 8), "WAVEfmt ");
    // The format chunk must be 18 bytes: PCM, one channel, 8000 Hz, 16000 bytes per second (8000
    // samples of 2 bytes), block size 2, 16 bits and no extra bytes.
    EXPECT_EQ(le(b, 16, 4), 18u);
    EXPECT_EQ(le(b, 20, 2), 1u);
    EXPECT_EQ(le(b, 22, 2), 1u);
    EXPECT_EQ(le(b, 24, 4), 8000u);
    EXPECT_EQ(le(b, 28, 4), 16000u);
    EXPECT_EQ(le(b, 32, 2), 2u);
    EXPECT_EQ(le(b, 34, 2), 16u);
    EXPECT_EQ(le(b, 36, 2), 0u);
    EXPECT_EQ(std::string(b.data() + 38, 4), "data");
    EXPECT_EQ(b.size(), 46 + n);
    // The data grows in whole steps of 2000 bytes, an eighth of a second at 16000 bytes per
    // second.
    EXPECT_EQ(n % 2000, 0u);
    // Most of the time recorded reached the file.
    EXPECT_GE(n, 2u * 16000);

    // The last second is surely inside the tone.
    const std::vector<std::int16_t> recorded = recordedSamples();
    ASSERT_EQ(recorded.size(), n / 2);
    expectTone(std::span(recorded).last(kRate), 1000);
    // The speaker's monitor must have held the tone while recording was under way.
    EXPECT_TRUE(holdsTone(heard, 1000)) << heard.size() << " samples heard";
}

TEST_F(VoiceTestOnServer, PlaybackReachesTheSpeaker)
{
    recordTone(700, 2500ms);
    ASSERT_FALSE(model->recordedLength().isZero());
    auto heard = pulse.listen("spk.monitor");
    model->pressPlay();
    ASSERT_TRUE(model->isPlaying());
    // Waits up to six seconds for playback of the 2.5-second recording to end, then one more
    // second so the monitor catches the tail.
    ASSERT_TRUE(eventually([&] { return !model->isPlaying(); }, 6s));
    QTest::qWait(1000);
    const std::vector<std::int16_t> samples = PrivatePulseAudio::samplesOf(heard->stop());
    EXPECT_TRUE(holdsTone(samples, 700)) << samples.size() << " samples heard";
}

// pactl's percentage of one device's volume ("front-left: 32768 /  50% /").
int pactlPercent(PrivatePulseAudio& pulse, const QString& what, const QString& device)
{
    const QString out = pulse.pactl({what, device});
    const auto match = QRegularExpression(QStringLiteral("(\\d+)%")).match(out);
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

TEST_F(VoiceTestOnServer, VolumesSetHereShowInTheMixerAndTheMixersMoveOurSliders)
{
    const struct {
        const char* name;
        VolumeSlider slider;
        const char* get;
        const char* set;
        const char* device;
    } controls[] = {
        {"speaker", VolumeSlider::Speaker, "get-sink-volume", "set-sink-volume", "spk"},
        {"microphone", VolumeSlider::Microphone, "get-source-volume", "set-source-volume", "mic"},
    };
    for (const auto& c : controls) {
        SCOPED_TRACE(c.name);
        // Slider positions map onto the mixer's percentage: 32768 shows as 50% and 65535 as 100%.
        model->moveSlider(c.slider, 32768);
        EXPECT_TRUE(eventually([&] { return pactlPercent(pulse, c.get, c.device) == 50; }));
        model->moveSlider(c.slider, 65535);
        EXPECT_TRUE(eventually([&] { return pactlPercent(pulse, c.get, c.device) == 100; }));

        // Out of range is ignored, not clipped.
        model->moveSlider(c.slider, 32768);
        EXPECT_TRUE(eventually([&] { return pactlPercent(pulse, c.get, c.device) == 50; }));
        (c.slider == VolumeSlider::Speaker ? static_cast<IVolume&>(*speaker)
                                           : static_cast<IVolume&>(*microphone))
            .SetVolume(70000);
        QTest::qWait(100);
        EXPECT_EQ(pactlPercent(pulse, c.get, c.device), 50);

        // A mixer change to 25% moves the model's slider to 16384. The main window's slider goes
        // to 65535 - 16384 = 49151, because it runs the other way.
        pulse.pactl({c.set, c.device, "25%"});
        EXPECT_TRUE(eventually([&] { return model->sliderPosition(c.slider) == 16384; }));
        const int mirrored =
            c.slider == VolumeSlider::Speaker ? mainWindow.speaker : mainWindow.microphone;
        EXPECT_EQ(mirrored, 65535 - 16384);
    }
}

std::vector<std::string> namesOf(const std::vector<platform::SoundDeviceInfo>& devices)
{
    std::vector<std::string> names;
    for (const auto& d : devices) {
        names.push_back(d.name);
    }
    return names;
}

TEST_F(VoiceTestOnServer, DeviceListsFollowPlugAndUnplugAndLeaveOutMonitors)
{
    using Names = std::vector<std::string>;
    // The inputs list only the real source: the monitor sources of spk and micfeed are left out.
    EXPECT_EQ(namesOf(server->view().outputs), (Names{"spk", "micfeed"}));
    EXPECT_EQ(namesOf(server->view().inputs), (Names{"mic"}));
    EXPECT_EQ(server->view().defaultOutput, "spk");
    EXPECT_EQ(server->view().defaultInput, "mic");

    // A null sink loaded at run time is added at the end of the outputs. Unloading its module by
    // index removes it again.
    const int usb = pulse.loadModule("module-null-sink", "sink_name=usb");
    ASSERT_GE(usb, 0);
    EXPECT_TRUE(eventually([&] {
        return namesOf(server->view().outputs) == Names{"spk", "micfeed", "usb"};
    }));
    pulse.pactl({"unload-module", QString::number(usb)});
    EXPECT_TRUE(eventually([&] {
        return namesOf(server->view().outputs) == Names{"spk", "micfeed"};
    }));
}

// Of two speaker controls only the newer hears of the mixer; when it goes,
// the older one hears again.
TEST_F(VoiceTestOnServer, OnlyTheNewestSpeakerControlHearsOfChanges)
{
    // The model's control was made first. While a newer control exists, only the newer one is
    // called on the change to 30%, and the model's slider stays where it was.
    const int before = model->sliderPosition(VolumeSlider::Speaker);
    auto newer = std::make_unique<CVolumeOutWave>(*server);
    std::vector<int> heard;
    newer->SetChangeCallback([&](IVolume&, int value) { heard.push_back(value); });
    pulse.pactl({"set-sink-volume", "spk", "30%"});
    ASSERT_TRUE(eventually([&] { return !heard.empty(); }));
    EXPECT_EQ(heard.back(), fromServerVolume(platform::kNormalVolume * 3 / 10));
    QTest::qWait(100);
    EXPECT_EQ(model->sliderPosition(VolumeSlider::Speaker), before);

    // Destroying the newer control lets the older one hear again, so 60% reaches the model's
    // slider.
    newer.reset();
    pulse.pactl({"set-sink-volume", "spk", "60%"});
    EXPECT_TRUE(eventually([&] {
        return model->sliderPosition(VolumeSlider::Speaker) ==
               fromServerVolume(platform::kNormalVolume * 6 / 10);
    }));
}

TEST_F(VoiceTestOnServer, AChosenSpeakerUnpluggedMidRecordingFallsBackAndReturns)
{
    // A null sink named headset acts as the chosen output. Routing follows into the voice test
    // threads and the speaker control before recording starts.
    const int headset = pulse.loadModule("module-null-sink", "sink_name=headset");
    ASSERT_GE(headset, 0);
    AudioDeviceChoice devices(*server);
    std::vector<AudioNoticeKind> notices;
    QObject::connect(&devices, &AudioDeviceChoice::notice,
                     [&](const AudioDeviceNotice& n) { notices.push_back(n.kind); });
    ASSERT_TRUE(eventually([&] {
        return server->view().find(platform::SoundDirection::Output, "headset") != nullptr;
    }));
    AudioChoices choice;
    choice[AudioRole::Output] = {"headset", "Headset"};
    devices.setChoices(choice);
    followRoutes(devices, *threads);
    followRoute(devices, AudioRole::Output, *speaker);
    AudioPageModel page(devices);
    int pageRefreshes = 0;
    QObject::connect(&page, &AudioPageModel::changed, [&] { ++pageRefreshes; });
    // Whether the page lists headset as connected, or empty when that row is missing.
    auto headsetRow = [&] {
        for (const DeviceEntry& e : page.entries(AudioRole::Output)) {
            if (e.device == "headset") {
                return std::optional<bool>(e.connected);
            }
        }
        return std::optional<bool>();
    };
    EXPECT_EQ(headsetRow(), true);
    EXPECT_EQ(devices.route(AudioRole::Output).device, "headset");

    auto feed = pulse.feedMicrophone(toneFile(1000, 20000));
    model->pressRecord();
    // Once recording, our live playback stream must be on the headset sink.
    const int headsetSink = sinkIndex(pulse, "headset");
    ASSERT_GE(headsetSink, 0);
    EXPECT_TRUE(eventually([&] { return sinkOfOurPlayback(pulse) == headsetSink; }));

    // Unloading the sink gives exactly one FellBack notice and moves the live stream to spk.
    pulse.pactl({"unload-module", QString::number(headset)});
    ASSERT_TRUE(eventually([&] { return !notices.empty(); }));
    EXPECT_EQ(notices, std::vector{AudioNoticeKind::FellBack});
    EXPECT_EQ(devices.route(AudioRole::Output).status, RouteStatus::FallenBack);
    // The live playback carries on on the default speaker.
    EXPECT_TRUE(eventually([&] { return sinkOfOurPlayback(pulse) == sinkIndex(pulse, "spk"); }));
    EXPECT_TRUE(speaker->IsAvailable());  // now the default speaker's volume
    // An open Audio page shows the choice as not connected, still selected.
    // The page hears of the unplugging on its own, maybe after the notice.
    EXPECT_TRUE(eventually([&] { return pageRefreshes > 0 && headsetRow() == false; }));
    // The selected output row is still the headset entry.
    EXPECT_EQ(
        page.entries(
                AudioRole::Output)[static_cast<std::size_t>(page.selectedIndex(AudioRole::Output))]
            .device,
        "headset");

    // Loading a sink of the same name again gives a Returned notice and routes the output back to
    // headset. The last press stops the recording.
    ASSERT_GE(pulse.loadModule("module-null-sink", "sink_name=headset"), 0);
    ASSERT_TRUE(eventually([&] { return notices.size() == 2; }));
    EXPECT_EQ(notices[1], AudioNoticeKind::Returned);
    EXPECT_EQ(devices.route(AudioRole::Output).device, "headset");
    model->pressRecord();
    EXPECT_TRUE(threads->capture().waitUntilIdle(5s));
}

// The sound server goes away mid-recording and comes back: nothing hangs,
// and the next recording works.
TEST_F(VoiceTestOnServer, SurvivesTheServerGoingAndComingBack)
{
    {
        // The feed lives only in this block, which stops the server half a second into recording.
        auto feed = pulse.feedMicrophone(toneFile(1000, 20000));
        model->pressRecord();
        QTest::qWait(500);
        pulse.stop();
    }
    ASSERT_TRUE(eventually([&] { return server->view().state == SoundServerState::NotAvailable; }));
    EXPECT_FALSE(speaker->IsAvailable());
    // Stopping the recording while the server is gone must leave capture and playback idle within
    // a second.
    const auto stopAt = std::chrono::steady_clock::now();
    model->pressRecord();
    EXPECT_TRUE(threads->capture().waitUntilIdle(2s));
    EXPECT_TRUE(threads->playback().waitUntilIdle(2s));
    EXPECT_LT(std::chrono::steady_clock::now() - stopAt, 1s);

    // After the restart, the same server object becomes Ready again within ten seconds. A fresh
    // recording must then hold the tone in its last second.
    ASSERT_TRUE(pulse.start()) << pulse.log().toStdString();
    ASSERT_TRUE(eventually([&] { return server->view().state == SoundServerState::Ready; }, 10s));
    EXPECT_TRUE(speaker->IsAvailable());
    recordTone(1000, 2500ms);
    const std::vector<std::int16_t> recorded = recordedSamples();
    ASSERT_GE(recorded.size(), std::size_t{kRate});
    expectTone(std::span(recorded).last(kRate), 1000);
}

}
}
