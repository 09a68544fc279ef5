/*
 * Drives the voice test panel and the Audio options page as real widgets, using mouse clicks and
 * key presses. The sound server address does not exist. The panel fixture records through fake
 * sound devices, while its volume controls use the absent server. Each widget is checked against
 * the model state it drives. The texts shown for device entries, device notices and sound problems
 * are checked directly.
 */
#include "FakeSoundDevices.h"
#include "audio/AudioTexts.h"
#include "audio/CAudioPage.h"
#include "audio/CVoiceTestDialog.h"
#include "audio/PulseVolume.h"
#include "support/DataFolderFixture.h"

#include <QComboBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace orvanta::test {
namespace {

// The widgets on a server that is not there: lists hold the system default
// only, volumes are not available.
class AudioWidgets : public DataFolderFixture {
protected:
    // The socket path is never created, so the server ends up NotAvailable.
    platform::SoundServer server{"unix:" + (temp_ / "no-such-socket").string()};
};

class VoiceTestPanel : public AudioWidgets {
protected:
    // Members are built in declaration order, so the threads, the controls and the model exist
    // before the panel that uses them. They are destroyed after it.
    FakeSoundDevices devices;
    VoiceTestThreads threads{devices, temp_ / "sound.wav"};
    CVolumeOutWave speaker{server};
    CVolumeInXXX microphone{server};
    VoiceTestModel model{threads, speaker, microphone};
    CVoiceTestDialog panel{model};
};

TEST_F(VoiceTestPanel, ButtonsDriveTheModelAndShowItsState)
{
    panel.show();

    EXPECT_EQ(panel.recordClock()->text(), "00:00:00");
    EXPECT_FALSE(panel.playButton()->isVisible());
    EXPECT_EQ(panel.recordButton()->accessibleName(), "Record");
    EXPECT_EQ(panel.microphoneSlider()->maximum(), 65535);
    EXPECT_EQ(panel.speakerSlider()->value(), VoiceTestModel::kDefaultSliderPosition);

    // Clicking Record starts the model and renames the button. The clock moves only on
    // tickRecordClock, one second per tick.
    QTest::mouseClick(panel.recordButton(), Qt::LeftButton);
    EXPECT_TRUE(model.isRecording());
    EXPECT_EQ(panel.recordButton()->accessibleName(), "Stop recording");
    model.tickRecordClock();
    EXPECT_EQ(panel.recordClock()->text(), "00:00:01");
    QTest::mouseClick(panel.recordButton(), Qt::LeftButton);
    EXPECT_FALSE(model.isRecording());
    EXPECT_TRUE(panel.playButton()->isVisible());

    // Playing hides the Record button until play ends.
    QTest::mouseClick(panel.playButton(), Qt::LeftButton);
    EXPECT_TRUE(model.isPlaying());
    EXPECT_FALSE(panel.recordButton()->isVisible());

    // Escape does not close the panel; its own button does, and stops play.
    QTest::keyClick(&panel, Qt::Key_Escape);
    EXPECT_TRUE(panel.isVisible());
    QTest::mouseClick(panel.closeButton(), Qt::LeftButton);
    EXPECT_FALSE(panel.isVisible());
    EXPECT_FALSE(model.isPlaying());
}

TEST_F(VoiceTestPanel, MovingASliderByKeyboardReachesTheModel)
{
    panel.show();
    panel.speakerSlider()->setFocus();
    // End moves the speaker slider to its top, 65535, and the model takes that position at once.
    QTest::keyClick(panel.speakerSlider(), Qt::Key_End);
    EXPECT_EQ(model.sliderPosition(VolumeSlider::Speaker), 65535);
    // The model moving it (the mixer, the main window) does not echo back.
    model.mirrorMainWindowSlider(VolumeSlider::Speaker, 65535);
    // The main window's slider runs the other way, so its 65535 shows as 0 on the panel and in the
    // model.
    EXPECT_EQ(panel.speakerSlider()->value(), 0);
    EXPECT_EQ(model.sliderPosition(VolumeSlider::Speaker), 0);
}

TEST_F(AudioWidgets, AudioPageListsTheDefaultFirstAndEnablesApplyOnAPick)
{
    // The ringer's choice is a device the absent server cannot list. Its list therefore holds the
    // system default and the choice marked not connected, with the choice selected.
    AudioDeviceChoice devices(server);
    AudioChoices choice;
    choice[AudioRole::Ringer] = {"usb", "USB Speaker"};
    devices.setChoices(choice);
    AudioPageModel model(devices);
    CAudioPage page(model);
    std::optional<bool> closed;
    QObject::connect(&page, &OptionsPage::closeSheet, [&](bool ok) { closed = ok; });
    page.show();

    QComboBox* ringer = page.deviceList(AudioRole::Ringer);
    ASSERT_EQ(ringer->count(), 2);
    EXPECT_EQ(ringer->itemText(0), "System default");
    EXPECT_EQ(ringer->itemText(1), "USB Speaker (not connected)");
    EXPECT_EQ(ringer->currentIndex(), 1);
    EXPECT_EQ(page.deviceList(AudioRole::Input)->itemText(0), "System default");
    EXPECT_FALSE(page.applyButton()->isEnabled());

    ringer->setFocus();
    QTest::keyClick(ringer, Qt::Key_Home);  // picks the first row
    EXPECT_TRUE(page.applyButton()->isEnabled());
    QTest::keyClick(&page, Qt::Key_Return);  // swallowed: nothing closes
    EXPECT_FALSE(closed.has_value());

    // Ok closes the sheet with true and commits the picked system default, leaving the ringer
    // choice empty.
    QTest::mouseClick(page.okButton(), Qt::LeftButton);
    EXPECT_EQ(closed, true);
    EXPECT_EQ(devices.choices()[AudioRole::Ringer], ChosenDevice{});
}

TEST(AudioTexts, NamesEntriesAndNotices)
{
    EXPECT_EQ(deviceEntryText({}), "System default");
    EXPECT_EQ(deviceEntryText({"usb", "USB Headset", true}), "USB Headset");
    EXPECT_EQ(deviceEntryText({"usb", "USB Headset", false}), "USB Headset (not connected)");
    EXPECT_EQ(audioNoticeText({AudioRole::Output, AudioNoticeKind::FellBack, "USB Headset"}),
              "Speaker \"USB Headset\" is not connected: using the system default");
    EXPECT_EQ(audioNoticeText({AudioRole::Input, AudioNoticeKind::Returned, "USB Headset"}),
              "Microphone \"USB Headset\" is connected again");
    // The error code is shown in hexadecimal, so 26 shows as "1a". The message is cut to 260
    // characters, here from 300.
    EXPECT_EQ(soundProblemText({SoundProblemKind::OutputNotOpened, {6, "Connection refused"}}),
              "WAVEOUT:6:Connection refused");
    EXPECT_EQ(soundProblemText({SoundProblemKind::OutputNotOpened, {26, std::string(300, 'x')}}),
              "WAVEOUT:1a:" + QString(260, 'x'));
}

}
}
