// A second start of the real dialer hands its request to the running copy,
// which is signed in with the real engine through the service stand-in and
// Kamailio; a baresip phone registered at Kamailio is the other side.
#include "RealDialerFixture.h"

namespace orvanta::test {
namespace {

using namespace std::chrono_literals;

class HandOverCall : public RealDialerFixture {
protected:
    // A second start with these arguments; its exit status and what it said.
    std::pair<int, QByteArray> secondStart(const QStringList& arguments)
    {
        QProcess second;
        second.setProcessEnvironment(environment());
        second.setProcessChannelMode(QProcess::MergedChannels);
        second.start(program(), arguments);
        if (!second.waitForFinished(15000)) {
            second.kill();
            second.waitForFinished(5000);
            return {-1, "did not end"};
        }
        return {second.exitCode(), second.readAll()};
    }

    // The request URI of a tel: link's number at the registrar.
    static std::string inviteForTheLink()
    {
        return "invite for sip:5551234@" + registrar->hostPort() + " from demo";
    }
};

TEST_F(HandOverCall, ATelLinkGivenToASecondStartIsDialledByTheRegisteredCopy)
{
    ASSERT_NO_FATAL_FAILURE(startRegisteredDialer());
    const std::size_t invites = notes(inviteForTheLink());
    const auto [status, said] = secondStart({"tel:555-1234"});
    ASSERT_EQ(status, 0) << said.toStdString() << describe();
    const auto incoming = phone->waitForEvent("CALL_INCOMING", 15s);
    ASSERT_TRUE(incoming) << describe();
    EXPECT_NE(incoming->peerUri.find("demo@"), std::string::npos) << incoming->peerUri;
    EXPECT_TRUE(waitForMoreNotes(inviteForTheLink(), invites)) << describe();

    EXPECT_EQ(secondStart({"--hangup"}).first, 0);
    EXPECT_TRUE(phone->waitForEvent("CALL_CLOSED", 10s)) << describe();
}

TEST_F(HandOverCall, ATelLinkGivenWhileTheCopySignsInIsDialledOnceRegistered)
{
    const std::size_t invites = notes(inviteForTheLink());
    ASSERT_NO_FATAL_FAILURE(startDialer());
    const auto [status, said] = secondStart({"tel:555-1234"});
    ASSERT_EQ(status, 0) << said.toStdString() << describe();
    ASSERT_TRUE(phone->waitForEvent("CALL_INCOMING", 15s)) << describe();
    EXPECT_TRUE(waitForMoreNotes(inviteForTheLink(), invites)) << describe();

    EXPECT_EQ(secondStart({"--hangup"}).first, 0);
    EXPECT_TRUE(phone->waitForEvent("CALL_CLOSED", 10s)) << describe();
}

TEST_F(HandOverCall, ASecondStartAnswersTheOfferedCall)
{
    ASSERT_NO_FATAL_FAILURE(startRegisteredDialer());
    ASSERT_TRUE(phone->command("dial", registrar->uri("demo")).ok) << describe();
    ASSERT_TRUE(phone->waitForEvent("CALL_RINGING", 10s)) << describe();

    EXPECT_EQ(secondStart({"--answer"}).first, 0);
    EXPECT_TRUE(phone->waitForEvent("CALL_ESTABLISHED", 10s)) << describe();
    EXPECT_EQ(secondStart({"--hangup"}).first, 0);
    EXPECT_TRUE(phone->waitForEvent("CALL_CLOSED", 10s)) << describe();
}

}
}
