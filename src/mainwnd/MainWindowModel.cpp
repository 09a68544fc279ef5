/*
 * Runs the main window's life from opening to the end of the run. open resets the lines and either
 * goes straight to ready or starts the saved account's own sign-in: a portal login request, then a
 * provisioning request, with fetch_ deciding which answer is still awaited. A good provisioning
 * reply starts the engine account, and a timed check then ends the run if registration was not
 * confirmed. Registration outcomes, Account Login's pause and the quit rules all lead to finish,
 * which stops both timers and the engine and emits ended. Each call into the view first checks
 * that view_ is attached.
 */
#include "mainwnd/MainWindowModel.h"

#include "mainwnd/BalanceModel.h"
#include "net/ProvisioningClient.h"
#include "net/ServiceDirectory.h"
#include "records/RecordFile.h"
#include "session/EngineStarter.h"
#include "session/Session.h"
#include "telephony/CallController.h"
#include "telephony/EngineEvents.h"

namespace orvanta {

// The command table is built with passes as its precondition check, so a command's needs are
// judged against the phone state here and refused with the same message boxes.
MainWindowModel::MainWindowModel(const MainWindowParts& parts, QObject* parent)
        : QObject(parent), parts_(parts),
          commands_([this](unsigned needs) { return passes(needs); })
{
    connect(&parts_.portal, &PortalClient::loginAnswered, this, &MainWindowModel::onPortalAnswered);
    connect(&parts_.provisioning, &ProvisioningClient::provisioningAnswered, this,
            &MainWindowModel::onProvisioningAnswered);
    connect(&parts_.session, &Session::registrationChanged, this,
            &MainWindowModel::onRegistrationChanged);
    connect(&parts_.events, &EngineEvents::messageReceived, this,
            [this](const QString& sender, const QString& text) {
                // No message window exists: the banner shows the last one.
                if (view_ && running()) {
                    // The sender is passed through callerNumber, and the text is cut to
                    // kShownMessage (300) characters before it reaches the banner.
                    view_->showIncomingMessage(callerNumber(sender), text.left(kShownMessage));
                }
            });
    // open starts this one-second Internet check and finish stops it; it runs through the whole
    // run, including the Account Login pause.
    internetTimer_.setInterval(kInternetCheck);
    connect(&internetTimer_, &QTimer::timeout, this,
            [this] { parts_.calls.internet().check(parts_.connectivity()); });
    // The Account Login pause fires once, kAccountLoginPause (3000 ms) after accountLogin starts
    // it. finish stops it, so a run that ends during the pause never reaches
    // afterAccountLoginPause.
    pauseTimer_.setSingleShot(true);
    connect(&pauseTimer_, &QTimer::timeout, this, &MainWindowModel::afterAccountLoginPause);
}

void MainWindowModel::show(MainMessage message)
{
    if (view_) {
        view_->showMessage(message);
    }
}

bool MainWindowModel::passes(unsigned needs)
{
    const PhoneState& phone = parts_.calls.state();
    // The fourth flag folds every reason input is blocked into one: the Account Login wait, an
    // open message box, or a side window placing a call.
    const Refusal refusal = refusalFor(
        needs, {phone.callsAllowed, parts_.calls.selectedLineInUse(), phone.internetAvailable,
                waiting_ || phone.messageBoxOpen || placingCallFromView_});
    switch (refusal) {
    case Refusal::None:
        return true;
    case Refusal::NotRegistered:
        show(MainMessage::NotRegistered);
        break;
    case Refusal::CallInProgress:
        show(MainMessage::CallInProgress);
        break;
    // A silent refusal returns false without a box. Only NotRegistered and CallInProgress tell the
    // user why.
    case Refusal::Silent:
        break;
    }
    return false;
}

bool MainWindowModel::active() const
{
    return running() && parts_.session.stage() == SessionStage::MainWindow;
}

void MainWindowModel::open()
{
    // Opened again after a failed automatic sign-in gave way to the dialog.
    finished_ = false;
    // Without these resets, a reopened run would carry over the hand-over flag, a pending close
    // request and the previous sign-in problem.
    handedOver_ = false;
    closeBothRequested_ = false;
    autoSignInProblem_ = AutoSignInProblem::NotRegistered;
    emit opening();
    opened_ = true;
    emit opened();
    // The stage is set before the lines are reset and before any sign-in starts, so registration
    // events from here on find the session in the main-window stage.
    parts_.session.setStage(SessionStage::MainWindow);
    parts_.calls.calls().ResetLines();
    internetTimer_.start();
    // With automatic sign-in, ready is deferred until a provisioning reply is accepted; on a
    // refused or missing reply it never runs, and the timed check decides what happens next.
    if (parts_.session.autoSignIn()) {
        signInSavedAccount();
        return;
    }
    ready();
}

// A start from the saved record: the window asks the portal and the
// provisioning server itself and registers the saved account.
void MainWindowModel::signInSavedAccount()
{
    const SignInRecord& saved = parts_.session.credentials();
    // fetch_ is set before the request, so onPortalAnswered handles only an answer arriving while
    // this chain waits for the portal.
    fetch_ = Fetch::Portal;
    parts_.portal.requestLogin(saved.userName, saved.password);
}

void MainWindowModel::onPortalAnswered(const std::optional<PortalAnswer>& answer)
{
    if (fetch_ != Fetch::Portal) {
        return;
    }
    // A missing portal answer does not stop the chain. It becomes a default PortalAnswer, and
    // sipPasswordFor later works from that.
    portalAnswer_ = answer.value_or(PortalAnswer{});
    fetch_ = Fetch::Provisioning;
    protection_.invalidate();
    parts_.provisioning.requestProvisioning(protection_.body(), protection_.key());
}

void MainWindowModel::onProvisioningAnswered(const QByteArray& text)
{
    // A late answer after the run ended, or a second answer, is dropped. fetch_ is cleared next,
    // so only the first one is handled.
    if (fetch_ != Fetch::Provisioning || finished_) {
        return;
    }
    fetch_ = Fetch::None;
    // The check is armed before the reply is parsed, so every outcome gets it. For an empty text,
    // the reply is nullopt, the problem becomes ServiceUnreachable and CheckInternet shows. Two
    // seconds later an unregistered account is either handed over or ended.
    QTimer::singleShot(kSavedAccountCheck, this, &MainWindowModel::checkSavedAccountConfirmed);
    const std::optional<ProvisioningReply> reply =
        text.isEmpty() ? std::nullopt : ProvisioningReply::parse(text);
    if (!reply) {
        autoSignInProblem_ = AutoSignInProblem::ServiceUnreachable;
        show(MainMessage::CheckInternet);
        return;
    }
    if (!reply->accepted()) {
        // Statuses "0" and "2" mean an inactive dialer and "3" an invalid one. Any other refused
        // status shows nothing here and leaves the problem as NotRegistered, set by open.
        if (reply->status == QLatin1String("0") || reply->status == QLatin1String("2")) {
            autoSignInProblem_ = AutoSignInProblem::DialerInactive;
            if (view_) {
                view_->showDialerStatus(DialerStatus::InactiveDialer);
            }
        } else if (reply->status == QLatin1String("3")) {
            autoSignInProblem_ = AutoSignInProblem::DialerInvalid;
            if (view_) {
                view_->showDialerStatus(DialerStatus::InvalidDialer);
            }
        }
        return;
    }
    Session& session = parts_.session;
    const SignInRecord saved = session.credentials();
    const QString sipPassword = sipPasswordFor(portalAnswer_, saved.password);
    // The handle the engine returns ties the session's registration state to this account. The SIP
    // password comes from the portal answer and the saved password, not from the saved password
    // alone.
    const int handle = parts_.engine.startAccount(*reply, saved.userName, sipPassword);
    session.registrationStarted(handle);
    session.signedIn(saved, {saved.userName, sipPassword, reply->registrarIp, handle}, *reply);
    ready();
}

void MainWindowModel::ready()
{
    Session& session = parts_.session;
    // The provisioned header and footer show only when the session holds a reply.
    if (view_ && session.reply()) {
        view_->showProvisionedTexts(session.reply()->header, session.reply()->footer);
    }
    parts_.balance.QueryBalance();
    parts_.calls.calls().SessionReady(session.userName());
    emit readyForCalls();
}

void MainWindowModel::checkSavedAccountConfirmed()
{
    // Only a start from the saved record is checked; Account Login ends it.
    if (finished_ || !parts_.session.autoSignIn() ||
        parts_.session.registrationState() == RegistrationState::Registered) {
        return;
    }
    // Not confirmed in time. Only a registrar that refused the credentials
    // makes the next start ask for the password; a server or network fault
    // keeps it, so a blip does not cost the user their saved sign-in: the
    // sign-in dialog takes over with the saved account and the reason.
    const RegistrationFailure failure = parts_.session.registrationFailure();
    // In this branch handedOver_ stays false, so the run simply ends, and the next start asks for
    // the password.
    if (failure == RegistrationFailure::WrongCredentials ||
        failure == RegistrationFailure::Forbidden || failure == RegistrationFailure::NotFound) {
        SignInRecord fallback = parts_.session.credentials();
        fallback.savePassword = 0;
        saveRecordFile(kSignInRecordKind, fallback.forSaving());
    } else {
        parts_.session.autoSignInFailed(autoSignInProblem_);
        handedOver_ = true;
    }
    // This path calls finish directly rather than quitNow, so only the sign-in record written just
    // above, if any, is saved, not the full records.
    finish();
}

void MainWindowModel::onRegistrationChanged(const RegistrationOutcome& outcome)
{
    switch (outcome.effect) {
    case RegistrationEffect::MainWindowClosed:
        closeOnRefusal(outcome.failure);
        break;
    case RegistrationEffect::BothClosed:
        // The run does not end here. closeBothRequested_ is acted on only when the Account Login
        // pause expires, in afterAccountLoginPause.
        show(outcome.failure == RegistrationFailure::TimedOut ? MainMessage::RequestTimedOut
                                                              : MainMessage::WrongCredentials);
        closeBothRequested_ = true;
        break;
    default:
        break;
    }
}

void MainWindowModel::closeOnRefusal(RegistrationFailure failure)
{
    if (finished_) {
        return;
    }
    show(failure == RegistrationFailure::TimedOut ? MainMessage::RequestTimedOut
                                                  : MainMessage::WrongCredentials);
    // With automatic sign-in, the end goes through the saved-account check, which returns early if
    // the account is registered. A manual sign-in saves the records and quits at once.
    if (parts_.session.autoSignIn()) {
        checkSavedAccountConfirmed();
    } else {
        quitNow();
    }
}

void MainWindowModel::accountLogin()
{
    Session& session = parts_.session;
    // The engine stops and automatic sign-in is left first, so a pending
    // checkSavedAccountConfirmed returns early. closeBothRequested_ is cleared so that only a
    // refusal reported during this pause ends the run.
    parts_.engine.stop();
    session.registrationStopped();
    session.leaveAutoSignIn();
    session.setStage(SessionStage::AccountLoginPause);
    closeBothRequested_ = false;
    // While waiting_ is set, passes refuses every command silently and requestQuit returns at
    // once.
    waiting_ = true;
    if (view_) {
        view_->setWaiting(true);
    }
    pauseTimer_.start(kAccountLoginPause);
}

void MainWindowModel::afterAccountLoginPause()
{
    waiting_ = false;
    if (view_) {
        view_->setWaiting(false);
    }
    if (closeBothRequested_) {
        quitNow();
        return;
    }
    if (openAccountLogin_) {
        openAccountLogin_();
    }
}

void MainWindowModel::accountLoginFinished(bool signedIn)
{
    if (finished_) {
        return;
    }
    parts_.session.setStage(SessionStage::MainWindow);
    // A new sign-in repeats ready (texts, balance, SessionReady). A restored old account only
    // announces that calls are allowed again.
    if (signedIn) {
        ready();
    } else {
        emit readyForCalls();
    }
}

void MainWindowModel::openMyAccount()
{
    // When not registered, passes shows its box and no page opens.
    if (passes(kRegistered) && view_) {
        view_->openUrl(parts_.services.myAccountsUrl());
    }
}

void MainWindowModel::openRecharge()
{
    const QString& page = parts_.services.rechargeUrl();
    if (page.isEmpty()) {
        show(MainMessage::RechargeUnavailable);
        return;
    }
    if (view_) {
        view_->openUrl(page);
    }
}

void MainWindowModel::requestQuit(bool fromWindowClose)
{
    if (finished_ || waiting_) {
        return;
    }
    // Unless the call controller answers Confirm, quitting stops here without a box.
    if (parts_.calls.checkQuit() != CallController::QuitCheck::Confirm) {
        return;
    }
    // The dial panel is shown before the confirmation box. Without a view, the run quits without
    // asking.
    if (view_) {
        view_->showDialPanel();
        if (!view_->confirmQuit(fromWindowClose)) {
            return;
        }
    }
    quitNow();
}

void MainWindowModel::quitNow()
{
    if (finished_) {
        return;
    }
    saveRecords();
    finish();
}

void MainWindowModel::saveRecords()
{
    emit savingRecords();
    const Session& session = parts_.session;
    SignInRecordWithAccount record;
    record.header = session.credentials().forSaving();
    // Without a first-account source, the account block is built from a default FirstAccount.
    record.account =
        makeAccountBlock(session.credentials(), firstAccount_ ? firstAccount_() : FirstAccount{});
    saveRecordFile(kSignInRecordKind, record);
    saveRecordFile(kFailoverRecordKind, session.failover());
}

void MainWindowModel::finish()
{
    // finished_ is set first, so handlers reacting to the signals below and calling back into the
    // model return early. ended comes last, after the engine and registration have stopped.
    finished_ = true;
    fetch_ = Fetch::None;
    internetTimer_.stop();
    pauseTimer_.stop();
    waiting_ = false;
    parts_.session.setStage(SessionStage::Ended);
    parts_.engine.stop();
    parts_.session.registrationStopped();
    emit ended();
}

}
