// The web API's retrieve replies from any bytes, cut into friends-list rows
// and call records by string searches: never more rows than asked for, no
// row without its key field, nothing when the reply does not report success;
// and the rows, written back as the server writes its replies, are cut out
// again unchanged.
//
// Input: one byte choosing the most rows to take (0 means the dialer's own
// limits), then the reply as the web GET reads it.
#include "fuzz/FuzzCheck.h"
#include "net/ReplyText.h"
#include "net/WebApiClient.h"

#include <algorithm>
#include <cstdint>
#include <string>

namespace {

using namespace orvanta;

QString tagged(const char* tag, const QString& value)
{
    const QString name = QLatin1String(tag);
    return QLatin1Char('<') + name + QLatin1Char('>') + value + QStringLiteral("</") + name +
           QLatin1Char('>');
}

QString replyOf(const QString& records)
{
    return QStringLiteral("<response><status>true</status>") + records +
           QStringLiteral("</response>\r\n");
}

// Values with a '<' may hold tags; a server writing them would not be
// understood, so they are not written back.
bool hasNoMarkup(std::initializer_list<const QString*> values)
{
    return std::none_of(values.begin(), values.end(),
                        [](const QString* value) { return value->contains(QLatin1Char('<')); });
}

void checkFriends(const QString& reply, std::size_t maxRows)
{
    const auto rows = parseFriendList(reply, maxRows);
    FUZZ_CHECK(rows.has_value() == webApiSucceeded(reply));
    if (!rows) {
        return;
    }
    FUZZ_CHECK(rows->size() <= maxRows);
    std::vector<FriendEntry> written;
    QString records;
    for (const FriendEntry& row : *rows) {
        FUZZ_CHECK(!row.name.isEmpty());
        if (hasNoMarkup(
                {&row.name, &row.nickname, &row.pcphone, &row.fax, &row.seqno, &row.speeddial})) {
            written.push_back(row);
            // speeddial last: a record's text ends at its closing tag.
            records += QStringLiteral("<data>") + tagged("name", row.name) +
                       tagged("nickname", row.nickname) + tagged("pcphone", row.pcphone) +
                       tagged("fax", row.fax) + tagged("seqno", row.seqno) +
                       tagged("speeddial", row.speeddial) + QStringLiteral("</data>");
        }
    }
    FUZZ_CHECK(parseFriendList(replyOf(records), maxRows) == written);
}

void checkCalls(const QString& reply, std::size_t maxRows)
{
    const auto rows = parseCallRecords(reply, maxRows);
    FUZZ_CHECK(rows.has_value() == webApiSucceeded(QString(reply).remove(QStringLiteral("\r\n"))));
    if (!rows) {
        return;
    }
    FUZZ_CHECK(rows->size() <= maxRows);
    std::vector<CallRecord> written;
    QString records;
    for (const CallRecord& row : *rows) {
        FUZZ_CHECK(!row.originaldestinationalias.isEmpty());
        if (hasNoMarkup({&row.originaldestinationalias, &row.starttime, &row.endtime,
                         &row.callduration, &row.callamount})) {
            written.push_back(row);
            records += QStringLiteral("<data>") +
                       tagged("originaldestinationalias", row.originaldestinationalias) +
                       tagged("starttime", row.starttime) + tagged("endtime", row.endtime) +
                       tagged("callduration", row.callduration) +
                       tagged("callamount", row.callamount) + QStringLiteral("</data>");
        }
    }
    FUZZ_CHECK(parseCallRecords(replyOf(records), maxRows) == written);
}

}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0) {
        return 0;
    }
    const std::size_t maxRows = data[0];
    // The web GET reads no more than this.
    const std::string body(reinterpret_cast<const char*>(data) + 1,
                           std::min(size - 1, kMaxWebReplyBytes));
    const QString reply = replyText(body);
    checkFriends(reply, maxRows == 0 ? kFriendTableRows : maxRows);
    checkCalls(reply, maxRows == 0 ? kCallRecordRows : maxRows);
    return 0;
}
