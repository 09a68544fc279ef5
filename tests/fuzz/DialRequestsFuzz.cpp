// What asks the dialer to dial from outside: a link or command-line address
// (any text) and a request line on the running copy's channel (any bytes).
// A number comes out only when the dial pad could dial it, a refusal always
// says why, a link we would write for a number dials that same number, and a
// request line we would send for a request reads back as that request.
#include "fuzz/FuzzCheck.h"
#include "platform/DialUri.h"
#include "platform/InstanceChannel.h"

#include <QUrl>
#include <cstdint>

namespace {

using namespace orvanta::platform;

void checkLink(const QString& text)
{
    const DialUriResult result = parseDialUri(text);
    FUZZ_CHECK(result.number.has_value() == (result.error == DialUriError::None));
    if (!result.number) {
        return;
    }
    FUZZ_CHECK(isDialableNumber(*result.number));
    const QString link = QStringLiteral("sip:") +
                         QString::fromLatin1(QUrl::toPercentEncoding(*result.number)) +
                         QStringLiteral("@example.org;transport=udp");
    const DialUriResult again = parseDialUri(link);
    FUZZ_CHECK(again.error == DialUriError::None && again.number == result.number);
}

void checkRequestLine(const QByteArray& line)
{
    const std::optional<InstanceRequest> request = decodeInstanceRequest(line);
    if (!request) {
        return;
    }
    if (request->kind == InstanceRequest::Kind::Dial) {
        FUZZ_CHECK(isDialableNumber(request->number));
    }
    const QByteArray sent = encodeInstanceRequest(*request);
    FUZZ_CHECK(sent.size() <= kMaxInstanceRequest && sent.endsWith('\n'));
    FUZZ_CHECK(decodeInstanceRequest(sent.chopped(1)) == request);
}

}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    checkLink(QString::fromUtf8(bytes));
    checkRequestLine(bytes);
    return 0;
}
