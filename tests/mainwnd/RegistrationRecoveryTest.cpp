// The dialer keeps its registration by itself: a registrar outage of many
// refreshes, a network that goes down and up, and a resume from sleep leave
// the main window open (and a call in progress connected), say why in the
// status line, and end "Ready" again without help. The real engine signs in
// through the service stand-in with Kamailio as registrar.
#include "MainWindowHarness.h"
#include "peers/SipPeers.h"
#include "support/PrivateBus.h"
#include "support/ServiceProcess.h"
#include "support/TestEnvironment.h"

#include <QTest>
#include <cstdlib>
#include <gtest/gtest.h>

namespace orvanta::test {
namespace {

using namespace std::chrono_literals;

constexpr const char* kBob = "5551000";

// How long the registrar stays away: ORVANTA_TEST_OUTAGE_SECONDS, else long
// enough for several refreshes and retries.
int outageSeconds()
{
    const char* text = std::getenv("ORVANTA_TEST_OUTAGE_SECONDS");
    const int seconds = text ? std::atoi(text) : 0;
    return seconds > 0 ? seconds : 20;
}

class RegistrationRecoveryOnServer : public testing::Test {
protected:
    void SetUp() override
    {
        setenv("ORVANTA_ENGINE_NULL_AUDIO", "1", 1);
        setenv("ORVANTA_ENGINE_BIND_ADDRESS", "127.0.0.1", 1);
        setenv("ORVANTA_ENGINE_REGISTER_TIMEOUT_MS", "2000", 1);
        registrar_ = std::make_unique<Kamailio>(
            std::vector<SipAccount>{{"demo", "demosip5521"}, {kBob, std::string(kBob) + "pw"}});
        const std::string deployment = (deploymentDir_ / "deployment.ini").string();
        ASSERT_TRUE(service_.start(
            sourceDir() / "tools/service/demo-scenario.json",
            {"--registrar", registrar_->hostPort(), "--write-deployment", deployment}))
            << service_.error();
        ASSERT_EQ(
            service_.control(std::string(R"({"provisioning":{"rereg":")") + refresh() + R"("}})"),
            "");
        const auto settings = loadDeploymentSettings(QString::fromStdString(deployment)).settings;
        ASSERT_TRUE(settings);
        DialerNetwork network;
        // Only loopback may be up where this runs.
        network.internetAvailable = [] { return true; };
        network.systemBus = systemBus();
        harness_.build(binDir() / "libOrvanta.so", *settings, std::move(network));
        harness_.openWithSavedAccount(QStringLiteral("demo"), QStringLiteral("demo1234"));
        ASSERT_TRUE(statusBecomes(QStringLiteral("Ready : demo"), 8000)) << describe();
        ASSERT_TRUE(registered(5000)) << describe();
    }
    void TearDown() override
    {
        if (harness_.core) {
            harness_.model().quitNow();
        }
    }

    // The registration's lifetime in seconds: refreshes every few seconds,
    // so an outage spans several of them.
    virtual const char* refresh() const { return "3"; }
    virtual std::optional<QDBusConnection> systemBus() { return std::nullopt; }

    bool registered(int ms)
    {
        return QTest::qWaitFor(
            [this] {
                return harness_.core->session().registrationState() ==
                       RegistrationState::Registered;
            },
            ms);
    }
    bool lost(int ms)
    {
        return QTest::qWaitFor(
            [this] {
                return harness_.core->session().registrationState() == RegistrationState::Failed;
            },
            ms);
    }
    bool statusBecomes(const QString& text, int ms)
    {
        return QTest::qWaitFor([&] { return harness_.status() == text; }, ms);
    }
    std::string describe() const
    {
        std::string text = "status: " + harness_.status().toStdString() + "\nmessages:";
        for (const QString& message : harness_.messages) {
            text += " [" + message.toStdString() + "]";
        }
        return text + "\nregistrar:\n" + registrar_->output();
    }
    // The window stays, and no box asks anything of the user.
    void expectWindowKept()
    {
        EXPECT_FALSE(harness_.finished());
        EXPECT_TRUE(harness_.window()->isVisible());
        EXPECT_TRUE(harness_.messages.empty()) << describe();
    }

    TempDir deploymentDir_;
    std::unique_ptr<Kamailio> registrar_;
    ServiceProcess service_;
    MainWindowHarness harness_;
};

TEST_F(RegistrationRecoveryOnServer, AnOutageOfManyRefreshesKeepsTheCallAndEndsReadyAgain)
{
    Baresip::Options options;
    options.user = kBob;
    options.password = std::string(kBob) + "pw";
    options.registrar = registrar_->hostPort();
    options.autoAnswer = true;
    options.codec = Baresip::Options::Codec::Opus;
    Baresip bob(options);
    ASSERT_TRUE(bob.playEndlessTone()) << "the call must outlast the outage";
    for (const char* digit = kBob; *digit; ++digit) {
        harness_.click(QString(QChar::fromLatin1(*digit)));
    }
    harness_.click(QStringLiteral("Dial"));
    ASSERT_TRUE(statusBecomes(QStringLiteral("Connected..."), 10000)) << describe();
    ASSERT_TRUE(bob.waitForEvent("CALL_ESTABLISHED"));

    registrar_->stop();
    // A refresh nobody answers fails when its transaction times out (32 s).
    ASSERT_TRUE(lost(45000)) << describe();
    QTest::qWait(outageSeconds() * 1000);
    expectWindowKept();
    EXPECT_EQ(harness_.status(), QStringLiteral("Connected...")) << "the call keeps its line";
    EXPECT_FALSE(bob.waitForEvent("CALL_CLOSED", 0ms));

    registrar_->start();
    EXPECT_TRUE(registered(70000)) << describe();
    EXPECT_TRUE(registrar_->waitForOutput("registered demo")) << describe();
    expectWindowKept();
    EXPECT_FALSE(bob.waitForEvent("CALL_CLOSED", 0ms)) << "the call outlived the outage";

    harness_.click(QStringLiteral("Hang Up"));
    EXPECT_TRUE(bob.waitForEvent("CALL_CLOSED"));
    EXPECT_TRUE(statusBecomes(QStringLiteral("Ready : demo"), 5000)) << describe();
}

// Needs root of its own network namespace (the test runs under
// tests/support/in-network-namespace); elsewhere it is skipped.
class NetworkDownAndUp : public RegistrationRecoveryOnServer {
protected:
    void SetUp() override
    {
        if (!std::getenv("ORVANTA_IN_NETWORK_NAMESPACE")) {
            GTEST_SKIP() << "runs in a network namespace of its own";
        }
        RegistrationRecoveryOnServer::SetUp();
    }
    static bool loopback(const char* state)
    {
        return std::system((std::string("ip link set lo ") + state).c_str()) == 0;
    }
};

TEST_F(NetworkDownAndUp, TheLossIsShownAndTheNetworkComingBackRegistersAtOnce)
{
    ASSERT_TRUE(loopback("down"));
    EXPECT_TRUE(statusBecomes(QStringLiteral("Request Timeout"), 15000)) << describe();
    expectWindowKept();
    // Long enough for the retries to be many seconds apart.
    QTest::qWait(12000);
    ASSERT_TRUE(loopback("up"));
    // The change is heard: no waiting for the next retry.
    EXPECT_TRUE(registered(5000)) << describe();
    EXPECT_TRUE(statusBecomes(QStringLiteral("Ready : demo"), 2000)) << describe();
    expectWindowKept();
}

// The login manager on a private bus announces the wake-up.
class ResumeFromSleep : public RegistrationRecoveryOnServer {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(bus_.start()) << bus_.error().toStdString();
        manager_ = bus_.connection(QStringLiteral("login1"));
        ASSERT_TRUE(manager_.registerService(QStringLiteral("org.freedesktop.login1")));
        RegistrationRecoveryOnServer::SetUp();
    }
    // No refresh of its own during the test.
    const char* refresh() const override { return "600"; }
    std::optional<QDBusConnection> systemBus() override
    {
        return bus_.connection(QStringLiteral("dialer"));
    }

    PrivateBus bus_;
    QDBusConnection manager_{QString()};
};

// While the machine slept the registrar restarted and forgot the binding;
// the dialer cannot know, so waking up registers at once.
TEST_F(ResumeFromSleep, WakingUpRegistersAgainAtOnce)
{
    registrar_->stop();
    registrar_->start();
    QTest::qWait(1000);
    ASSERT_EQ(registrar_->output().find("registered demo"), std::string::npos);
    ASSERT_TRUE(announcePrepareForSleep(manager_, false));
    // The wake-up arrives through this thread's event loop.
    EXPECT_TRUE(QTest::qWaitFor(
        [this] { return registrar_->output().find("registered demo") != std::string::npos; }, 3000))
        << describe();
    EXPECT_TRUE(registered(3000)) << describe();
    EXPECT_EQ(harness_.status(), QStringLiteral("Ready : demo"));
    expectWindowKept();
}

}
}
