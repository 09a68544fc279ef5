#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace orvanta::engine {

enum class SoundRole { Capture, Playback, Ringer };
inline constexpr std::array<SoundRole, 3> kSoundRoles{SoundRole::Capture, SoundRole::Playback,
                                                      SoundRole::Ringer};

// The sound server's device name for each role; empty: its default device.
struct SoundDeviceNames {
    std::array<std::string, 3> names;

    std::string& operator[](SoundRole role) { return names[static_cast<std::size_t>(role)]; }
    const std::string& operator[](SoundRole role) const
    {
        return names[static_cast<std::size_t>(role)];
    }
};

// The role of an ORVANTA_AUDIO_* value.
std::optional<SoundRole> soundRoleOf(int role);

// The sound server's devices as names and descriptions, and its defaults.
struct ServerDevices {
    struct Device {
        std::string name;
        std::string description;
    };
    std::vector<Device> sinks;
    std::vector<Device> sources;
    std::string defaultSink;
    std::string defaultSource;

    // The device that serves the role: the chosen one when the server has
    // it, else the server's default.
    std::string deviceFor(SoundRole role, const std::string& chosen) const;
    // The description of the named device of the role's kind; nothing when
    // the server does not have it.
    std::optional<std::string> descriptionOf(SoundRole role, const std::string& name) const;
};

// A sound card as the SIP stack lists it.
struct SoundCard {
    std::string id;      // what the stack selects it by
    std::string name;    // for PulseAudio cards: the device's description
    std::string driver;  // "PulseAudio", "ALSA", ...
    bool capture = false;
    bool playback = false;
};

// The PulseAudio card the stack made for the device with this description
// that can serve the role. The stack names its PulseAudio cards after the
// server's descriptions, not after the devices' names.
std::optional<std::string> pulseCardFor(const std::vector<SoundCard>& cards, SoundRole role,
                                        const std::string& description);

}
