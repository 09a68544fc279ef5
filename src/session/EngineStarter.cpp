/*
 * Starts the telephony engine for an account in a fixed order: stop any running engine, set
 * callbacks, run the user's pre-init settings, initialise with the configured packet time and SIP
 * port, configure encryption, apply the codec order, and then register. EngineDefaults supplies
 * empty hooks.
 */
#include "session/EngineStarter.h"

#include "telephony/EngineEvents.h"

namespace orvanta {

namespace {

class EngineDefaults : public EngineStartSettings {
public:
    void beforeInit(Engine&) override {}
    void applyCodecOrder(Engine&) override {}
};

}

EngineStartSettings& engineDefaults()
{
    // One instance, shared by every starter built without settings.
    static EngineDefaults defaults;
    return defaults;
}

int EngineStarter::startAccount(const ProvisioningReply& reply, const QString& sipUser,
                                const QString& sipPassword)
{
    const EngineConfiguration config = reply.engineConfiguration();
    StartEngine(config);
    return registerSipAccount(engine_, config, sipUser, sipPassword);
}

void EngineStarter::StartEngine(const EngineConfiguration& config)
{
    engine_.shutdown();
    engine_.setCallbacks(EngineEvents::callbacks());
    settings_.beforeInit(engine_);
    engine_.init(config.packetTime, config.sipPort);
    configureEncryption(engine_, config);
    settings_.applyCodecOrder(engine_);
}

}
