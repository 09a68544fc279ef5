// The sound's place in the dialer without a sound server: the voice test
// panel and the settings sheet's "Audio" page open from their commands, the
// chosen devices reach the engine, the main window's volume sliders and the
// panel's follow each other, and a missing sound card is said once while
// the window opens all the same.
#include "MainWindowHarness.h"
#include "audio/CAudioPage.h"
#include "audio/CVoiceTestDialog.h"
#include "records/RecordFile.h"
#include "settings/COptions.h"

#include <QPushButton>
#include <QSlider>
#include <QTimer>
#include <QToolButton>

namespace {

using namespace orvanta;

// The top of the sliders' range. The main window's sliders run the other way round from the voice
// test panel's, so a main slider at value 0 matches a panel at kTop, and a main value of kTop -
// 20000 = 45535 matches a panel value of 20000.
constexpr int kTop = 65535;

// Before each test, the window is opened on the scripted engine with a saved account.
// buildOnScriptedEngine must come first, because opening is also when the saved device choices are
// read.
class AudioWiring : public testing::Test {
protected:
    void SetUp() override
    {
        harness_.buildOnScriptedEngine(scripted_);
        harness_.openWithSavedAccount(QStringLiteral("alice"), QStringLiteral("pw"));
    }

    // Returns nullptr until the coordinator has created the window for id, so the first test can
    // check that nothing exists before first use.
    QWidget* opened(WindowId id) const { return harness_.windows->coordinator().existing(id); }
    CVoiceTestDialog* voiceTestPanel() const
    {
        // qobject_cast also gives nullptr if the existing window is not a CVoiceTestDialog.
        return qobject_cast<CVoiceTestDialog*>(opened(WindowId::VoiceTest));
    }
    QSlider* mainSlider(VolumeSlider kind) const
    {
        // Any kind other than Speaker maps to the microphone slider.
        return kind == VolumeSlider::Speaker ? harness_.face().speakerSlider()
                                             : harness_.face().microphoneSlider();
    }

