/*
 * Maps the public ORVANTA_AUDIO_* values to roles and matches the sound server's devices to the
 * SIP stack's cards for a role.
 */
#include "SoundDevices.h"

#include "orvanta/engine.h"

namespace orvanta::engine {

std::optional<SoundRole> soundRoleOf(int role)
{
    // Any other value gives nothing, so callers can reject an unknown role.
    switch (role) {
    case ORVANTA_AUDIO_CAPTURE:
        return SoundRole::Capture;
    case ORVANTA_AUDIO_PLAYBACK:
        return SoundRole::Playback;
    case ORVANTA_AUDIO_RINGER:
        return SoundRole::Ringer;
    default:
        return std::nullopt;
    }
}

std::optional<std::string> ServerDevices::descriptionOf(SoundRole role,
                                                        const std::string& name) const
{
    // Capture searches the sources; Playback and Ringer both search the sinks.
    for (const Device& device : role == SoundRole::Capture ? sources : sinks) {
        if (device.name == name)
            return device.description;
    }
    return std::nullopt;
}

std::string ServerDevices::deviceFor(SoundRole role, const std::string& chosen) const
{
    // A chosen name the server no longer lists falls back to the default, just as an empty choice
    // does.
    if (!chosen.empty() && descriptionOf(role, chosen))
        return chosen;
    return role == SoundRole::Capture ? defaultSource : defaultSink;
}

std::optional<std::string> pulseCardFor(const std::vector<SoundCard>& cards, SoundRole role,
                                        const std::string& description)
{
    // An empty description matches no card.
    if (description.empty())
        return std::nullopt;
    for (const SoundCard& card : cards) {
        const bool serves = role == SoundRole::Capture ? card.capture : card.playback;
        // Only PulseAudio cards that serve the role's direction count; if two share a description,
        // the first one listed wins.
        if (serves && card.driver == "PulseAudio" && card.name == description)
            return card.id;
    }
    return std::nullopt;
}

}
