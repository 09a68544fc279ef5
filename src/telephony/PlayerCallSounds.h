#pragma once

#include "platform/SoundPlayer.h"
#include "telephony/CallPorts.h"

#include <filesystem>
#include <string>

namespace orvanta {

// The call sounds as WAV files of one folder, played by the sound player:
// the ring on the ringer device, the tones on the call's output device.
class PlayerCallSounds : public CallSounds {
public:
    static constexpr const char* kRingFile = "ring.wav";

    // Sound server device names; empty means the default device.
    struct Devices {
        std::string ringer;
        std::string tones;
    };

    PlayerCallSounds(platform::SoundPlayer& player, std::filesystem::path folder)
            : player_(player), folder_(std::move(folder))
    {
    }

    // From the next sound on.
    void useDevices(Devices devices) { devices_ = std::move(devices); }

    void playRingLoop() override { player_.play(folder_ / kRingFile, true, devices_.ringer); }
    void playTone(const QString& fileName) override
    {
        player_.play(folder_ / fileName.toStdString(), false, devices_.tones);
    }
    void stop() override { player_.stop(); }

private:
    platform::SoundPlayer& player_;
    std::filesystem::path folder_;
    Devices devices_;
};

}
