#pragma once

#include <QDBusConnection>
#include <QObject>

namespace orvanta::platform {

// Hears the login manager announce that the machine wakes up from sleep
// (PrepareForSleep(false) on the system bus). Without a login manager it
// stays silent.
class SleepWatcher : public QObject {
    Q_OBJECT

public:
    explicit SleepWatcher(QDBusConnection bus = QDBusConnection::systemBus(),
                          QObject* parent = nullptr);

    bool watching() const { return watching_; }

signals:
    void resumed();

private slots:
    void onPrepareForSleep(bool goingToSleep);

private:
    bool watching_ = false;
};

}
