// Any bytes as a record file the dialer keeps, read and written the way the
// dialer reads and writes that file: decoding never reads past the input or
// allocates what the input only claims, what was decoded survives
// encode -> decode unchanged, and orvanta-records lists what the dialer
// writes completely and lists anything else without failing.
//
// Input: the record file's name, a zero byte, then the file's bytes.
#include "audio/AudioDeviceRecord.h"
#include "contacts/ContactBook.h"
#include "fuzz/FuzzCheck.h"
#include "history/CallLog.h"
#include "recordkinds/AllRecordKinds.h"
#include "records/RecordArchive.h"
#include "records/RecordDump.h"
#include "records/RecordFile.h"
#include "records/SignInRecords.h"
#include "services/SmsLog.h"
#include "settings/CodecFile.h"
#include "settings/SettingsRecords.h"

#include <algorithm>
#include <cstdint>
#include <functional>

namespace {

using namespace orvanta;

// One record file: how the dialer reads it and how it writes what it read.
struct RecordFileCodec {
    QString fileName;
    std::function<QByteArray(const QByteArray& bytes)> readAndWrite;
};

// Records read field by field until the first failure, as loadRecordFile
// reads them.
template <typename Record>
RecordFileCodec plainRecord(const QString& fileName)
{
    return {fileName, [](const QByteArray& bytes) {
                Record record;
                loadRecordBytes(std::optional<QByteArray>(bytes), record);
                return encodeRecord(record);
            }};
}

// The dialer only reads the SMS log; this writes it in the layout it reads.
QByteArray encodeSmsLog(const std::vector<SmsLogEntry>& entries)
{
    RecordWriter writer;
    writer.writeInt(static_cast<std::int32_t>(entries.size()));
    for (const SmsLogEntry& entry : entries) {
        writer.writeString(entry.entryText);
        writer.writeString(entry.detailText);
        writer.writeString(entry.thirdText);
    }
    return writer.bytes();
}

const std::vector<RecordFileCodec>& recordFiles()
{
    static const std::vector<RecordFileCodec> files = {
        plainRecord<SignInRecord>(recordFileNameOf(kSignInRecordKind)),
        plainRecord<SignInRecordWithAccount>(recordFileNameOf(kSignInRecordKind)),
        plainRecord<FailoverRecord>(recordFileNameOf(kFailoverRecordKind)),
        plainRecord<ApplicationRecord>(recordFileNameOf(kApplicationRecordKind)),
        plainRecord<NetworkRecord>(QLatin1String(kNetworkFileName)),
        plainRecord<AudioDeviceRecord>(recordFileNameOf(kAudioDeviceRecordKind)),
        {recordFileNameOf(kCodecRecordKind),
         [](const QByteArray& bytes) { return encodeCodecFile(decodeCodecFile(bytes).lists); }},
        {recordFileNameOf(kContactRecordKind),
         [](const QByteArray& bytes) { return encodeContactFile(decodeContactFile(bytes)); }},
        {recordFileNameOf(kCallLogRecordKind),
         [](const QByteArray& bytes) { return encodeCallLogFile(decodeCallLogFile(bytes)); }},
        {recordFileNameOf(kSmsLogRecordKind),
         [](const QByteArray& bytes) { return encodeSmsLog(readSmsLog(bytes)); }},
    };
    return files;
}

// What orvanta-records knows.
const std::vector<RecordKind>& listedKinds()
{
    static const std::vector<RecordKind> kinds = [] {
        std::vector<RecordKind> all = allRecordKinds();
        // A kind the tool lists but this target does not read is not fuzzed.
        for (const RecordKind& kind : all) {
            FUZZ_CHECK(std::any_of(
                recordFiles().begin(), recordFiles().end(),
                [&](const RecordFileCodec& file) { return file.fileName == kind.fileName; }));
        }
        return all;
    }();
    return kinds;
}

}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray input(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const qsizetype nameEnd = input.indexOf('\0');
    if (nameEnd < 0) {
        return 0;
    }
    const QString fileName = QString::fromLatin1(input.left(nameEnd));
    const QByteArray bytes = input.mid(nameEnd + 1);
    const std::optional<RecordDump> listed = dumpRecordFile(listedKinds(), fileName, bytes);
    for (const RecordFileCodec& file : recordFiles()) {
        if (file.fileName != fileName) {
            continue;
        }
        FUZZ_CHECK(listed.has_value());
        const QByteArray written = file.readAndWrite(bytes);
        FUZZ_CHECK(file.readAndWrite(written) == written);
        const std::optional<RecordDump> listedWritten =
            dumpRecordFile(listedKinds(), fileName, written);
        FUZZ_CHECK(listedWritten.has_value() && listedWritten->complete);
    }
    return 0;
}
