// orvanta-records: prints the decoded content of a record file as JSON.
#include "platform/AtomicFile.h"
#include "recordkinds/AllRecordKinds.h"
#include "records/RecordDump.h"
#include "records/RecordFile.h"
#include "records/SignInRecords.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <cstdio>

namespace {

// Exit statuses of main. usage() prints their meanings as 0, 1 and 2, so its text must change with
// them.
constexpr int kDecodedCompletely = 0;
constexpr int kStoppedEarly = 1;
constexpr int kUsageError = 2;

int usage()
{
    std::fprintf(
        stderr,
        "usage: orvanta-records show FILE\n"
        "       orvanta-records write-signin FILE USER PASSWORD\n"
        "show prints the decoded record file as JSON; the kind comes from the file name:\n");
    // Lists each known kind's file name, since show picks the decoder from the file's base name
    // alone.
    for (const orvanta::RecordKind& kind : orvanta::allRecordKinds()) {
        std::fprintf(stderr, "  %s\n", qPrintable(kind.fileName));
    }
    std::fprintf(stderr,
                 "Exit status: 0 decoded completely, 1 decoding stopped early, 2 usage.\n"
                 "write-signin writes a sign-in record that signs USER in automatically.\n");
    // Returns the status so that main can end with "return usage();" on any bad command line.
    return kUsageError;
}

// A sign-in record with "Save Password" ticked, for demos and support.
int writeSignIn(const char* path, const char* user, const char* password)
{
    const orvanta::SignInRecord record{1, QString(), QString::fromLocal8Bit(user),
                                       QString::fromLocal8Bit(password)};
    const QByteArray bytes = orvanta::encodeRecord(record);
    // The encoded record is written in one atomic write; if that fails, the tool reports it and
    // exits with 1.
    if (!orvanta::platform::writeFileAtomically(
            path, std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())))) {
        std::fprintf(stderr, "orvanta-records: cannot write %s\n", path);
        return 1;
    }
    return 0;
}

}

int main(int argc, char** argv)
{
    // Checked before show: exactly four arguments after the program name, the first being
    // write-signin, select it; anything else falls through to the show check.
    if (argc == 5 && QByteArray(argv[1]) == "write-signin") {
        return writeSignIn(argv[2], argv[3], argv[4]);
    }
    if (argc != 3 || QByteArray(argv[1]) != "show") {
        return usage();
    }
    const QString path = QString::fromLocal8Bit(argv[2]);
    const QString fileName = QFileInfo(path).fileName();
    QFile file(path);
    // A file that cannot be opened counts as a usage error (2), but the usage text is not printed.
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "orvanta-records: cannot open %s: %s\n", qPrintable(path),
                     qPrintable(file.errorString()));
        return kUsageError;
    }
    // Reads at most kMaxRecordFileBytes, so a longer file is decoded from its first bytes only.
    const std::optional<orvanta::RecordDump> dump = orvanta::dumpRecordFile(
        orvanta::allRecordKinds(), fileName, file.read(orvanta::kMaxRecordFileBytes));
    // No value means the file name matched no record kind, so the usage text with the list of
    // names follows.
    if (!dump) {
        std::fprintf(stderr, "orvanta-records: unknown record file name %s\n",
                     qPrintable(fileName));
        return usage();
    }
    std::fputs(QJsonDocument(dump->json).toJson(QJsonDocument::Indented).constData(), stdout);
    // The JSON is printed even when decoding stopped early; only the exit status (1) tells the
    // caller.
    return dump->complete ? kDecodedCompletely : kStoppedEarly;
}
