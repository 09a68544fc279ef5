/*
 * Provides scripted versions of the web, account and SMS clients. Each overrides the protected
 * transport hook to queue the request in a PendingRequests instead of sending it. The test then
 * answers queued requests oldest first, and the client's callback runs inside that answer call.
 * ScriptedSession supplies a settable SIP user, alice by default, and a map of provisioning
 * values. CountingBalance only counts balance refresh requests.
 */
#pragma once

#include "net/AccountApiClient.h"
#include "net/SmsGateway.h"
#include "net/WebApiClient.h"
#include "services/ServicePorts.h"

#include <QUrl>
#include <QUrlQuery>
#include <deque>
#include <functional>
#include <map>

namespace orvanta::test {

// Requests the models made, answered when the test says so.
template <typename Reply>
class PendingRequests {
public:
    struct Request {
        std::string url;
        std::string body;
        std::function<void(Reply)> done;
    };

    void add(std::string url, std::string body, std::function<void(Reply)> done)
    {
        // sent joins the URL and the body with a space, leaving the body out when empty. Answering
        // never removes anything from sent, so it keeps the full history while pending_ holds only
        // the requests still unanswered.
        sent.push_back(url + (body.empty() ? "" : " " + body));
        pending_.push_back({std::move(url), std::move(body), std::move(done)});
    }

    bool waiting() const { return !pending_.empty(); }
    // The queue must not be empty here; check waiting() first. The same holds for take() and
    // answer().
    const Request& next() const { return pending_.front(); }

    // Answers the oldest request still waiting.
    void answer(const Reply& reply) { take().done(reply); }

    // The oldest request still waiting, to be answered later by the test.
    Request take()
    {
        Request request = std::move(pending_.front());
        pending_.pop_front();
        return request;
    }

    std::vector<std::string> sent;  // every URL (and body) in order

private:
    std::deque<Request> pending_;
};

inline DeploymentSettings scriptedDeployment()
{
    DeploymentSettings deployment;
    // Only the web API URL is set; the other settings keep their defaults, and the scripted
    // clients never use the address to connect.
    deployment.webApiUrl = QStringLiteral("http://webapi.test");
    return deployment;
}

class ScriptedWebApi : public WebApiClient {
public:
    ScriptedWebApi() : WebApiClient(scriptedDeployment()) {}
    PendingRequests<WebReply> requests;

protected:
    // The context object is ignored; the request is only queued.
    void fetch(const std::string& url, QObject*, std::function<void(WebReply)> done) override
    {
        requests.add(url, {}, std::move(done));
    }
};

class ScriptedAccountApi : public AccountApiClient {
public:
    ScriptedAccountApi() : AccountApiClient(scriptedDeployment()) {}
    PendingRequests<std::string> requests;

protected:
    void post(const std::string& url, const std::string& body, QObject*,
              std::function<void(std::string)> done) override
    {
        requests.add(url, body, std::move(done));
    }
};

class ScriptedSmsGateway : public SmsGateway {
public:
    ScriptedSmsGateway() : SmsGateway(scriptedDeployment()) {}
    PendingRequests<WebReply> requests;

protected:
    void fetch(const std::string& url, QObject*, std::function<void(WebReply)> done) override
    {
        requests.add(url, {}, std::move(done));
    }
};

struct ScriptedSession : ServiceSession {
    QString sipUser() const override { return user; }
    QString provisioningValue(const QString& key) const override
    {
        const auto it = values.find(key);
        // An unknown key gives an empty QString.
        return it == values.end() ? QString() : it->second;
    }

    QString user = QStringLiteral("alice");
    std::map<QString, QString> values;
};

struct CountingBalance : BalanceRefresher {
    void refreshBalance() override { ++refreshes; }
    int refreshes = 0;
};

// A query value of a URL the models sent, decoded.
inline QString queryItem(const std::string& url, const QString& name)
{
    // FullyDecoded undoes the percent-encoding, so tests compare the value as it was built.
    return QUrlQuery(QUrl(QString::fromStdString(url))).queryItemValue(name, QUrl::FullyDecoded);
}

}
