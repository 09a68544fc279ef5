/*
 * Tests how registration results are mapped and passed on. registrationOutcome is a pure function
 * that turns a status code and session stage into a state, failure kind and effect, or into
 * nothing when the code changes nothing. Session applies those outcomes to its own state and emits
 * registrationChanged for each one. It reports an account the engine refused (handle -1) later,
 * through the event loop. It also passes sign-in and re-registration on as account changes.
 * sipPasswordFor chooses between the portal's SIP password and the typed one.
 */
#include "session/Registration.h"
#include "session/Session.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

namespace {

using namespace orvanta;
using Effect = RegistrationEffect;
using Failure = RegistrationFailure;
using Stage = SessionStage;

TEST(Registration, EachResultActsOnWhatWaitsForIt)
{
    // Each row pairs a code and stage with the failure kind and effect the caller must act on. The
    // same code can lead to different effects: 408 fails sign-in, waits out an outage in
    // MainWindow, and closes both windows in AccountLoginPause.
    const struct {
        int code;
        Stage stage;
        Failure failure;
        Effect effect;
    } cases[] = {
        {401, Stage::SigningIn, Failure::WrongCredentials, Effect::SignInFailed},
        {404, Stage::SigningIn, Failure::NotFound, Effect::SignInFailed},
        {403, Stage::SigningIn, Failure::Forbidden, Effect::SignInFailed},
        {408, Stage::SigningIn, Failure::TimedOut, Effect::SignInFailed},
        {403, Stage::MainWindow, Failure::Forbidden, Effect::MainWindowClosed},
        // A registrar that stops answering or serving does not end the dialer.
        {408, Stage::MainWindow, Failure::TimedOut, Effect::RetryLater},
        {503, Stage::MainWindow, Failure::Rejected, Effect::RetryLater},
        {480, Stage::MainWindow, Failure::Rejected, Effect::RetryLater},
        {401, Stage::MainWindow, Failure::WrongCredentials, Effect::None},
        {404, Stage::MainWindow, Failure::NotFound, Effect::None},
        {403, Stage::Restoring, Failure::Forbidden, Effect::RestoreFailed},
        // Taking the account back after Account Login: an outage is waited out.
        {408, Stage::Restoring, Failure::TimedOut, Effect::RetryLater},
        {401, Stage::Restoring, Failure::WrongCredentials, Effect::SignInFailed},
        {403, Stage::AccountLoginPause, Failure::Forbidden, Effect::BothClosed},
        {408, Stage::AccountLoginPause, Failure::TimedOut, Effect::BothClosed},
        {403, Stage::Ended, Failure::Forbidden, Effect::None},
        {408, Stage::Ended, Failure::TimedOut, Effect::None},
        // Codes the table has no row for end the waits; nobody waits for ever.
        {503, Stage::SigningIn, Failure::Rejected, Effect::SignInFailed},
        {600, Stage::Restoring, Failure::Rejected, Effect::RetryLater},
        {503, Stage::AccountLoginPause, Failure::Rejected, Effect::None},
        {900, Stage::SigningIn, Failure::AddressRefused, Effect::SignInFailed},
        {900, Stage::MainWindow, Failure::AddressRefused, Effect::RetryLater},
    };
    for (const auto& c : cases) {
        // The stage is printed as its integer value, so a failing row can be told apart by code
        // and stage.
        SCOPED_TRACE(std::to_string(c.code) + " at stage " + std::to_string(int(c.stage)));
        const auto outcome = registrationOutcome(c.code, c.stage);
        // Every code in the table is final, so each must give an outcome.
        ASSERT_TRUE(outcome);
        EXPECT_EQ(outcome->state, RegistrationState::Failed);
        EXPECT_EQ(outcome->failure, c.failure);
        EXPECT_EQ(outcome->effect, c.effect);
        // The outcome carries the raw code so listeners can report it.
        EXPECT_EQ(outcome->code, c.code);
    }
}

TEST(Registration, SuccessRegistersAndCodesThatAreNotFinalChangeNothing)
{
    for (Stage stage : {Stage::SigningIn, Stage::MainWindow, Stage::Restoring}) {
        const auto ok = registrationOutcome(200, stage);
        ASSERT_TRUE(ok);
        EXPECT_EQ(ok->state, RegistrationState::Registered);
        EXPECT_EQ(ok->effect, Effect::None);
    }
    // Of these 2xx codes only 200 gives an outcome, so 202 and 299 give none. 700 and 899 give
    // none either, while the table shows that 600 and 900 are failures.
    for (int code : {0, 100, 180, 202, 299, 700, 899}) {
        EXPECT_FALSE(registrationOutcome(code, Stage::MainWindow)) << code;
    }
}

TEST(Session, ResultsUpdateTheStateAndReachListenersOnce)
{
    Session session;
    session.setStage(Stage::MainWindow);
    std::vector<RegistrationOutcome> heard;
    QObject::connect(&session, &Session::registrationChanged,
                     [&](const RegistrationOutcome& outcome) { heard.push_back(outcome); });
    // registrationStarted and the ignored 180 emit nothing, so only the 200 and the 403 reach the
    // listener.
    session.registrationStarted(7);
    EXPECT_EQ(session.registrationState(), RegistrationState::Registering);
    session.onRegistrationResult(200);
    EXPECT_EQ(session.registrationState(), RegistrationState::Registered);
    session.onRegistrationResult(180);
    EXPECT_EQ(session.registrationState(), RegistrationState::Registered) << "ignored code";
    session.onRegistrationResult(403);
    EXPECT_EQ(session.registrationState(), RegistrationState::Failed);
    EXPECT_EQ(session.registrationFailure(), Failure::Forbidden);
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_EQ(heard[1].effect, Effect::MainWindowClosed);
}

// An account the engine would not even take is never answered: it is
// reported as refused, after the caller's own set-up, and only for the
// registration it belongs to.
TEST(Session, AnAccountTheEngineRefusedIsReportedOnce)
{
    Session session;
    session.setStage(Stage::SigningIn);
    std::vector<RegistrationOutcome> heard;
    QObject::connect(&session, &Session::registrationChanged,
                     [&](const RegistrationOutcome& outcome) { heard.push_back(outcome); });
    // The refusal is queued rather than emitted inside the call, so a caller can connect its
    // handler after starting.
    session.registrationStarted(-1);
    EXPECT_TRUE(heard.empty()) << "not before the caller set up its wait";
    // Processing events delivers the queued refusal.
    QCoreApplication::processEvents();
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].failure, Failure::AddressRefused);
    EXPECT_EQ(heard[0].effect, Effect::SignInFailed);

    // Starting handle 7 before the queued refusal for -1 is delivered drops that report and leaves
    // the state Registering.
    session.registrationStarted(-1);
    session.registrationStarted(7);
    QCoreApplication::processEvents();
    EXPECT_EQ(heard.size(), 1u) << "a later registration is not the refused one";
    EXPECT_EQ(session.registrationState(), RegistrationState::Registering);
}

