#pragma once

// The real dialer executable with the real engine, signed in by a saved
// record through the service stand-in and Kamailio; a baresip phone
// registered at Kamailio is the other side. One registrar, service and
// phone serve a suite; each test has its own data folder.
#include "orvanta/Version.h"
#include "peers/SipPeers.h"
#include "support/PrivatePulseAudio.h"
#include "support/RecordFixtures.h"
#include "support/ServiceProcess.h"
#include "support/TestEnvironment.h"

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <gtest/gtest.h>
#include <thread>

namespace orvanta::test {

class RealDialerFixture : public testing::Test {
public:
    static constexpr const char* kPhone = "5551234";

    static void SetUpTestSuite()
    {
        try {
            registrar = new Kamailio({{"demo", "demosip5521"}, {kPhone, "phonepw5551234"}});
            Baresip::Options options;
            options.user = kPhone;
            options.password = "phonepw5551234";
            options.registrar = registrar->hostPort();
            options.codec = Baresip::Options::Codec::Opus;
            phone = new Baresip(options);
            service = new ServiceProcess();
            folder = new TempDir();
            if (!service->start(sourceDir() / "tools/service/demo-scenario.json",
                                {"--registrar", registrar->hostPort(), "--write-deployment",
                                 (*folder / "deployment.ini").string()})) {
                throw std::runtime_error(service->error());
            }
        } catch (const std::exception& error) {
            TearDownTestSuite();
            FAIL() << error.what();
        }
    }
    static void TearDownTestSuite()
    {
        delete service;
        delete phone;
        delete registrar;
        delete folder;
        service = nullptr;
        phone = nullptr;
        registrar = nullptr;
        folder = nullptr;
    }

protected:
    void SetUp() override
    {
        if (!service) {
            GTEST_FAIL() << "peers did not start";
        }
        phone->clearEvents();
        // The saved demo account signs in without the dialog.
        writeDataFile("account_Orvanta.bin",
                      signInBytes(1, QStringLiteral("demo"), QStringLiteral("demo1234")));
    }
    void TearDown() override
    {
        if (dialer_.state() != QProcess::NotRunning) {
            dialer_.terminate();
            if (!dialer_.waitForFinished(5000)) {
                dialer_.kill();
                dialer_.waitForFinished(5000);
            }
        }
    }

    void writeDataFile(const char* name, const QByteArray& bytes)
    {
        std::filesystem::create_directories(temp_ / "data");
        QFile file(QString::fromStdString((temp_ / "data" / name).string()));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }

    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("ORVANTA_DATA_DIR", QString::fromStdString((temp_ / "data").string()));
        env.insert("XDG_RUNTIME_DIR", QString::fromStdString(temp_.path().string()));
        env.insert("ORVANTA_DEPLOYMENT",
                   QString::fromStdString((*folder / "deployment.ini").string()));
        env.insert("ORVANTA_ENGINE_NULL_AUDIO", "1");
        // A sound card and a microphone, so no notice waits for a click.
        env.insert("PULSE_SERVER", QString::fromStdString(pulse_.address()));
        env.insert("ORVANTA_ENGINE_BIND_ADDRESS", "127.0.0.1");
        return env;
    }
    QString program() const { return QString::fromStdString((binDir() / "orvanta").string()); }

    void startDialer()
    {
        using namespace std::chrono_literals;
        dialer_.setProcessEnvironment(environment());
        dialer_.setProcessChannelMode(QProcess::MergedChannels);
        dialer_.start(program(), {});
        ASSERT_TRUE(dialer_.waitForStarted(5000));
        // It holds the guard once its channel is open; from then on a start
        // is a second start. Registration comes later.
        const auto socket = temp_ / "orvanta" / (std::string(ORVANTA_PRODUCT_VERSION) + ".socket");
        for (int i = 0; i < 100 && !std::filesystem::exists(socket); ++i) {
            std::this_thread::sleep_for(50ms);
        }
        ASSERT_TRUE(std::filesystem::exists(socket)) << describe();
    }

    // How often Kamailio's log holds text so far.
    static std::size_t notes(const std::string& text)
    {
        const std::string log = registrar->output();
        std::size_t count = 0;
        for (auto at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) {
            ++count;
        }
        return count;
    }
    // Waits until the log holds text more often than before.
    static bool waitForMoreNotes(const std::string& text, std::size_t before)
    {
        using namespace std::chrono_literals;
        for (int i = 0; i < 100 && notes(text) == before; ++i) {
            std::this_thread::sleep_for(100ms);
        }
        return notes(text) > before;
    }

    // Starts the dialer and waits until Kamailio notes its registration.
    void startRegisteredDialer()
    {
        const std::size_t before = notes("registered demo");
        ASSERT_NO_FATAL_FAILURE(startDialer());
        ASSERT_TRUE(waitForMoreNotes("registered demo", before)) << describe();
    }

    std::string describe()
    {
        return "\ndialer:\n" + dialer_.readAll().toStdString() + "\nregistrar:\n" +
               registrar->output() + "\nphone:\n" + phone->output();
    }

    inline static Kamailio* registrar = nullptr;
    inline static Baresip* phone = nullptr;
    inline static ServiceProcess* service = nullptr;
    inline static TempDir* folder = nullptr;

    TempDir temp_;
    PrivatePulseAudio pulse_;
    QProcess dialer_;
};

}
