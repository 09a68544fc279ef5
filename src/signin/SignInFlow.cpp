/*
 * Runs a sign-in as a chain of waits: signIn checks the input and asks the portal,
 * onPortalAnswered keeps the portal values and asks for provisioning, and onProvisioningAnswered
 * checks the reply and starts the engine account. The timer then polls the registration, or
 * onRegistrationChanged settles it. wait_ ties the steps together: each answer handler ignores
 * signals that do not match the current wait, and signIn, close and signUp do nothing while a wait
 * runs. Failure flags from registrar answers decide whether the next attempt restarts the engine.
 */
#include "signin/SignInFlow.h"

#include "net/PortalClient.h"
#include "net/ProvisioningClient.h"
#include "records/RecordFile.h"
#include "session/EngineStarter.h"

namespace orvanta {

namespace {

// Maps a registrar failure to the label status; Forbidden and WrongCredentials both read as wrong
// credentials, and None maps to None.
SignInStatus statusOf(RegistrationFailure failure)
{
    switch (failure) {
    case RegistrationFailure::WrongCredentials:
    case RegistrationFailure::Forbidden:
        return SignInStatus::WrongCredentials;
    case RegistrationFailure::NotFound:
        return SignInStatus::UserNotFound;
    case RegistrationFailure::TimedOut:
        return SignInStatus::RequestTimeout;
    case RegistrationFailure::AddressRefused:
        return SignInStatus::AddressRefused;
    case RegistrationFailure::Rejected:
        return SignInStatus::RegistrarUnavailable;
    case RegistrationFailure::None:
        break;
    }
    return SignInStatus::None;
}

// True for the statuses that come from a registrar answer; onPortalAnswered restarts the engine
// when the previous attempt left one of these.
bool isRegistrationFailure(SignInStatus status)
{
    return status == SignInStatus::WrongCredentials || status == SignInStatus::UserNotFound ||
           status == SignInStatus::RequestTimeout || status == SignInStatus::AddressRefused ||
           status == SignInStatus::RegistrarUnavailable;
}

}

void applyFailover(const QString& mode, const ProvisioningReply& reply, FailoverRecord& record)
{
    // Splits fports at its first ';': "5060;5080" gives port1 "5060" and port2 "5080", while a
    // value without ';' goes whole to port1 and leaves port2 empty.
    const qsizetype separator = reply.fports.indexOf(QLatin1Char(';'));
    const QString port1 = separator < 0 ? reply.fports : reply.fports.left(separator);
    const QString port2 = separator < 0 ? QString() : reply.fports.mid(separator + 1);
    if (mode == QLatin1String("firstip")) {
        record.altServerB = reply.fips;
        record.altPortB1 = port1;
        record.altPortB2 = port2;
    } else if (mode == QLatin1String("secondip") || mode == QLatin1String("failip")) {
        record.altServerB.clear();
        record.altPortB1.clear();
        record.altPortB2.clear();
        record.altServerA = reply.fips;
        record.altPortA1 = port1;
        record.altPortA2 = port2;
    }
}

SignInFlow::SignInFlow(SignInView& view, const SignInParts& parts, Mode mode, QObject* parent)
        : QObject(parent), view_(view), parts_(parts), mode_(mode)
{
    parts_.session.failover().spareFlag = false;
    protection_.invalidate();
    connect(&parts_.portal, &PortalClient::loginAnswered, this, &SignInFlow::onPortalAnswered);
    connect(&parts_.provisioning, &ProvisioningClient::provisioningAnswered, this,
            &SignInFlow::onProvisioningAnswered);
    connect(&parts_.session, &Session::registrationChanged, this,
            &SignInFlow::onRegistrationChanged);
    // One timer serves both timed waits and repeats until endWait stops it; wait_ decides whether
    // a tick polls the registration or ends the restore.
    connect(&timer_, &QTimer::timeout, this, [this] {
        if (wait_ == Wait::Registration) {
            checkRegistration();
        } else if (wait_ == Wait::Restore) {
            finishRestore();
        }
    });
}

void SignInFlow::begin(int savePassword, const QString& reservedText, const QString& userName,
                       const QString& password)
{
    signUpOnly_ = false;
    reservedText_ = reservedText;
    parts_.session.setStage(SessionStage::SigningIn);
    loadRecordFile(kFailoverRecordKind, parts_.session.failover());
    view_.fillEdits(userName, password, savePassword);
    showAutoSignInFailure(parts_.session.takeAutoSignInFailure());
}

void SignInFlow::showAutoSignInFailure(const AutoSignInFailure& failure)
{
    switch (failure.problem) {
    case AutoSignInProblem::None:
        return;
    case AutoSignInProblem::ServiceUnreachable:
        setStatus(SignInStatus::ServiceUnreachable);
        return;
    case AutoSignInProblem::DialerInactive:
        setStatus(SignInStatus::InactiveDialer);
        return;
    case AutoSignInProblem::DialerInvalid:
        setStatus(SignInStatus::InvalidDialer);
        return;
    case AutoSignInProblem::NotRegistered:
        break;
    }
    // No answer at all is as good as a timeout.
    setStatus(failure.registration == RegistrationFailure::None ? SignInStatus::RequestTimeout
                                                                : statusOf(failure.registration),
              failure.code);
}

bool SignInFlow::isValidUserName(const QString& user)
{
    // Any one of these characters, the space included, rejects the name; an empty name passes here
    // and is caught earlier by signIn.
    static const QString forbidden = QStringLiteral("\\><\":][}|{` @^");
    for (QChar c : user) {
        if (forbidden.contains(c)) {
            return false;
        }
    }
    return true;
}

void SignInFlow::startWait(Wait wait)
{
    // setWaiting(true) goes out only when leaving None, so moving from Portal to Provisioning to
    // Registration keeps the view waiting without toggling it.
    const bool started = wait_ == Wait::None;
    wait_ = wait;
    if (started) {
        view_.setWaiting(true);
    }
}

void SignInFlow::endWait()
{
    // The timer stops even when no wait runs, and the view hears setWaiting(false) only once per
    // wait.
    timer_.stop();
    if (wait_ != Wait::None) {
        wait_ = Wait::None;
        view_.setWaiting(false);
    }
}

void SignInFlow::setStatus(SignInStatus status, int sipCode)
{
    // Kept so the next portal answer can tell whether the last attempt ended with a registrar
    // failure.
    status_ = status;
    view_.setStatus(status, sipCode);
}

void SignInFlow::signIn(const QString& typedUser, const QString& typedPassword, bool saveChecked)
{
    if (waiting()) {
        return;
    }
    signUpOnly_ = false;
    if (!parts_.internetAvailable()) {
        view_.showMessage(SignInMessage::InternetUnavailable);
        return;
    }
    if (typedUser.isEmpty() || typedPassword.isEmpty()) {
        view_.showMessage(SignInMessage::BlankCredentials);
        view_.setEditsEnabled(true);
        return;
    }
    if (!isValidUserName(typedUser)) {
        view_.showMessage(SignInMessage::InvalidUserName);
        return;
    }
    // Kept for the later steps: registerAccount uses the user and password, and succeed saves them
    // with the check box state.
    typedUser_ = typedUser;
    typedPassword_ = typedPassword;
    saveChecked_ = saveChecked;
    // Every sign-in, Account Login included, takes the SIP password from the
    // portal: the portal password the user types is not the SIP password.
    startWait(Wait::Portal);
    parts_.portal.requestLogin(typedUser_, typedPassword_);
}

void SignInFlow::onPortalAnswered(const std::optional<PortalAnswer>& answer)
{
    // A late or repeated answer outside the portal wait is dropped.
    if (wait_ != Wait::Portal) {
        return;
    }
    if (!answer) {
        // Without an answer the message shows, yet the flow still goes on to provisioning with the
        // portal values kept from earlier answers.
        view_.showMessage(SignInMessage::PortalUnreachable);
    } else {
        for (const auto& [value, kept] : {std::pair{&answer->idClient, &portal_.idClient},
                                          std::pair{&answer->sipPassword, &portal_.sipPassword},
                                          std::pair{&answer->aid, &portal_.aid}}) {
            // Only values that test true replace the kept ones, so an answer missing a field keeps
            // the previous value.
            if (*value) {
                *kept = *value;
            }
        }
    }
    // If an earlier attempt ended with a registrar failure or ran out its wait, the engine
    // restarts before the new one.
    if (isRegistrationFailure(status_) || attemptDone_) {
        parts_.engine.restart();
    }
    if (anyFailure()) {
        // Then, if any registrar failure flag is set, the engine is stopped after that restart.
        parts_.engine.stop();
    }
    setStatus(SignInStatus::None);
    parts_.session.registrationStopped();
    // The edits stay disabled through the rest of the attempt and are enabled again only by a
    // later failure branch.
    view_.setEditsEnabled(false);
    setStatus(SignInStatus::Registering);
    provision();
}

void SignInFlow::provision()
{
    startWait(Wait::Provisioning);
    parts_.provisioning.requestProvisioning(protection_.body(), protection_.key());
}

void SignInFlow::onProvisioningAnswered(const QByteArray& text)
{
    if (wait_ != Wait::Provisioning) {
        return;
    }
    const std::optional<ProvisioningReply> reply =
        text.isEmpty() ? std::nullopt : ProvisioningReply::parse(text);
    if (!reply) {
        // An empty or unreadable reply: the service cannot be used now.
        endWait();
        view_.showMessage(SignInMessage::ServerError);
        view_.reject();
        parts_.mainWindow.quitApplication();
        return;
    }
    // Read and reset at once so that a sign-in after a sign-up request does not inherit the flag.
    const bool signUpOnly = std::exchange(signUpOnly_, false);
    if (reply->status == QLatin1String("0") || reply->status == QLatin1String("2") ||
        reply->status == QLatin1String("3")) {
        endWait();
        setStatus(reply->status == QLatin1String("3") ? SignInStatus::InvalidDialer
                                                      : SignInStatus::InactiveDialer);
        view_.setEditsEnabled(true);
        return;
    }
    if (!reply->accepted()) {
        endWait();
        view_.setEditsEnabled(true);
        return;
    }
    // The engine restarts and the failure flags clear unless this is StartUp mode with all three
    // flags set; example: after Forbidden, WrongCredentials and NotFound failures in StartUp, the
    // next reply leaves the engine as it is.
    if (mode_ == Mode::AccountLogin || !allFailures()) {
        parts_.engine.restart();
        failed403_ = failed401or408_ = failed404_ = false;
    }
    if (!parts_.engine.isLoaded()) {
        endWait();
        view_.showMessage(SignInMessage::EngineMissing);
        view_.setEditsEnabled(true);
        return;
    }
    // The fail-over record is updated before the sign-up branch, so both paths store it.
    applyFailover(failoverMode_, *reply, parts_.session.failover());
    if (signUpOnly) {
        endWait();
        if (!reply->signupUrl.isEmpty()) {
            view_.openUrl(reply->signupUrl);
        }
        return;
    }
    registerAccount(*reply);
}

void SignInFlow::registerAccount(const ProvisioningReply& reply)
{
    const QString sipPassword = sipPasswordFor(portal_, typedPassword_);
    const int handle = parts_.engine.startAccount(reply, typedUser_, sipPassword);
    parts_.session.registrationStarted(handle);
    // Held until registration is confirmed; succeed hands it and pendingReply_ to the session.
    pendingAccount_ = {typedUser_, sipPassword, reply.registrarIp, handle};
    pendingReply_ = reply;
    checks_ = 0;
    startWait(Wait::Registration);
    // With 5 checks every 500 ms, the poll gives up about 2.5 seconds after the account starts.
    timer_.start(kRegistrationCheckInterval);
}

void SignInFlow::checkRegistration()
{
    ++checks_;
    if (parts_.session.registrationState() == RegistrationState::Registered) {
        succeed();
        return;
    }
    if (checks_ >= kRegistrationChecks) {
        // Not confirmed in time: the dialog stays open; a late result may
        // still change the status.
        attemptDone_ = true;
        endWait();
    }
}

void SignInFlow::succeed()
{
    // The wait ends before accept, so the view is no longer busy when the dialog closes.
    endWait();
    attemptDone_ = true;
    const SignInRecord credentials{saveChecked_ ? 1 : 0, reservedText_, typedUser_, typedPassword_};
    parts_.session.signedIn(credentials, pendingAccount_, *pendingReply_);
    view_.accept();
}

void SignInFlow::onRegistrationChanged(const RegistrationOutcome& outcome)
{
    // A final answer ends the wait for it at once.
    if (outcome.state == RegistrationState::Registered) {
        if (wait_ == Wait::Registration) {
            succeed();
        } else if (wait_ == Wait::Restore) {
            finishRestore();
        }
        return;
    }
    if (outcome.effect == RegistrationEffect::RestoreFailed) {
        restoreFailed_ = true;
        // If the restore wait has already ended, the flag is only kept; otherwise the restore
        // finishes now instead of at the timer.
        if (wait_ == Wait::Restore) {
            finishRestore();
        }
        return;
    }
    if (outcome.effect != RegistrationEffect::SignInFailed) {
        return;
    }
    switch (outcome.failure) {
    case RegistrationFailure::Forbidden:
        failed403_ = true;
        break;
    case RegistrationFailure::WrongCredentials:
    case RegistrationFailure::TimedOut:
        failed401or408_ = true;
        break;
    case RegistrationFailure::NotFound:
        failed404_ = true;
        break;
    case RegistrationFailure::AddressRefused:
    case RegistrationFailure::Rejected:
    case RegistrationFailure::None:
        break;
    }
    setStatus(statusOf(outcome.failure), outcome.code);
    view_.setEditsEnabled(true);
    if (wait_ == Wait::Registration) {
        // The registrar has answered: nothing is left to wait for.
        attemptDone_ = true;
        endWait();
    }
}

void SignInFlow::close()
{
    if (waiting()) {
        return;
    }
    if (mode_ == Mode::StartUp) {
        view_.reject();
        return;
    }
    restore();
}

// Account Login closed without a new sign-in: the account the main window
// signed in with registers again, with the SIP password that registered it
// before, whatever this dialog's attempts left behind.
void SignInFlow::restore()
{
    Session& session = parts_.session;
    parts_.engine.restart();
    session.setStage(SessionStage::Restoring);
    restoreFailed_ = false;
    setStatus(SignInStatus::None);
    const SignInRecord& credentials = session.credentials();
    view_.fillEdits(credentials.userName, credentials.password, credentials.savePassword);
    // Without a stored reply nothing re-registers; the wait runs out and the dialog closes without
    // a message.
    if (session.reply()) {
        const SipAccount& account = session.account();
        const int handle =
            parts_.engine.startAccount(*session.reply(), account.user, account.password);
        session.registrationStarted(handle);
        session.reregistered(handle);
    }
    parts_.mainWindow.showMainWindow();
    // The 3-second wait ends early on a Registered outcome or a RestoreFailed effect; otherwise
    // the timer's first tick finishes it.
    startWait(Wait::Restore);
    timer_.start(kRestoreWait);
}

void SignInFlow::finishRestore()
{
    endWait();
    // The dialog closes in every case; only a reported restore failure adds the message and quits.
    view_.reject();
    if (restoreFailed_) {
        view_.showMessage(SignInMessage::RestoreFailed);
        parts_.mainWindow.quitApplication();
    }
}

void SignInFlow::signUp()
{
    if (waiting()) {
        return;
    }
    // Skips the portal: sign-up needs only the provisioning reply's signup URL, which
    // onProvisioningAnswered opens.
    signUpOnly_ = true;
    provision();
}

}