TEST(Session, ANewSignInReachesEveryHolderOfTheAccount)
{
    Session session;
    // accountChanged is connected after start, so only signedIn and reregistered are counted.
    session.start(SignInRecord{0, {}, "old", "pw"}, false);
    int accountChanges = 0;
    QObject::connect(&session, &Session::accountChanged, [&] { ++accountChanges; });
    ProvisioningReply reply;
    reply.registrarIp = "reg.example";
    session.signedIn(SignInRecord{1, {}, "new", "pw2"}, SipAccount{"new", "sip", "reg.example", 31},
                     reply);
    EXPECT_EQ(session.userName(), "new");
    EXPECT_EQ(session.account().handle, 31);
    session.reregistered(32);
    EXPECT_EQ(session.account().handle, 32);
    // reregistered swaps only the handle and keeps the rest of the account.
    EXPECT_EQ(session.account().password, "sip") << "the same account, registered again";
    EXPECT_EQ(accountChanges, 2);
}

TEST(Session, SipPasswordIsThePortalsWhenItGaveOne)
{
    PortalAnswer portal;
    // With no portal SIP password, the typed password is used.
    EXPECT_EQ(sipPasswordFor(portal, "typed"), "typed");
    portal.sipPassword = QByteArray("demosip5521");
    EXPECT_EQ(sipPasswordFor(portal, "demo1234"), "demosip5521");
}

}
