/*
 * Tests the retry timing and the recovery logic that keeps an account registered. RetryBackoff
 * must double from one second up to a one-minute cap. RegistrationRecovery listens to a Session's
 * registration results and calls its refresh callback with the account handle: once at each
 * backoff delay after a retryable failure, or at once on tryNow. Each test starts with handle 7
 * registered at the MainWindow stage. The spies count the registrationLost and
 * registrationRestored signals.
 */
#include "session/RegistrationRecovery.h"
#include "session/Session.h"

#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using namespace orvanta;
using namespace std::chrono_literals;

TEST(RetryBackoff, DoublesFromOneSecondUpToAMinuteAndStartsOverAfterReset)
{
    RetryBackoff backoff;
    // 32s doubled would be 64s, so the cap holds every later delay at 60s.
    const std::chrono::seconds expected[] = {1s, 2s, 4s, 8s, 16s, 32s, 60s, 60s};
    for (const auto delay : expected) {
        EXPECT_EQ(backoff.next(), delay);
    }
    backoff.reset();
    EXPECT_EQ(backoff.next(), 1s);
}

class RegistrationRecoveryTest : public testing::Test {
protected:
    void SetUp() override
    {
        session.signedIn(SignInRecord{1, {}, "demo", "pw"}, SipAccount{"demo", "sip", "reg", 7},
                         ProvisioningReply{});
        session.setStage(SessionStage::MainWindow);
        session.registrationStarted(7);
        // The 200 makes the account Registered, so the first failure in each test is a loss rather
        // than a failed first attempt.
        session.onRegistrationResult(200);
    }

    Session session;
    std::vector<int> refreshed;
    // Members are built in declaration order, so session and refreshed exist before recovery
    // captures them, and recovery exists before the spies attach to it.
    RegistrationRecovery recovery{session, [this](int handle) { refreshed.push_back(handle); }};
    QSignalSpy lost{&recovery, &RegistrationRecovery::registrationLost};
    QSignalSpy restored{&recovery, &RegistrationRecovery::registrationRestored};
};

TEST_F(RegistrationRecoveryTest, AFailedRefreshIsRetriedWithGrowingDelaysUntilAccepted)
{
    session.onRegistrationResult(503);
    ASSERT_EQ(lost.count(), 1);
    EXPECT_EQ(lost[0][0].value<RegistrationFailure>(), RegistrationFailure::Rejected);
    EXPECT_EQ(lost[0][1].toInt(), 503);
    ASSERT_TRUE(recovery.retryPending());
    EXPECT_EQ(recovery.nextDelay(), 1s);

    // Attempts go on even when an attempt never answers.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !refreshed.empty(); }, 3000));
    EXPECT_EQ(refreshed, std::vector<int>{7});
    EXPECT_TRUE(recovery.retryPending());
    // The delay doubles when a retry fires, not when its answer comes back.
    EXPECT_EQ(recovery.nextDelay(), 2s);

    session.onRegistrationResult(408);
    EXPECT_EQ(lost.count(), 1) << "one loss, however many failures";
    EXPECT_EQ(recovery.nextDelay(), 2s) << "a failure does not restart the wait";

    session.onRegistrationResult(200);
    EXPECT_EQ(restored.count(), 1);
    EXPECT_FALSE(recovery.retryPending());
    EXPECT_FALSE(recovery.lost());
}

TEST_F(RegistrationRecoveryTest, NetworkChangeOrResumeRegistersAtOnceAndStartsTheDelaysOver)
{
    // tryNow refreshes at once and arms no timer.
    recovery.tryNow();
    EXPECT_EQ(refreshed, std::vector<int>{7}) << "a registered account is refreshed too";
    EXPECT_FALSE(recovery.retryPending());

    session.onRegistrationResult(408);
    // The 408 arms a 1s retry; once it fires, the next delay is 2s, and the tryNow below drops it
    // back to 1s.
    ASSERT_TRUE(QTest::qWaitFor([&] { return refreshed.size() == 2; }, 3000));
    ASSERT_EQ(recovery.nextDelay(), 2s);
    recovery.tryNow();
    EXPECT_EQ(refreshed.size(), 3u);
    EXPECT_EQ(recovery.nextDelay(), 1s) << "the delays start over";
}

TEST_F(RegistrationRecoveryTest, AnAddressTheEngineCannotUseIsToldButOnlyANetworkChangeRetries)
{
    // 900 gives AddressRefused, which arms no timer, but tryNow still refreshes.
    session.onRegistrationResult(900);
    ASSERT_EQ(lost.count(), 1);
    EXPECT_EQ(lost[0][0].value<RegistrationFailure>(), RegistrationFailure::AddressRefused);
    EXPECT_FALSE(recovery.retryPending());
    recovery.tryNow();
    EXPECT_EQ(refreshed, std::vector<int>{7});
}

// Account Login closed: the account taken back is kept registered as well.
TEST_F(RegistrationRecoveryTest, TheAccountTakenBackAfterAccountLoginIsRetriedToo)
{
    session.setStage(SessionStage::Restoring);
    session.onRegistrationResult(408);
    EXPECT_EQ(lost.count(), 1);
    EXPECT_TRUE(recovery.retryPending());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !refreshed.empty(); }, 3000));
}

TEST_F(RegistrationRecoveryTest, RefusedCredentialsAndOtherStagesAreNotRetried)
{
    session.onRegistrationResult(408);
    // A 401 while a retry is pending cancels it.
    session.onRegistrationResult(401);
    EXPECT_FALSE(recovery.retryPending()) << "refused credentials stay refused";

    // In AccountLoginPause and Ended, tryNow refreshes nothing and failures arm nothing.
    session.setStage(SessionStage::AccountLoginPause);
    recovery.tryNow();
    session.setStage(SessionStage::Ended);
    session.onRegistrationResult(408);
    recovery.tryNow();
    EXPECT_TRUE(refreshed.empty());
    EXPECT_FALSE(recovery.retryPending());
}

// What the old account lacked is not said of the new one.
TEST_F(RegistrationRecoveryTest, ANewAccountEndsTheRetriesAndWithdrawsTheLoss)
{
    session.onRegistrationResult(408);
    ASSERT_TRUE(recovery.retryPending());
    // Re-registering under a new handle clears the pending retry and the loss, and withdraws the
    // loss with a single restored signal.
    session.reregistered(8);
    EXPECT_FALSE(recovery.retryPending());
    EXPECT_FALSE(recovery.lost());
    EXPECT_EQ(restored.count(), 1);
    session.onRegistrationResult(200);
    EXPECT_EQ(restored.count(), 1) << "nothing was lost on the new account";

    session.reregistered(9);
    EXPECT_EQ(restored.count(), 1) << "nothing to withdraw";
}

}
