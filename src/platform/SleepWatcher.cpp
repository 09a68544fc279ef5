/*
 * Subscribes to the login manager's PrepareForSleep signal and passes on only the wake-up as
 * resumed(); watching_ records whether the subscription worked.
 */
#include "platform/SleepWatcher.h"

namespace orvanta::platform {

SleepWatcher::SleepWatcher(QDBusConnection bus, QObject* parent) : QObject(parent)
{
    watching_ = bus.isConnected() &&
                bus.connect(QStringLiteral("org.freedesktop.login1"),
                            QStringLiteral("/org/freedesktop/login1"),
                            QStringLiteral("org.freedesktop.login1.Manager"),
                            QStringLiteral("PrepareForSleep"), this, SLOT(onPrepareForSleep(bool)));
}

void SleepWatcher::onPrepareForSleep(bool goingToSleep)
{
    // true announces going to sleep, which is ignored.
    if (!goingToSleep) {
        emit resumed();
    }
}

}
