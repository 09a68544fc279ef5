/*
 * These tests check that four service calls — rate lookup, voucher recharge, web API retrieve and
 * SMS send — give up on a slowly dripped reply at the deployment's request time limit. Each case
 * wraps one client call behind the shared Start signature and checks its client's own failure
 * value in the callback. The loop runs every case against a fresh dripping server and waits for
 * the answer. It then bounds the elapsed time on both sides and requires the shared service
 * request pool to go idle, which proves that the worker stopped as well as the caller.
 */
#include "net/AccountApiClient.h"
#include "net/RequestRunner.h"
#include "net/SmsGateway.h"
#include "net/WebApiClient.h"
#include "support/DrippingServer.h"
#include "support/EventWait.h"

#include <gtest/gtest.h>

namespace {

using namespace orvanta;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// The limit is 1000 ms. The checks accept an answer from 950 ms on, and require everything to have
// finished before 3500 ms.
constexpr auto kTimeLimit = 1000ms;

// Sends one request to url; done() holds once the client has answered.
using Start = std::function<void(const DeploymentSettings&, const std::string& url,
                                 QObject* receiver, std::function<void()> done)>;

struct DeadlineCase {
    const char* name;
    Start start;
};

// A server that sends each byte of its reply in time but would need half a
// minute for the whole of it: the caller hears at the deployment's time
// limit, and the exchange stops there too, so it does not hold one of the
// request threads long after its caller gave up.
TEST(ServiceDeadline, ADrippedReplyEndsAtTheDeploymentsTimeLimit)
{
    // The failure each client reports on a timed-out request differs: InvalidRequest for a rate, a
    // recharge that did not succeed, and Exception for the web API and SMS.
    const DeadlineCase cases[] = {
        {"rate lookup",
         [](const DeploymentSettings& deployment, const std::string& url, QObject* receiver,
            std::function<void()> done) {
             AccountApiClient(deployment)
                 .lookUpRate(QString::fromStdString(url), "alice", "442071234567", receiver,
                             [done](const RateAnswer& answer) {
                                 EXPECT_EQ(answer.outcome, RateOutcome::InvalidRequest);
                                 done();
                             });
         }},
        {"voucher recharge",
         [](const DeploymentSettings& deployment, const std::string& url, QObject* receiver,
            std::function<void()> done) {
             AccountApiClient(deployment)
                 .rechargeByVoucher(QString::fromStdString(url), "alice", "V100", receiver,
                                    [done](const RechargeVerdict& verdict) {
                                        EXPECT_FALSE(verdict.succeeded);
                                        done();
                                    });
         }},
        {"web API retrieve",
         [](DeploymentSettings deployment, const std::string& url, QObject* receiver,
            std::function<void()> done) {
             deployment.webApiUrl = QString::fromStdString(url);
             WebApiClient(deployment)
                 .retrieve(WebApiAction::RetrieveFriendList, "alice", receiver,
                           [done](const WebReply& reply) {
                               EXPECT_EQ(reply.failure, OpenUrlFailure::Exception);
                               done();
                           });
         }},
        {"SMS gateway",
         [](const DeploymentSettings& deployment, const std::string& url, QObject* receiver,
            std::function<void()> done) {
             SmsGateway(deployment)
                 .send(QString::fromStdString(url) + "?to=d1n2u3m", "alice", "5551234", "hi",
                       receiver, [done](const SmsReply& reply) {
                           EXPECT_EQ(reply.failure, OpenUrlFailure::Exception);
                           done();
                       });
         }},
    };
    // Content-Length promises 300 body bytes, so the client keeps reading until all 340 bytes of
    // the reply have come, unless its time limit ends the read first.
    const std::string reply =
        "HTTP/1.0 200 OK\r\nContent-Length: 300\r\n\r\n" + std::string(300, 'x');
    DeploymentSettings deployment;
    deployment.requestTimeoutMs = static_cast<int>(kTimeLimit.count());
    for (const DeadlineCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new server for each case keeps one case's unfinished connection from feeding the next
        // case.
        test::DrippingServer server(reply, 20, 100ms);
        QObject receiver;
        bool answered = false;
        const auto started = Clock::now();
        c.start(deployment, server.url("/api"), &receiver, [&answered] { answered = true; });
        // Waits for the callback. The receiver lives for the whole iteration, so the answer can
        // still be delivered to it.
        ASSERT_TRUE(test::eventually([&] { return answered; }));
        EXPECT_GE(Clock::now() - started, kTimeLimit - 50ms);
        // The pool must go idle within 1500 ms of the answer; a request thread still reading the
        // drip would keep it busy.
        EXPECT_TRUE(serviceRequestPool()->waitForDone(1500))
            << "the exchange went on after its time limit";
        EXPECT_LT(Clock::now() - started, kTimeLimit + 2500ms);
    }
}

}
