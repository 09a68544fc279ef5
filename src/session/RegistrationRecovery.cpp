#include "session/RegistrationRecovery.h"

#include "session/Session.h"

#include <algorithm>

namespace orvanta {

namespace {

// The main window shows the account: running, or taking it back after
// Account Login was closed.
bool windowKeepsAccount(const Session& session)
{
    const SessionStage stage = session.stage();
    return (stage == SessionStage::MainWindow || stage == SessionStage::Restoring) &&
           session.account().handle >= 0;
}

}
std::chrono::seconds RetryBackoff::next()
{
    const std::chrono::seconds delay = next_;
    next_ = std::min(next_ * 2, kLongest);
    return delay;
}

RegistrationRecovery::RegistrationRecovery(Session& session, std::function<void(int)> refresh,
                                           QObject* parent)
        : QObject(parent), session_(session), refresh_(std::move(refresh))
{
    retry_.setSingleShot(true);
    connect(&retry_, &QTimer::timeout, this, &RegistrationRecovery::attempt);
    connect(&session_, &Session::registrationChanged, this,
            &RegistrationRecovery::onRegistrationChanged);
    // A new sign-in or account starts a registration of its own; what the
    // old one lacked says nothing about it.
    connect(&session_, &Session::accountChanged, this, [this] {
        stopRetrying();
        if (lost_) {
            lost_ = false;
            emit registrationRestored();
        }
    });
}

void RegistrationRecovery::onRegistrationChanged(const RegistrationOutcome& outcome)
{
    if (outcome.state == RegistrationState::Registered) {
        stopRetrying();
        if (lost_) {
            lost_ = false;
            emit registrationRestored();
        }
        return;
    }
    if (outcome.effect != RegistrationEffect::RetryLater) {
        // Refused credentials stay refused: trying again cannot help.
        stopRetrying();
        return;
    }
    if (!lost_) {
        lost_ = true;
        backoff_.reset();
        emit registrationLost(outcome.failure, outcome.code);
    }
    // An address the engine cannot use stays unusable: only a network
    // change tries it again.
    if (outcome.failure == RegistrationFailure::AddressRefused) {
        retry_.stop();
        return;
    }
    // An attempt still under way when its answer was overdue is left to
    // finish; the timer keeps trying either way, so no answer is awaited.
    if (!retry_.isActive()) {
        scheduleNext();
    }
}

void RegistrationRecovery::tryNow()
{
    if (!windowKeepsAccount(session_)) {
        return;
    }
    backoff_.reset();
    attempt();
}

void RegistrationRecovery::attempt()
{
    if (!windowKeepsAccount(session_)) {
        stopRetrying();
        return;
    }
    refresh_(session_.account().handle);
    if (lost_) {
        scheduleNext();
    }
}

void RegistrationRecovery::scheduleNext()
{
    retry_.start(backoff_.next());
}

void RegistrationRecovery::stopRetrying()
{
    retry_.stop();
    backoff_.reset();
}

}
