#pragma once

#include "platform/NetworkChangeWatcher.h"
#include "platform/SleepWatcher.h"
#include "session/RegistrationRecovery.h"

#include <QObject>

namespace orvanta {

class CallController;
class Engine;
class Session;

// Keeps the running account registered: failed refreshes are retried, a
// network change or a resume registers at once, and the status line says
// why the dialer is not "Ready" meanwhile.
class RegistrationUpkeep : public QObject {
    Q_OBJECT

public:
    // systemBus: where the login manager announces sleep and wake-up.
    RegistrationUpkeep(Session& session, Engine& engine, CallController& calls,
                       const QDBusConnection& systemBus, QObject* parent = nullptr);

    RegistrationRecovery& recovery() { return recovery_; }

private:
    RegistrationRecovery recovery_;
    platform::NetworkChangeWatcher network_;
    platform::SleepWatcher sleep_;
};

}
