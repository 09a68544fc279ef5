#include "session/Registration.h"

namespace orvanta {

namespace {

// 403 and 408 end whatever waits for the registration.
RegistrationEffect refusalEffect(SessionStage stage)
{
    switch (stage) {
    case SessionStage::SigningIn:
        return RegistrationEffect::SignInFailed;
    case SessionStage::AccountLoginPause:
        return RegistrationEffect::BothClosed;
    case SessionStage::Restoring:
        return RegistrationEffect::RestoreFailed;
    case SessionStage::MainWindow:
        return RegistrationEffect::MainWindowClosed;
    case SessionStage::Ended:
        break;
    }
    return RegistrationEffect::None;
}

// 401 and 404 concern only an open sign-in dialog.
RegistrationEffect dialogEffect(SessionStage stage)
{
    const bool dialogOpen = stage == SessionStage::SigningIn || stage == SessionStage::Restoring;
    return dialogOpen ? RegistrationEffect::SignInFailed : RegistrationEffect::None;
}

// The registrar could not be reached or would not serve. A shown main
// window (running, or taking its account back after Account Login) keeps
// going and tries again: an outage must not end the dialer. What else waits
// for the answer gives up.
RegistrationEffect unavailableEffect(SessionStage stage)
{
    if (stage == SessionStage::MainWindow || stage == SessionStage::Restoring) {
        return RegistrationEffect::RetryLater;
    }
    return refusalEffect(stage);
}

// Codes the registrar's answers have no row for end the sign-in wait with
// the code shown; the Account Login pause ignores them as before.
RegistrationEffect otherFailureEffect(SessionStage stage)
{
    return stage == SessionStage::AccountLoginPause ? RegistrationEffect::None
                                                    : unavailableEffect(stage);
}

}

std::optional<RegistrationOutcome> registrationOutcome(int sipCode, SessionStage stage)
{
    const auto failed = [sipCode](RegistrationFailure failure, RegistrationEffect effect) {
        return RegistrationOutcome{RegistrationState::Failed, failure, effect, sipCode};
    };
    switch (sipCode) {
    case 200:
        return RegistrationOutcome{RegistrationState::Registered, RegistrationFailure::None,
                                   RegistrationEffect::None};
    case 401:
        return failed(RegistrationFailure::WrongCredentials, dialogEffect(stage));
    case 403:
        return failed(RegistrationFailure::Forbidden, refusalEffect(stage));
    case 404:
        return failed(RegistrationFailure::NotFound, dialogEffect(stage));
    case 408:
        return failed(RegistrationFailure::TimedOut, unavailableEffect(stage));
    case kAddressRefusedCode:
        return failed(RegistrationFailure::AddressRefused, otherFailureEffect(stage));
    default:
        if (sipCode < 300 || sipCode > 699) {
            return std::nullopt;
        }
        return failed(RegistrationFailure::Rejected, otherFailureEffect(stage));
    }
}

}
