#pragma once

#include "session/Registration.h"

#include <QObject>
#include <QTimer>
#include <chrono>
#include <functional>

namespace orvanta {

class Session;

// Delays between attempts to register again: 1 s, doubling up to 60 s.
class RetryBackoff {
public:
    static constexpr std::chrono::seconds kFirst{1};
    static constexpr std::chrono::seconds kLongest{60};

    std::chrono::seconds next();
    void reset() { next_ = kFirst; }

private:
    std::chrono::seconds next_ = kFirst;
};

// Brings the running account's registration back by itself. A refresh that
// failed while the main window runs is tried again with growing delays until
// the registrar accepts; a network change or a resume from sleep tries at
// once. Credentials the registrar refused are not retried.
class RegistrationRecovery : public QObject {
    Q_OBJECT

public:
    // refresh: sends the account's REGISTER again (the engine's handle).
    RegistrationRecovery(Session& session, std::function<void(int handle)> refresh,
                         QObject* parent = nullptr);

    bool lost() const { return lost_; }
    // When the next attempt is due (a running timer's interval).
    std::chrono::milliseconds nextDelay() const { return retry_.intervalAsDuration(); }
    bool retryPending() const { return retry_.isActive(); }

    // The network came back or changed, or the machine woke up: the
    // registration may be stale, so it is sent again now.
    void tryNow();

signals:
    // The registration failed and is being retried; code is the SIP code.
    void registrationLost(orvanta::RegistrationFailure failure, int code);
    // The registrar accepted again after a loss.
    void registrationRestored();

private:
    void onRegistrationChanged(const RegistrationOutcome& outcome);
    void attempt();
    void scheduleNext();
    void stopRetrying();

    Session& session_;
    std::function<void(int)> refresh_;
    RetryBackoff backoff_;
    QTimer retry_;
    bool lost_ = false;
};

}
