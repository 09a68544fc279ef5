/*
 * Builds the account API's form bodies for rate lookup, voucher recharge and fund transfer, posts
 * them with the deployment's timeout and limits, and turns the reply body into a RateAnswer or a
 * RechargeVerdict. The user name, request type, number, voucher and destination are sent as MD5
 * hex digests; only the transfer amount goes through queryValue. A reply shorter than its
 * announced Content-Length, or no reply at all, reaches the parsers as an empty string.
 */
#include "net/AccountApiClient.h"

#include "net/RawHttpRequest.h"
#include "net/ReplyText.h"
#include "net/RequestRunner.h"
#include "net/ServiceHttp.h"

#include <QCryptographicHash>
#include <rapidjson/document.h>

namespace orvanta {

namespace {

const char kFormPrefix[] = "un=";

// For user "a" and type "voucher" the body starts with "un=", then the digest of "a", "&type=",
// then the digest of "voucher".
std::string formStart(const QString& user, const char* type)
{
    return kFormPrefix + digest(user) + "&type=" + digest(QLatin1String(type));
}

std::optional<QString> stringMember(const rapidjson::Value& object, const char* name)
{
    const auto member = object.FindMember(name);
    if (member == object.MemberEnd() || !member->value.IsString()) {
        return std::nullopt;
    }
    // The length is passed along with the pointer, so the whole JSON string is converted even if
    // it contains a null character.
    return QString::fromUtf8(member->value.GetString(),
                             static_cast<qsizetype>(member->value.GetStringLength()));
}

// The text from skip characters after the key word, as long as the
// distance from the key word to the first "}"; empty when either is missing
// or the "}" comes first.
QString textAfter(const QString& body, const QString& keyWord)
{
    const qsizetype at = body.indexOf(keyWord);
    const qsizetype close = body.indexOf(QLatin1Char('}'));
    if (at < 0 || close <= at) {
        return {};
    }
    // The length is measured from the key word, not from its end, so the text usually runs past
    // the "}". For {"success":"done"}, at is 2 and close is 17; mid(9, 15) is clamped to the end
    // and gives ":"done"}, which cleaned turns into done.
    return body.mid(at + keyWord.size(), close - at);
}

// Without the braces and colons around it, and without any colon or
// double quote.
QString cleaned(const QString& text)
{
    return trimmedOf(text, u":{}").remove(QLatin1Char(':')).remove(QLatin1Char('"'));
}

}

std::string digest(const QString& text)
{
    // toHex gives lowercase hex, 32 characters for an MD5 digest.
    return QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5).toHex().toStdString();
}

std::string rateRequestBody(const QString& user, const QString& number)
{
    return formStart(user, "creditmins") + "&pf=" + digest(number);
}

std::string voucherRequestBody(const QString& user, const QString& voucher)
{
    return formStart(user, "voucher") + "&vc=" + digest(voucher);
}

std::string transferRequestBody(const QString& user, const QString& amount,
                                const QString& destination)
{
    return formStart(user, "pin2pin") + "&am=" + queryValue(amount) +
           "&dstun=" + digest(destination);
}

std::string accountApiUrl(const QString& apiUrl)
{
    // The form body is not appended here; it is posted separately.
    return apiUrl.toStdString() + "?";
}

bool replyBodyComplete(const std::string& headerText, const std::string& body)
{
    const QList<QByteArray> lines = QByteArray::fromStdString(headerText).split('\n');
    for (const QByteArray& line : lines) {
        const qsizetype colon = line.indexOf(':');
        // The header name is matched case-insensitively, and the first Content-Length line
        // decides.
        if (colon < 0 || line.left(colon).trimmed().toLower() != "content-length") {
            continue;
        }
        bool isNumber = false;
        const qulonglong announced = line.mid(colon + 1).trimmed().toULongLong(&isNumber);
        // For "Content-Length: 20" with a 12-byte body, the result is false. A value that is not a
        // number, or no such header, counts as complete.
        return !isNumber || body.size() >= announced;
    }
    return true;
}

RateAnswer parseRateAnswer(const std::string& body)
{
    rapidjson::Document document;
    document.Parse(body.c_str(), body.size());
    if (document.HasParseError() || !document.IsObject()) {
        return {};
    }
    const std::optional<QString> rate = stringMember(document, "rate");
    const std::optional<QString> mins = stringMember(document, "mins");
    // Both members must be non-empty JSON strings. A numeric "rate" or "mins", or a reply that is
    // not JSON, yields a default RateAnswer.
    if (!rate || !mins || rate->isEmpty() || mins->isEmpty()) {
        return {};
    }
    const RateOutcome outcome =
        *mins == QLatin1String("0") ? RateOutcome::ZeroMinutes : RateOutcome::Rate;
    return {outcome, *rate, *mins};
}

RechargeVerdict judgeRechargeReply(const QString& body)
{
    const QString success = QStringLiteral("success");
    // "success" counts only after the first character. Otherwise the text after "error" is
    // returned, which is empty when neither key word nor a later "}" is present.
    if (body.indexOf(success) > 0) {
        return {true, cleaned(textAfter(body, success))};
    }
    return {false, cleaned(textAfter(body, QStringLiteral("error")))};
}

void AccountApiClient::lookUpRate(const QString& apiUrl, const QString& user, const QString& number,
                                  QObject* receiver, std::function<void(RateAnswer)> done)
{
    post(accountApiUrl(apiUrl), rateRequestBody(user, number), receiver,
         [done = std::move(done)](const std::string& body) { done(parseRateAnswer(body)); });
}

void AccountApiClient::rechargeByVoucher(const QString& apiUrl, const QString& user,
                                         const QString& voucher, QObject* receiver,
                                         std::function<void(RechargeVerdict)> done)
{
    post(accountApiUrl(apiUrl), voucherRequestBody(user, voucher), receiver,
         [done = std::move(done)](const std::string& body) {
             done(judgeRechargeReply(replyText(body)));
         });
}

void AccountApiClient::transferFunds(const QString& apiUrl, const QString& user,
                                     const QString& amount, const QString& destination,
                                     QObject* receiver, std::function<void(RechargeVerdict)> done)
{
    post(accountApiUrl(apiUrl), transferRequestBody(user, amount, destination), receiver,
         [done = std::move(done)](const std::string& body) {
             done(judgeRechargeReply(replyText(body)));
         });
}

void AccountApiClient::post(const std::string& url, const std::string& body, QObject* receiver,
                            std::function<void(std::string)> done)
{
    runRequest<std::string>(
        receiver, std::chrono::milliseconds(deployment_.requestTimeoutMs),
        [url, body, limits = rawRequestLimits(deployment_)] {
            std::string requestText;
            std::string headerText;
            std::string responseBody;
            PostForm(url, body, true, requestText, headerText, responseBody, limits);
            // The request text and headers are discarded. Only the body matters, and only when it
            // is complete.
            return replyBodyComplete(headerText, responseBody) ? responseBody : std::string();
        },
        [done = std::move(done)](std::optional<std::string> reply) {
            // A request that failed or timed out gives an empty body. parseRateAnswer then returns
            // a default answer, and judgeRechargeReply returns false with empty text.
            done(reply.value_or(std::string()));
        });
}

}
