/*
 * Connects the sound feature to the main window. It registers the voice test panel and the two
 * sound commands, then binds the volume sliders, the voice test button, a one-time audio start,
 * the missing-card message and the device banner. Each slider and the shared slider model update
 * each other in both directions.
 */
#include "app/AudioWindows.h"

#include "app/AudioFeature.h"
#include "app/WindowCoordinator.h"
#include "audio/AudioTexts.h"
#include "audio/CVoiceTestDialog.h"
#include "controls/MessageBox.h"
#include "mainwnd/CZebSoftPhoneDlg.h"

#include <QSignalBlocker>
#include <QSlider>

namespace orvanta {

namespace {

std::unique_ptr<QWidget> makeVoiceTestPanel(AudioFeature& audio)
{
    // Runs each time the coordinator builds the panel, before the panel takes the voice test
    // object.
    audio.enableVoiceTestLines();
    return std::make_unique<CVoiceTestDialog>(audio.voiceTest());
}

void bindSlider(QSlider& slider, VolumeSlider kind, MainWindowSliders& sliders)
{
    auto show = [&slider, &sliders, kind] {
        // Blocking signals keeps setValue from emitting valueChanged, which would send the shown
        // position back into the model and loop.
        const QSignalBlocker quiet(slider);
        slider.setValue(sliders.position(kind));
    };
    // Shows the current position now, before any change notice arrives.
    show();
    QObject::connect(&sliders, &MainWindowSliders::changed, &slider, show);
    // A user's move goes to the model, whose changed signal then redraws every bound slider.
    QObject::connect(&slider, &QSlider::valueChanged, &sliders,
                     [&sliders, kind](int position) { sliders.moveSlider(kind, position); });
}

}

void addAudioCommands(CommandTable& commands, WindowCoordinator& windows, AudioFeature& audio,
                      std::function<void()> openAudioPage)
{
    // The panel hides with the main window, like the side windows.
    windows.add(
        WindowId::VoiceTest, [&audio] { return makeVoiceTestPanel(audio); }, true);
    commands.add({CommandId::VoiceTest, QStringLiteral("Voice Test"), kIdleLine,
                  [&windows] { windows.show(WindowId::VoiceTest); }});
    commands.add(
        {CommandId::Audio, QStringLiteral("Audio"), kNoPrecondition, std::move(openAudioPage)});
}

void bindAudioControls(CZebSoftPhoneDlg& window, AudioFeature& audio)
{
    MainWindowFace& face = window.face();
    MainWindowModel& model = window.model();
    bindSlider(*face.microphoneSlider(), VolumeSlider::Microphone, audio.sliders());
    bindSlider(*face.speakerSlider(), VolumeSlider::Speaker, audio.sliders());
    // Goes through the model's command, so the command's precondition still applies to the button.
    QObject::connect(&face, &MainWindowFace::voiceTestPressed, &model,
                     [&model] { model.run(CommandId::VoiceTest); });

    // Once, though the window opens again after a failed automatic sign-in.
    QObject::connect(
        &model, &MainWindowModel::opened, &window, [&audio] { audio.start(); },
        Qt::SingleShotConnection);
    // The window opens regardless.
    QObject::connect(&audio.soundCardCheck(), &SoundCardCheck::checked, &window,
                     [&window](bool detected) {
                         if (!detected) {
                             showMessage(&window, QString::fromLatin1(kSoundCardMissing));
                         }
                     });
    QObject::connect(
        &audio.devices(), &AudioDeviceChoice::notice, &window,
        [&face](const AudioDeviceNotice& notice) { face.setBanner(audioNoticeText(notice)); });
}

}
