// The real dialer keeps what happened in its files when it is killed: a call
// offered to it and cancelled by the caller is in the call log file as a
// missed call named after the contact saved for the caller's number.
#include "RealDialerFixture.h"
#include "contacts/ContactBook.h"
#include "history/CallLog.h"

#include <csignal>

namespace orvanta::test {
namespace {

using namespace std::chrono_literals;

class KilledDialer : public RealDialerFixture {
protected:
    // The missed calls of the call log file as it is now; empty while the
    // file is missing.
    std::deque<CallLogEntry> missedInFile() const
    {
        QFile file(QString::fromStdString((temp_ / "data" / "CallLog_Orvanta.bin").string()));
        if (!file.open(QIODevice::ReadOnly)) {
            return {};
        }
        return decodeCallLogFile(file.readAll())[static_cast<std::size_t>(CallKind::Missed)];
    }
};

TEST_F(KilledDialer, ACancelledOfferIsInTheCallLogFileNamedAfterItsContact)
{
    ContactBook book;
    Contact caller;
    caller.name = QStringLiteral("Phone Owner");
    caller.phone = QString::fromLatin1(kPhone);
    ASSERT_TRUE(book.add(caller));
    ASSERT_NO_FATAL_FAILURE(writeDataFile("contact_Orvanta.bin", encodeContactFile(book)));

    ASSERT_NO_FATAL_FAILURE(startRegisteredDialer());
    ASSERT_TRUE(phone->command("dial", registrar->uri("demo")).ok) << describe();
    ASSERT_TRUE(phone->waitForEvent("CALL_RINGING", 10s)) << describe();
    ASSERT_TRUE(phone->command("hangup").ok) << describe();
    ASSERT_TRUE(phone->waitForEvent("CALL_CLOSED", 10s)) << describe();

    // Filed while the dialer runs on: nothing waits for it to quit.
    for (int i = 0; i < 100 && missedInFile().empty(); ++i) {
        std::this_thread::sleep_for(100ms);
    }
    ASSERT_EQ(dialer_.state(), QProcess::Running) << describe();
    ::kill(static_cast<pid_t>(dialer_.processId()), SIGKILL);
    ASSERT_TRUE(dialer_.waitForFinished(5000));
    EXPECT_EQ(dialer_.exitStatus(), QProcess::CrashExit);

    const std::deque<CallLogEntry> missed = missedInFile();
    ASSERT_EQ(missed.size(), 1u) << describe();
    EXPECT_EQ(missed[0].number, QString::fromLatin1(kPhone));
    EXPECT_EQ(missed[0].name, QStringLiteral("Phone Owner"));
    EXPECT_TRUE(missed[0].duration.isEmpty());
    EXPECT_FALSE(missed[0].time.isEmpty());
}

}
}
