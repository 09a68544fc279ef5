/*
 * Ties registration recovery to the call state machine and to the platform's network and sleep
 * watchers. Recovery refreshes the engine's registration by handle, and it reports loss, with a
 * status text, and restoration to the calls. A network change or a resume from sleep triggers an
 * immediate retry through tryNow.
 */
#include "app/RegistrationUpkeep.h"

#include "telephony/CallContext.h"
#include "telephony/CallController.h"
#include "telephony/Engine.h"

namespace orvanta {

namespace {

QString problemText(RegistrationFailure failure, int code)
{
    // Timeouts and refused addresses have fixed texts; any other failure shows its numeric code
    // through registrationFailed.
    switch (failure) {
    case RegistrationFailure::TimedOut:
        return texts::requestTimeout;
    case RegistrationFailure::AddressRefused:
        return texts::addressRefused;
    default:
        return texts::registrationFailed(code);
    }
}

}

RegistrationUpkeep::RegistrationUpkeep(Session& session, Engine& engine, CallController& calls,
                                       const QDBusConnection& systemBus, QObject* parent)
        : QObject(parent),
          recovery_(session, [&engine](int handle) { engine.refreshRegistration(handle); }),
          sleep_(systemBus)
{
    // The lambdas capture calls by reference, so the CallController must outlive this object.
    connect(&recovery_, &RegistrationRecovery::registrationLost, this,
            [&calls](RegistrationFailure failure, int code) {
                calls.calls().RegistrationLost(problemText(failure, code));
            });
    connect(&recovery_, &RegistrationRecovery::registrationRestored, this,
            [&calls] { calls.calls().RegistrationRestored(); });
    connect(&network_, &platform::NetworkChangeWatcher::changed, &recovery_,
            &RegistrationRecovery::tryNow);
    connect(&sleep_, &platform::SleepWatcher::resumed, &recovery_, &RegistrationRecovery::tryNow);
}

}
