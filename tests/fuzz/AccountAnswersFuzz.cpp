// The account API's and the SMS gateway's answers from any bytes: the rate
// lookup's JSON, the voucher and transfer replies judged by their words, the
// gateway's JSON "response", and the check that a reply's body is as long as
// its header announced (the bytes split as the raw request splits them).
#include "fuzz/FuzzCheck.h"
#include "net/AccountApiClient.h"
#include "net/RawHttpRequest.h"
#include "net/ReplyText.h"
#include "net/SmsGateway.h"

#include <cstdint>
#include <string>

namespace {

using namespace orvanta;

void checkRate(const std::string& body)
{
    const RateAnswer answer = parseRateAnswer(body);
    if (answer.outcome == RateOutcome::InvalidRequest) {
        FUZZ_CHECK(answer.rate.isEmpty() && answer.mins.isEmpty());
        return;
    }
    FUZZ_CHECK(!answer.rate.isEmpty() && !answer.mins.isEmpty());
    FUZZ_CHECK((answer.outcome == RateOutcome::ZeroMinutes) == (answer.mins == QLatin1String("0")));
}

void checkRecharge(const QString& reply)
{
    const RechargeVerdict verdict = judgeRechargeReply(reply);
    FUZZ_CHECK(!verdict.text.contains(QLatin1Char(':')) &&
               !verdict.text.contains(QLatin1Char('"')));
    FUZZ_CHECK(verdict.text.size() <= reply.size());
    FUZZ_CHECK(!verdict.succeeded || reply.contains(QLatin1String("success")));
}

}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);

    RawReplySplitter reply(RawRequestLimits().maxHeaderBytes, RawRequestLimits().maxBodyBytes);
    reply.take(bytes);
    replyBodyComplete(reply.header(), reply.body());

    const QString text = replyText(bytes);
    checkRate(bytes);
    checkRecharge(text);
    parseSmsResponse(text);
    return 0;
}
