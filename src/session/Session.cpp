/*
 * Holds the run's sign-in and registration state and announces changes through signals. Sign-in
 * and account updates emit accountChanged, and engine results become stage-dependent outcomes
 * emitted as registrationChanged. registrationStarted and registrationStopped advance attempt_, so
 * a queued refusal from an earlier registration is ignored.
 */
#include "session/Session.h"

namespace orvanta {

QString sipPasswordFor(const PortalAnswer& portal, const QString& typedPassword)
{
    return portal.sipPassword ? QString::fromUtf8(*portal.sipPassword) : typedPassword;
}

void Session::start(const SignInRecord& saved, bool autoSignIn)
{
    credentials_ = saved;
    autoSignIn_ = autoSignIn;
    // An automatic sign-in goes straight to the main window stage.
    stage_ = autoSignIn ? SessionStage::MainWindow : SessionStage::SigningIn;
}

void Session::signedIn(const SignInRecord& credentials, const SipAccount& account,
                       const ProvisioningReply& reply)
{
    credentials_ = credentials;
    account_ = account;
    reply_ = reply;
    // Emitted before accountChanged, so account listeners already see the new reply.
    emit provisioningChanged();
    emit accountChanged();
}

void Session::reregistered(int handle)
{
    account_.handle = handle;
    emit accountChanged();
}

void Session::accountReplaced(const SipAccount& account)
{
    account_ = account;
    emit accountChanged();
}

void Session::registrationStarted(int handle)
{
    registration_ = {RegistrationState::Registering, RegistrationFailure::None,
                     RegistrationEffect::None};
    // For example, registrationStarted(-1) takes attempt 3; a stop or another start before the
    // queued call runs makes attempt_ 4, and the report is dropped.
    const unsigned attempt = ++attempt_;
    if (handle < 0) {
        // The engine took no account: nothing would ever answer, so the
        // refusal is reported once the caller has set up its wait.
        QMetaObject::invokeMethod(
            this,
            [this, attempt] {
                if (attempt == attempt_ && registration_.state == RegistrationState::Registering) {
                    onRegistrationResult(kAddressRefusedCode);
                }
            },
            Qt::QueuedConnection);
    }
}

void Session::registrationStopped()
{
    registration_ = {};
    ++attempt_;
}

void Session::onRegistrationResult(int sipCode)
{
    const std::optional<RegistrationOutcome> outcome = registrationOutcome(sipCode, stage_);
    // Codes that are not final, such as 180, change nothing and emit nothing.
    if (!outcome) {
        return;
    }
    registration_ = *outcome;
    emit registrationChanged(*outcome);
}

}
