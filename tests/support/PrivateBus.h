#pragma once

#include "support/TestEnvironment.h"

#include <QDBusConnection>
#include <QProcess>
#include <QString>
#include <QStringList>

namespace orvanta::test {

// A D-Bus message bus of the test's own (dbus-daemon on a socket in a
// private folder), so tests can stand in for desktop services. Stopped,
// with every connection made through it, with the object.
class PrivateBus {
public:
    PrivateBus() = default;
    ~PrivateBus();
    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;

    // False, with the reason in error(), when the daemon did not come up.
    bool start();
    const QString& error() const { return error_; }
    // The bus address, e.g. for DBUS_SYSTEM_BUS_ADDRESS.
    const QString& address() const { return address_; }
    // A named connection to this bus (made once, then reused).
    QDBusConnection connection(const QString& name);

private:
    TempDir folder_;
    QProcess daemon_;
    QString address_;
    QString error_;
    QStringList connections_;
};

// The login manager's announcement before sleep (true) and after waking up
// (false), sent on this connection as logind sends it.
bool announcePrepareForSleep(QDBusConnection from, bool goingToSleep);

}
