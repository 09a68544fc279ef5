/*
 * Network settings reach the engine before its init; the codec step first writes the default file
 * when there is none.
 */
#include "settings/SavedEngineSettings.h"

#include "settings/EngineCodecs.h"
#include "settings/NetworkSettings.h"

namespace orvanta {

void SavedEngineSettings::beforeInit(Engine& engine)
{
    applyNetworkSettings(engine);
}

void SavedEngineSettings::applyCodecOrder(Engine& engine)
{
    writeDefaultCodecFileIfMissing();
    EngineCodecs codecs(engine);
    ApplyCodecPriorities(codecs, codecs);
}

}
