/*
 * Builds the engine's settings from environment variables at each start; a variable that is unset
 * or empty keeps its default, and a value that does not parse is ignored rather than refused.
 */
#include "EngineSettings.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace orvanta::engine {

namespace {

// An empty value counts as unset, so every variable below keeps its default when set to nothing.
const char* variable(const char* name)
{
    const char* value = std::getenv(name);
    return value && *value ? value : nullptr;
}

}

EngineSettings EngineSettings::fromEnvironment()
{
    EngineSettings settings;
    if (const char* value = variable("ORVANTA_ENGINE_NULL_AUDIO"))
        settings.nullAudio = std::strcmp(value, "0") != 0;
    if (const char* value = variable("ORVANTA_ENGINE_LOG"))
        settings.logFile = value;
    if (const char* value = variable("ORVANTA_ENGINE_REGISTER_TIMEOUT_MS")) {
        long long ms = 0;
        const char* end = value + std::strlen(value);
        const auto parsed = std::from_chars(value, end, ms);
        // Only a whole decimal number from 100 to 600000 is taken: "20000" gives 20 s, while
        // "20s", "-5" or "50" keep 15000 ms.
        if (parsed.ec == std::errc() && parsed.ptr == end && ms >= 100 && ms <= 600000)
            settings.registerTimeout = std::chrono::milliseconds(ms);
    }
    if (const char* value = variable("ORVANTA_ENGINE_BIND_ADDRESS"))
        settings.bindAddress = value;
    if (const char* value = variable("ORVANTA_ENGINE_LOAD_MORE")) {
        const std::string_view list = value;
        const auto named = [list](std::string_view name) {
            size_t start = 0;
            // Pieces are compared exactly, case and spaces included; the <= lets a trailing comma
            // yield a last empty piece, which names nothing.
            while (start <= list.size()) {
                const size_t end = std::min(list.find(',', start), list.size());
                if (list.substr(start, end - start) == name)
                    return true;
                start = end + 1;
            }
            return false;
        };
        Savings& savings = settings.savings;
        // Each saving stays on unless its name is in the list.
        savings.emptyPluginFolder = !named("plugins");
        savings.noCardProbe = !named("soundcards");
        savings.noDatabases = !named("databases");
        savings.noIpv6 = !named("ipv6");
        savings.noNetworkMonitor = !named("netmon");
        savings.lightOpus = !named("opus");
        savings.nullAudioGraph = !named("graph");
    }
    return settings;
}

}
