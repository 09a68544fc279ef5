#pragma once

#include "mainwnd/Commands.h"

#include <functional>

namespace orvanta {

class AudioFeature;
class CZebSoftPhoneDlg;
class WindowCoordinator;

// The sound's commands: "Voice Test" (the selected line idle) shows the
// voice test panel, made on first use; "Audio" runs openAudioPage, which
// opens the settings sheet at its "Audio" page.
void addAudioCommands(CommandTable& commands, WindowCoordinator& windows, AudioFeature& audio,
                      std::function<void()> openAudioPage);

// The main window's sound controls: its volume sliders, its "Voice Test"
// button, the sound-card check when it opens and the device notices in
// its banner.
void bindAudioControls(CZebSoftPhoneDlg& window, AudioFeature& audio);

// What the main window says when it finds no sound card.
inline constexpr const char* kSoundCardMissing = "Sound Card Not Detected ";

}