    // Declared before harness_, so it is built first and destroyed last, around the harness that
    // runs on it.
    test::ScriptedEngine scripted_;
    MainWindowHarness harness_;
};

TEST_F(AudioWiring, CommandsAndTheVoiceTestButtonOpenTheirWindowsOnFirstUse)
{
    EXPECT_EQ(opened(WindowId::VoiceTest), nullptr);

    harness_.click(QStringLiteral("Voice Test"));
    ASSERT_NE(voiceTestPanel(), nullptr);
    EXPECT_TRUE(voiceTestPanel()->isVisible());
    // Closing with its own button only hides the panel; running the command shows it again.
    QTest::mouseClick(voiceTestPanel()->closeButton(), Qt::LeftButton);
    ASSERT_TRUE(harness_.model().run(CommandId::VoiceTest));
    EXPECT_TRUE(voiceTestPanel()->isVisible()) << "the same panel shows again";

    // "Audio" opens the settings sheet at its "Audio" page, modal; the
    // page's "Cancel" closes it.
    std::optional<SheetItem> shownAt;
    bool pageVisible = false;
    // The sheet is modal, so run(CommandId::Audio) returns only once the sheet closes. A timer
    // polling every 20 ms looks at the sheet from inside its event loop and closes it, using the
    // page's Cancel when there is an Audio page and reject() otherwise, so the test never blocks.
    auto* watch = new QTimer;
    QObject::connect(watch, &QTimer::timeout, [&] {
        auto* sheet = qobject_cast<COptions*>(QApplication::activeModalWidget());
        if (!sheet) {
            return;
        }
        // Stopped at the first tick that finds the sheet, so the check and the close happen only
        // once.
        watch->stop();
        shownAt = sheet->selectedItem();
        pageVisible = sheet->audioPage() && sheet->audioPage()->isVisible();
        if (sheet->audioPage()) {
            QTest::mouseClick(sheet->audioPage()->cancelButton(), Qt::LeftButton);
        } else {
            sheet->reject();
        }
    });
    watch->start(20);
    ASSERT_TRUE(harness_.model().run(CommandId::Audio));
    delete watch;
    // Left empty if no COptions ever became the active modal widget before run returned.
    ASSERT_TRUE(shownAt.has_value());
    EXPECT_EQ(shownAt->page, SheetPage::Audio);
    EXPECT_TRUE(pageVisible);
    // No message box was raised on the way.
    EXPECT_TRUE(harness_.messages.empty());
}

// The routes of the chosen devices, not the choices: the engine hears of
// every change, and a choice taken back means the system default again.
TEST_F(AudioWiring, ChosenDevicesReachTheEngineForCalls)
{
    // Goes through every recorded dll_setAudioDevice call and keeps the device text of the last
    // one sent for role. The result is nullopt if that role was never sent.
    auto lastSent = [this](int role) -> std::optional<std::string> {
        std::optional<std::string> device;
        for (const auto& call : scripted_.callsTo("dll_setAudioDevice")) {
            if (call.intArg(0) == role) {
                device = call.textArg(1);
            }
        }
        return device;
    };
    AudioDeviceChoice& devices = harness_.core->audio().devices();
    AudioChoices choice;
    choice[AudioRole::Input] = {"usb-mic", "USB Microphone"};
    choice[AudioRole::Output] = {"usb-out", "USB Headset"};
    choice[AudioRole::Ringer] = {"bell", "Loudspeaker"};
    devices.setChoices(choice);
    EXPECT_EQ(lastSent(ORVANTA_AUDIO_CAPTURE), "usb-mic");
    EXPECT_EQ(lastSent(ORVANTA_AUDIO_PLAYBACK), "usb-out");
    EXPECT_EQ(lastSent(ORVANTA_AUDIO_RINGER), "bell");

    // Clearing every choice sends an empty device for each of the three roles.
    devices.setChoices({});
    EXPECT_EQ(lastSent(ORVANTA_AUDIO_CAPTURE), "");
    EXPECT_EQ(lastSent(ORVANTA_AUDIO_PLAYBACK), "");
    EXPECT_EQ(lastSent(ORVANTA_AUDIO_RINGER), "");
}

// For each kind, the voice test model and the panel hold kTop minus the main slider's value. Main
// at its minimum (0) gives 65535 on the panel; panel 20000 gives 45535 both in the audio sliders
// model and on the main slider.
TEST_F(AudioWiring, MainWindowAndVoiceTestSlidersMirrorEachOther)
{
    const struct {
        const char* name;
        VolumeSlider kind;
        // A pointer to the panel's getter, so one loop can cover both sliders.
        QSlider* (CVoiceTestDialog::*panelSlider)() const;
    } sliders[] = {
        {"microphone", VolumeSlider::Microphone, &CVoiceTestDialog::microphoneSlider},
        {"speaker", VolumeSlider::Speaker, &CVoiceTestDialog::speakerSlider},
    };
    // The panel must exist before voiceTestPanel() is dereferenced in the loop.
    ASSERT_TRUE(harness_.model().run(CommandId::VoiceTest));
    VoiceTestModel& voiceTest = harness_.core->audio().voiceTest();
    for (const auto& s : sliders) {
        SCOPED_TRACE(s.name);
        QSlider* main = mainSlider(s.kind);
        QSlider* panel = (voiceTestPanel()->*s.panelSlider)();
        // Both main sliders start at the inverted form of the voice test's default position.
        EXPECT_EQ(main->value(), kTop - VoiceTestModel::kDefaultSliderPosition);
        EXPECT_EQ(main->accessibleName(), s.kind == VolumeSlider::Speaker ? "Speaker" : "Mic");

        main->triggerAction(QAbstractSlider::SliderToMinimum);
        EXPECT_EQ(voiceTest.sliderPosition(s.kind), kTop);
        EXPECT_EQ(panel->value(), kTop);

        panel->setValue(20000);
        EXPECT_EQ(harness_.core->audio().sliders().position(s.kind), kTop - 20000);
        EXPECT_EQ(main->value(), kTop - 20000);
    }
}

TEST_F(AudioWiring, NoSoundServerIsSaidOnceAndTheWindowStaysOpen)
{
    // Waits up to twice the check's bound for the first notice. The extra 200 ms gives a second
    // notice time to arrive and be counted.
    ASSERT_TRUE(QTest::qWaitFor([this] { return harness_.soundCardNotices > 0; },
                                2 * SoundCardCheck::kBound.count()));
    QTest::qWait(200);
    EXPECT_EQ(harness_.soundCardNotices, 1);
    EXPECT_TRUE(harness_.window()->isVisible());
    EXPECT_TRUE(harness_.model().running());
}

// The chosen devices are read when the window opens, after start-up has
// found the data folder usable, not when the core is made.
TEST(AudioWiringStart, ChosenDevicesAreReadWhenTheWindowOpens)
{
    MainWindowHarness harness;
    AudioDeviceRecord saved;
    saved.ringerDevice = QStringLiteral("usb");
    saved.ringerDescription = QStringLiteral("USB Speaker");
    // The record is saved before the core is built, so the only question is when it gets read.
    ASSERT_TRUE(saveRecordFile(kAudioDeviceRecordKind, saved));
    test::ScriptedEngine scripted;
    harness.buildOnScriptedEngine(scripted);
    AudioDeviceChoice& devices = harness.core->audio().devices();
    // Building the core alone leaves the ringer choice empty.
    EXPECT_EQ(devices.choices()[AudioRole::Ringer], ChosenDevice{});

    harness.openWithSavedAccount(QStringLiteral("alice"), QStringLiteral("pw"));
    EXPECT_EQ(devices.choices()[AudioRole::Ringer], (ChosenDevice{"usb", "USB Speaker"}));
}

// A device counts only from a server that is Ready. A server still Connecting is not detected even
// with devices, and one device in either direction is enough.
TEST(SoundCardDetected, NeedsAnAnsweringServerWithADevice)
{
    using platform::SoundServerState;
    const platform::SoundDeviceInfo device{"spk", "Speaker"};
    const struct {
        const char* name;
        SoundServerState state;
        bool withOutput;
        bool withInput;
        bool detected;
    } cases[] = {
        {"no server", SoundServerState::NotAvailable, false, false, false},
        {"no answer yet", SoundServerState::Connecting, true, true, false},
        {"no device", SoundServerState::Ready, false, false, false},
        {"speaker only", SoundServerState::Ready, true, false, true},
        {"microphone only", SoundServerState::Ready, false, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        platform::SoundServerView view;
        view.state = c.state;
        if (c.withOutput) {
            view.outputs.push_back(device);
        }
        if (c.withInput) {
            view.inputs.push_back(device);
        }
        EXPECT_EQ(soundCardDetected(view), c.detected);
    }
}

}
