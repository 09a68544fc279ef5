/*
 * Runs a private dbus-daemon as a child process and hands out named connections to it. start()
 * must succeed before connection() is useful, since connections go to the address it reads from
 * the daemon's output. The destructor closes every connection handed out, then stops the daemon.
 * announcePrepareForSleep sends the login manager's sleep signal over a given connection.
 */
#include "support/PrivateBus.h"

#include <QDBusMessage>

namespace orvanta::test {

PrivateBus::~PrivateBus()
{
    // Connections are closed before the daemon is killed, so none is left pointing at a dead bus.
    for (const QString& name : connections_) {
        QDBusConnection::disconnectFromBus(name);
    }
    daemon_.kill();
    daemon_.waitForFinished(5000);
}

bool PrivateBus::start()
{
    // --nofork keeps the daemon as this child so kill() reaches it, and --print-address=1 writes
    // its address to standard output.
    daemon_.start(
        QStringLiteral("dbus-daemon"),
        {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--nopidfile"),
         QStringLiteral("--print-address=1"),
         QStringLiteral("--address=unix:dir=") + QString::fromStdString(folder_.path().string())});
    // The first output is the address line, so waiting for readable output also waits for the bus
    // to listen.
    if (!daemon_.waitForStarted(5000) || !daemon_.waitForReadyRead(5000)) {
        error_ = QStringLiteral("dbus-daemon did not start: ") +
                 QString::fromLocal8Bit(daemon_.readAllStandardError());
        return false;
    }
    address_ = QString::fromUtf8(daemon_.readLine()).trimmed();
    if (address_.isEmpty()) {
        error_ = QStringLiteral("dbus-daemon printed no address");
        return false;
    }
    return true;
}

QDBusConnection PrivateBus::connection(const QString& name)
{
    // Each name is recorded once, so the destructor disconnects each name once however often it
    // was asked for.
    if (!connections_.contains(name)) {
        connections_ << name;
    }
    return QDBusConnection::connectToBus(address_, name);
}

bool announcePrepareForSleep(QDBusConnection from, bool goingToSleep)
{
    QDBusMessage signal = QDBusMessage::createSignal(
        QStringLiteral("/org/freedesktop/login1"), QStringLiteral("org.freedesktop.login1.Manager"),
        QStringLiteral("PrepareForSleep"));
    signal << goingToSleep;
    return from.send(signal);
}

}
