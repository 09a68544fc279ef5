// The login manager's sleep announcements, sent by a stand-in on a private
// bus: only waking up is told.
#include "platform/SleepWatcher.h"
#include "support/PrivateBus.h"

#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace orvanta::test {
namespace {

class SleepWatcherTest : public testing::Test {
protected:
    // SetUp stops the test with the bus's own error text when the private bus cannot start, so no
    // test runs without a bus.
    void SetUp() override { ASSERT_TRUE(bus_.start()) << bus_.error().toStdString(); }

    PrivateBus bus_;
};

TEST_F(SleepWatcherTest, WakingUpIsToldAndGoingToSleepIsNot)
{
    QDBusConnection manager = bus_.connection(QStringLiteral("login1"));
    // Only this connection claims the login1 name. The impostor test below skips this, so the
    // watcher's sender check is exercised both ways.
    ASSERT_TRUE(manager.registerService(QStringLiteral("org.freedesktop.login1")));
    platform::SleepWatcher watcher(bus_.connection(QStringLiteral("dialer")));
    ASSERT_TRUE(watcher.watching());
    QSignalSpy resumed(&watcher, &platform::SleepWatcher::resumed);

    // True means going to sleep. The 300 ms wait gives a wrongly emitted resumed signal time to be
    // delivered before the count is checked.
    ASSERT_TRUE(announcePrepareForSleep(manager, true));
    QTest::qWait(300);
    EXPECT_EQ(resumed.count(), 0);
    ASSERT_TRUE(announcePrepareForSleep(manager, false));
    // qWaitFor keeps the event loop running for up to 5000 ms until exactly one resumed has been
    // counted.
    EXPECT_TRUE(QTest::qWaitFor([&] { return resumed.count() == 1; }, 5000));
}

// Anyone else on the bus cannot make the dialer believe the machine woke.
TEST_F(SleepWatcherTest, TheSameSignalFromAnotherSenderIsIgnored)
{
    QDBusConnection impostor = bus_.connection(QStringLiteral("impostor"));
    platform::SleepWatcher watcher(bus_.connection(QStringLiteral("dialer")));
    QSignalSpy resumed(&watcher, &platform::SleepWatcher::resumed);
    ASSERT_TRUE(announcePrepareForSleep(impostor, false));
    QTest::qWait(500);
    EXPECT_EQ(resumed.count(), 0);
}

TEST(SleepWatcher, WithoutABusItStaysSilent)
{
    // The socket path does not exist, so the connection never opens and the watcher reports that
    // it is not watching.
    platform::SleepWatcher watcher(QDBusConnection::connectToBus(
        QStringLiteral("unix:path=/nonexistent/bus"), QStringLiteral("nowhere")));
    EXPECT_FALSE(watcher.watching());
    // This drops the named connection, so the name is not left registered after the test.
    QDBusConnection::disconnectFromBus(QStringLiteral("nowhere"));
}

}
}
