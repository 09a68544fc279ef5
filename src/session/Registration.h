#pragma once

#include <optional>

namespace orvanta {

// Where the account's registration stands.
enum class RegistrationState {
    Unregistered,  // no account registered with the engine
    Registering,   // registered with the engine, no result yet
    Registered,    // the registrar accepted (200)
    Failed,        // the registrar refused or did not answer; see the failure
};

enum class RegistrationFailure {
    None,
    WrongCredentials,  // 401
    Forbidden,         // 403
    NotFound,          // 404
    TimedOut,          // 408
    AddressRefused,    // the engine could not use the account's address
    Rejected,          // any other final code: the registrar is unavailable
};

// The code the engine reports for an account address it cannot use.
inline constexpr int kAddressRefusedCode = 900;

// Who waits for a registration result, which decides what a failure does.
enum class SessionStage {
    SigningIn,          // a sign-in dialog waits for it
    AccountLoginPause,  // "Account Login" pauses before its dialog opens
    Restoring,          // Account Login was closed: the previous account registers again
    MainWindow,         // the main window runs
    Ended,              // the main window has closed
};

// What a result does besides changing the state.
enum class RegistrationEffect {
    None,
    SignInFailed,      // the sign-in dialog shows the failure and frees its edits
    MainWindowClosed,  // a message, then the main window closes
    RestoreFailed,     // the restore wait ends in failure
    BothClosed,        // a message, then Account Login closes both windows
    RetryLater,        // the running window keeps going and registers again later
};

// Why a start from the saved record gave way to the sign-in dialog.
enum class AutoSignInProblem {
    None,
    ServiceUnreachable,  // no usable provisioning reply
    DialerInactive,      // the reply said the account is inactive
    DialerInvalid,       // the reply said the account is invalid
    NotRegistered,       // the registrar did not accept in time
};

struct AutoSignInFailure {
    AutoSignInProblem problem = AutoSignInProblem::None;
    // The registrar's answer by then, if any.
    RegistrationFailure registration = RegistrationFailure::None;
    int code = 0;
};

struct RegistrationOutcome {
    RegistrationState state = RegistrationState::Unregistered;
    RegistrationFailure failure = RegistrationFailure::None;
    RegistrationEffect effect = RegistrationEffect::None;
    int code = 0;  // the SIP code of a failure
};

// What a registration result (a SIP status code) means at this stage;
// nothing for codes that are not final. A refresh that fails while the
// main window runs for any reason but refused credentials is retried, so a
// registrar outage does not end the dialer.
std::optional<RegistrationOutcome> registrationOutcome(int sipCode, SessionStage stage);

}
