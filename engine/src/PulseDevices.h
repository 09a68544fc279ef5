#pragma once

#include "SoundDevices.h"

#include <chrono>
#include <optional>
#include <string>

namespace orvanta::engine {

// Questions to the PulseAudio server that libpulse finds (PULSE_SERVER or
// the user's), each on a connection of its own, answered within limit on
// the caller's thread.

// The server's devices; nothing when there is no server or it is silent.
std::optional<ServerDevices> lookUpPulseDevices(std::chrono::milliseconds limit);

// Moves this process's call streams to the named sink and source (an empty
// name leaves those streams where they are); false when a move failed. The
// SIP stack's PulseAudio streams cannot change device once running, and
// the server can move any stream.
bool moveCallStreams(const std::string& sink, const std::string& source,
                     std::chrono::milliseconds limit);

}
