// The account-service windows against the service stand-in, with its faults.
#include "ListRows.h"
#include "ScriptedServices.h"
#include "controls/MessageBox.h"
#include "services/CAddToFriend.h"
#include "services/CCallInformation.h"
#include "services/CFriendList.h"
#include "services/CRates.h"
#include "services/CRecharge.h"
#include "services/CSMSWindow.h"
#include "support/DataFolderFixture.h"
#include "support/ServiceProcess.h"

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <map>

namespace {

using namespace orvanta;
using namespace orvanta::test;

// The test gives this value to the clients as requestTimeoutMs. Each fault check then allows
// kTimeLimitMs plus kSlackMs, which is 3000 ms.
constexpr int kTimeLimitMs = 1500;
// How much later than the time limit a failure may be reported on a busy
// machine.
constexpr int kSlackMs = 1500;

const char kScenario[] = R"({
  "accounts": [
    {"user": "alice", "password": "pw1", "sipPassword": "s1", "balance": "3.00", "currency": "EUR"},
    {"user": "bob", "password": "pw2", "sipPassword": "s2", "balance": "0.01", "currency": "EUR"}
  ],
  "rates": {"default": "0.10", "numbers": {"442071234567": "0.02"}},
  "smsPrice": "0.05",
  "vouchers": [{"code": "V100", "amount": "2.50"}, {"code": "V1", "amount": "1.00"},
               {"code": "V2", "amount": "1.00"}, {"code": "V3", "amount": "1.00"},
               {"code": "V4", "amount": "1.00"}],
  "friends": {"alice": [{"name": "Carol", "nickname": "C", "pcphone": "300", "fax": "",
                         "speeddial": "3"}]},
  "lastCalls": {"alice": [{"originaldestinationalias": "4420", "starttime": "2026-01-02 10:00:00",
                           "endtime": "2026-01-02 10:01:00", "callduration": "60",
                           "callamount": "0.03"}]}
})";

// The faults every window is tried with, as scenario fragments.
struct Fault {
    const char* name;
    const char* json;     // the endpoint's fault member
    bool transportFails;  // the request itself fails, as opposed to a bad reply
};
// A 4000 ms delay is past the 1500 ms limit, so the client gives up and counts it as a transport
// failure. Garbage and HTTP 500 do arrive as replies, so they are not counted as transport
// failures.
const Fault kFaults[] = {
    {"delay beyond the time limit", R"({"delayMs": 4000})", true},
    {"garbage", R"({"reply": "garbage"})", false},
    {"HTTP 500", R"({"reply": "http500"})", false},
    {"closed mid-reply", R"({"reply": "closeMidReply"})", true},
};

// Measures the longest time the GUI thread went without running a timer.
class ResponsivenessProbe {
public:
    // The timer fires every 20 ms, and each firing records the time since the previous one. If the
    // GUI thread blocks, the worst gap grows past the 500 ms the tests allow.
    ResponsivenessProbe()
    {
        timer_.setInterval(20);
        QObject::connect(&timer_, &QTimer::timeout,
                         [this] { worstGap_ = std::max(worstGap_, clock_.restart()); });
        clock_.start();
        timer_.start();
    }
    qint64 worstGapMs() const { return worstGap_; }

private:
    QTimer timer_;
    QElapsedTimer clock_;
    qint64 worstGap_ = 0;
};

class AgainstService : public DataFolderFixture {
protected:
    // The scenario is written into the fixture's temporary folder. The clients are pointed at the
    // service's webapi and portal URLs with the time limit, and the session gets the service's
    // api_url, sms_url and sms provisioning values.
    void SetUp() override
    {
        DataFolderFixture::SetUp();
        std::ofstream(temp_ / "scenario.json") << kScenario;
        ASSERT_TRUE(service.start(temp_ / "scenario.json")) << service.error();
        deployment.webApiUrl = QString::fromStdString(service.url("webapi"));
        deployment.portalUrl = QString::fromStdString(service.url("portal"));
        deployment.requestTimeoutMs = kTimeLimitMs;
        const QJsonObject provisioning = state().value("provisioning").toObject();
        for (const char* key : {"api_url", "sms_url", "sms"}) {
            session.values[key] = provisioning.value(key).toString();
        }
        // Every message box is recorded and answered true, so delete confirmations go ahead.
        setMessageBoxHandler([this](const MessageBoxRequest& request) {
            messages.push_back(request.text);
            return true;
        });
    }
    void TearDown() override
    {
        // The handler captures this fixture, so it is removed before the fixture goes away.
        setMessageBoxHandler({});
        service.stop();
    }

    QJsonObject state() const
    {
        return QJsonDocument::fromJson(QByteArray::fromStdString(service.state())).object();
    }

    QString balanceOf(const QString& user) const
    {
        for (const QJsonValue account : state().value("accounts").toArray()) {
            if (account["user"].toString() == user) {
                return account["balance"].toString();
            }
        }
        // An unknown user gives this marker, which makes the balance comparisons fail visibly.
        return "<none>";
    }

    void setFault(const std::string& endpoint, const std::string& fault)
    {
        // control answers an empty string on success. The fault JSON is placed under faults and
        // the endpoint name, and passing {} removes it again.
        ASSERT_EQ(service.control(R"({"faults": {")" + endpoint + R"(": )" + fault + "}}"), "");
    }

    // Waits until done() holds or the time runs out; false when it ran out.
    static bool waitFor(const std::function<bool()>& done, int timeoutMs = 5000)
    {
        return QTest::qWaitFor(done, timeoutMs);
    }

    ServiceProcess service;
    DeploymentSettings deployment;
    ScriptedSession session;
    CountingBalance balance;
    std::vector<QString> messages;
};

struct FriendFields {
    QString name, nickname, pcphone, fax, speeddial;
};

// Sets all five boxes and then presses OK, so the dialog checks and submits them in one step.
void fillForm(CAddToFriend& form, const FriendFields& f)
{
    form.nameEdit()->setText(f.name);
    form.nicknameEdit()->setText(f.nickname);
    form.pcPhoneEdit()->setText(f.pcphone);
    form.faxEdit()->setText(f.fax);
    form.speedDialEdit()->setText(f.speeddial);
    QTest::mouseClick(form.okButton(), Qt::LeftButton);
}

TEST_F(AgainstService, FriendsKeepTheirMarkupThroughAddEditAndDelete)
{
    WebApiClient web(deployment);
    FriendList friends(web, session);
    CFriendList window(friends);
    window.show();
    // Showing the window starts the first fetch; the wait ends once the scenario's single friend
    // is listed.
    ASSERT_TRUE(waitFor([&] { return window.list()->topLevelItemCount() == 1; }));
    EXPECT_EQ(rowTexts(window.list()), std::vector<QString>{"Carol|C|300||3"});

    QTest::mouseClick(window.addButton(), Qt::LeftButton);
    // The form is a child of the window. The QPointer turns null when the dialog is deleted after
    // acceptance, which the wait checks.
    QPointer<CAddToFriend> form = window.findChild<CAddToFriend*>();
    ASSERT_TRUE(form);
    fillForm(*form, {"A&B <C>", "x+y z", "12", "", "8"});
    ASSERT_TRUE(waitFor(
        [&] { return !form && window.list()->topLevelItemCount() == 2 && !friends.busy(); }));
    // The service decoded the add request's name back to the exact typed markup.
    EXPECT_EQ(service.waitForRequests(1, "webapi.addFriendList").at(0).extra.at("name"), "A&B <C>");
    EXPECT_EQ(rowTexts(window.list())[1], "A&B <C>|x+y z|12||8");

    window.list()->setCurrentItem(window.list()->topLevelItem(1));
    QTest::mouseClick(window.editButton(), Qt::LeftButton);
    form = window.findChild<CAddToFriend*>();
    ASSERT_TRUE(form);
    // The speed dial is left blank because the row's own 8 would be refused as used.
    fillForm(*form, {"A&B <C>", "\"q\" 'r'", "12", "77", ""});
    ASSERT_TRUE(waitFor([&] { return !form && !friends.busy(); }));
    EXPECT_EQ(rowTexts(window.list())[1], "A&B <C>|\"q\" 'r'|12|77|");

    window.list()->setCurrentItem(window.list()->topLevelItem(1));
    QTest::mouseClick(window.deleteButton(), Qt::LeftButton);
    ASSERT_TRUE(
        waitFor([&] { return window.list()->topLevelItemCount() == 1 && !friends.busy(); }));
    // The confirmation quotes the name without escaping. The handler answered it true, so the
    // delete went ahead.
    EXPECT_EQ(messages,
              std::vector<QString>{"Do you really want to delete 'A&B <C>' from Friend list ?"});
    EXPECT_EQ(rowTexts(window.list()), std::vector<QString>{"Carol|C|300||3"});
}

// ADD and EDIT with each fault: the dialog says so within the time limit,
// stays open and the window stays responsive.
TEST_F(AgainstService, AddAndEditReportEachFaultInTimeAndStayOpen)
{
    WebApiClient web(deployment);
    FriendList friends(web, session);
    CFriendList window(friends);
    window.show();
    ASSERT_TRUE(waitFor([&] { return window.list()->topLevelItemCount() == 1; }));
    const struct {
        const char* endpoint;
        QPushButton* button;
        bool selectsCarol;
    } forms[] = {
        {"webapi.addFriendList", window.addButton(), false},
        {"webapi.updateFriendList", window.editButton(), true},
    };
    // round gives every attempt its own name, Friend1, Friend2 and so on.
    int round = 0;
    for (const auto& form : forms) {
        for (const Fault& fault : kFaults) {
            SCOPED_TRACE(std::string(form.endpoint) + ": " + fault.name);
            setFault(form.endpoint, fault.json);
            messages.clear();
            if (form.selectsCarol) {
                window.list()->setCurrentItem(window.list()->topLevelItem(0));
            }
            QTest::mouseClick(form.button, Qt::LeftButton);
            CAddToFriend* dialog = window.findChild<CAddToFriend*>();
            ASSERT_TRUE(dialog);
            ResponsivenessProbe probe;
            QElapsedTimer clock;
            clock.start();
            fillForm(*dialog, {"Friend" + QString::number(++round), "", "12", "", ""});
            // OK turns off as soon as the request starts and turns on again once it ends; the time
            // to that point is what is measured.
            EXPECT_FALSE(dialog->okButton()->isEnabled());
            ASSERT_TRUE(waitFor([&] { return dialog->okButton()->isEnabled(); }));
            EXPECT_LE(clock.elapsed(), kTimeLimitMs + kSlackMs);
            EXPECT_LT(probe.worstGapMs(), 500);
            std::vector<QString> expected;
            // Only transport failures add the OpenURL message, and it comes before the server
            // message.
            if (fault.transportFails) {
                expected.push_back("Received Exception from OpenURL()");
            }
            expected.push_back("Server is not responding, please try after some time");
            EXPECT_EQ(messages, expected);
            EXPECT_TRUE(dialog->isVisible());
            dialog->reject();
            // Lets pending events run after the dialog is rejected, before the rows are checked.
            QTest::qWait(0);
            EXPECT_EQ(rowTexts(window.list()), std::vector<QString>{"Carol|C|300||3"});
        }
    }
}

TEST_F(AgainstService, DeleteReportsEachFaultInTimeAndKeepsTheRow)
{
    WebApiClient web(deployment);
    FriendList friends(web, session);
    CFriendList window(friends);
    window.show();
    ASSERT_TRUE(waitFor([&] { return window.list()->topLevelItemCount() == 1; }));
    for (const Fault& fault : kFaults) {
        SCOPED_TRACE(fault.name);
        setFault("webapi.deleteFriendList", fault.json);
        messages.clear();
        window.list()->setCurrentItem(window.list()->topLevelItem(0));
        ResponsivenessProbe probe;
        QElapsedTimer clock;
        clock.start();
        QTest::mouseClick(window.deleteButton(), Qt::LeftButton);
        EXPECT_FALSE(window.deleteButton()->isEnabled());
        ASSERT_TRUE(waitFor([&] { return window.deleteButton()->isEnabled(); }));
        EXPECT_LE(clock.elapsed(), kTimeLimitMs + kSlackMs);
        EXPECT_LT(probe.worstGapMs(), 500);
        // The confirmation always comes first. For delete the server message reads "Server not
        // responding", unlike the add and edit wording.
        std::vector<QString> expected{"Do you really want to delete 'Carol' from Friend list ?"};
        if (fault.transportFails) {
            expected.push_back("Received Exception from OpenURL()");
        }
        expected.push_back("Server not responding, please try after some time");
        EXPECT_EQ(messages, expected);
        EXPECT_EQ(rowTexts(window.list()), std::vector<QString>{"Carol|C|300||3"});
    }
}

// Each opening fetches the list again; a fetch that fails in any way keeps
// the rows shown.
TEST_F(AgainstService, RefetchingTheFriendListReportsEachFaultInTimeAndKeepsTheRows)
{
    WebApiClient web(deployment);
    FriendList friends(web, session);
    CFriendList window(friends);
    window.show();
    ASSERT_TRUE(waitFor([&] { return window.list()->topLevelItemCount() == 1; }));
    for (const Fault& fault : kFaults) {
        SCOPED_TRACE(fault.name);
        setFault("webapi.retrieveFriendList", fault.json);
        messages.clear();
        // Hiding and showing the window starts a new fetch, and the Add button stays off until
        // that fetch ends.
        window.hide();
        ResponsivenessProbe probe;
        QElapsedTimer clock;
        clock.start();
        window.show();
        EXPECT_FALSE(window.addButton()->isEnabled());
        ASSERT_TRUE(waitFor([&] { return window.addButton()->isEnabled(); }));
        EXPECT_LE(clock.elapsed(), kTimeLimitMs + kSlackMs);
        EXPECT_LT(probe.worstGapMs(), 500);
        // Bad replies show no message at all; only transport failures do.
        EXPECT_EQ(messages, fault.transportFails
                                ? std::vector<QString>{"Received Exception from OpenURL()"}
                                : std::vector<QString>{});
        EXPECT_EQ(rowTexts(window.list()), std::vector<QString>{"Carol|C|300||3"});
    }
}

TEST_F(AgainstService, OpeningTheFriendListPastTheTimeLimitSaysSoAndKeepsTheList)
{
    // The fault is set before the window exists, so the very first fetch runs past the limit and
    // the table stays empty.
    setFault("webapi.retrieveFriendList", R"({"delayMs": 4000})");
    WebApiClient web(deployment);
    FriendList friends(web, session);
    CFriendList window(friends);
    QElapsedTimer clock;
    clock.start();
    window.show();
    ASSERT_TRUE(waitFor([&] { return window.addButton()->isEnabled(); }));
    EXPECT_LE(clock.elapsed(), kTimeLimitMs + kSlackMs);
    EXPECT_EQ(messages, std::vector<QString>{"Received Exception from OpenURL()"});
    EXPECT_EQ(window.list()->topLevelItemCount(), 0);
}

TEST_F(AgainstService, AFriendListLongerThanTenThousandBytesIsCutThere)
{
    std::string friendsJson;
    // Names run Friend1000 to Friend1149, all four digits, so every record has the same length.
    for (int i = 0; i < 150; ++i) {
        friendsJson += (i ? "," : "") + std::string(R"({"name": "Friend)") +
                       std::to_string(1000 + i) + R"(", "pcphone": "4420712345670000"})";
    }
    ASSERT_EQ(service.control(R"({"friends": {"alice": [)" + friendsJson + "]}}"), "");
    WebApiClient web(deployment);
    FriendList friends(web, session);
    CFriendList window(friends);
    window.show();
    // The wait ends when the fetch has finished and is no longer busy.
    ASSERT_TRUE(waitFor([&] { return !friends.busy(); }));
    // Each record is about 130 bytes: 150 of them make some 19500 bytes.
    const std::size_t shown = friends.rows().size();
    // With records of about 130 bytes, the first 10000 bytes hold about 76 whole records, so the
    // count must fall between 60 and 80.
    EXPECT_GT(shown, 60u);
    EXPECT_LT(shown, 80u);
    for (std::size_t i = 0; i < shown; ++i) {
        // The rows shown must be the leading records in order, with none skipped.
        EXPECT_EQ(friends.rows()[i].name, "Friend" + QString::number(1000 + i));
    }
}

TEST_F(AgainstService, CallLogShowsTheServersRecordsAndNotFoundOnEachFault)
{
    WebApiClient web(deployment);
    CCallInformation window(web, session);
    window.show();
    QTest::mouseClick(window.showButton(), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return window.showButton()->isEnabled(); }));
    EXPECT_EQ(rowTexts(window.list()),
              std::vector<QString>{"2026-01-02 10:00:00|2026-01-02 10:01:00|60|0.03|4420"});
    EXPECT_EQ(window.label()->text(), "");

    for (const Fault& fault : kFaults) {
        SCOPED_TRACE(fault.name);
        setFault("webapi.retrieveLastCalls", fault.json);
        messages.clear();
        ResponsivenessProbe probe;
        QElapsedTimer clock;
        clock.start();
        QTest::mouseClick(window.showButton(), Qt::LeftButton);
        EXPECT_FALSE(window.showButton()->isEnabled());
        ASSERT_TRUE(waitFor([&] { return window.showButton()->isEnabled(); }));
        EXPECT_LE(clock.elapsed(), kTimeLimitMs + kSlackMs);
        EXPECT_LT(probe.worstGapMs(), 500);
        EXPECT_EQ(messages, fault.transportFails
                                ? std::vector<QString>{"Received Exception from OpenURL()"}
                                : std::vector<QString>{});
        // Every fault empties the call list and shows Call Log Not Found. Only transport failures
        // also show a message box.
        EXPECT_EQ(window.list()->topLevelItemCount(), 0);
        EXPECT_EQ(window.label()->text(), "Call Log Not Found");
    }
}

TEST_F(AgainstService, RatesAnswerForTheSubscriberAndSayInvalidRequestOnEachFault)
{
    AccountApiClient api(deployment);
    // Enters the number, presses Check and waits for the button to come back; it returns false
    // when the wait runs out.
    auto lookUp = [&](CRates& window, const QString& number) {
        window.numberEdit()->setText(number);
        QTest::mouseClick(window.checkButton(), Qt::LeftButton);
        return waitFor([&] { return window.checkButton()->isEnabled(); });
    };
    {
        CRates window(api, session);
        window.show();
        ASSERT_TRUE(lookUp(window, "442071234567"));
        EXPECT_EQ(window.resultLabel()->text(),
                  "Rate for the given number is =0.02 and Duration=150 mins");
        // The logged request shows that the lookup was made for the session user and the typed
        // number.
        const LoggedRequest logged = service.waitForRequests(1, "accountapi.creditmins").at(0);
        EXPECT_EQ(logged.extra.at("user"), "alice");
        EXPECT_EQ(logged.extra.at("number"), "442071234567");

        for (const Fault& fault : kFaults) {
            SCOPED_TRACE(fault.name);
            setFault("accountapi.creditmins", fault.json);
            ResponsivenessProbe probe;
            QElapsedTimer clock;
            clock.start();
            ASSERT_TRUE(lookUp(window, "442071234567"));
            EXPECT_LE(clock.elapsed(), kTimeLimitMs + kSlackMs);
            EXPECT_LT(probe.worstGapMs(), 500);
            EXPECT_EQ(window.resultLabel()->text(), "Invalid Request");
        }
        // Clears the fault so that bob's lookup below reaches the service normally.
        setFault("accountapi.creditmins", "{}");
    }
    session.user = "bob";
    CRates window(api, session);
    window.show();
    ASSERT_TRUE(lookUp(window, "4420"));
    // bob's 0.01 at the default 0.10 rate is under a minute, so the window shows Zero mins.
    EXPECT_EQ(window.resultLabel()->text(), "Zero mins");
    EXPECT_TRUE(messages.empty());
}

TEST_F(AgainstService, RechargeByVoucherAndByTransferMovesTheBalance)
{
    AccountApiClient api(deployment);
    CRecharge window(api, session, balance);
    window.show();
    const auto press = [&](QPushButton* button) {
        QTest::mouseClick(button, Qt::LeftButton);
        return waitFor([&] { return button->isEnabled(); });
    };
    QTest::keyClicks(window.voucherEdit(), "V100");
    ASSERT_TRUE(press(window.rechargeButton()));
    EXPECT_EQ(window.statusLabel()->text(), "Recharge done, 2.50 EUR added to your account");
    EXPECT_EQ(window.voucherEdit()->text(), "");
    // 3.00 plus the 2.50 voucher makes 5.50, and the window asks once for a balance refresh.
    EXPECT_EQ(balanceOf("alice"), "5.50");
    EXPECT_EQ(balance.refreshes, 1);

    QTest::keyClicks(window.voucherEdit(), "V100");
    ASSERT_TRUE(press(window.rechargeButton()));
    // A used voucher shows a status but keeps the box filled and does not refresh the balance.
    EXPECT_EQ(window.statusLabel()->text(), "Voucher already used");
    EXPECT_EQ(window.voucherEdit()->text(), "V100");
    EXPECT_EQ(balance.refreshes, 1);

    window.transferMode()->click();
    QTest::keyClicks(window.accountEdit(), "bob");
    QTest::keyClicks(window.amountEdit(), "1.5");
    ASSERT_TRUE(press(window.transferButton()));
    EXPECT_EQ(window.statusLabel()->text(), "Transferred 1.50 EUR to bob");
    EXPECT_EQ(balanceOf("alice"), "4.00");
    // Transferring 1.50 takes alice from 5.50 to 4.00 and bob from 0.01 to 1.51.
    EXPECT_EQ(balanceOf("bob"), "1.51");
    EXPECT_EQ(balance.refreshes, 2);
    EXPECT_TRUE(messages.empty());
}

// A voucher recharge and a transfer with each fault: an empty status, the
// boxes kept for another try and no balance fetched.
TEST_F(AgainstService, RechargeAndTransferEndEachFaultInTimeWithoutSuccess)
{
    AccountApiClient api(deployment);
    CRecharge window(api, session, balance);
    window.show();
    struct Operation {
        const char* endpoint;
        std::function<void(int round)> fill;
        QPushButton* button;
        std::vector<QLineEdit*> kept;
    };
    // The voucher rounds use the codes V1 to V4, all unused in the scenario, so a failure can only
    // come from the fault.
    const Operation operations[] = {
        {"accountapi.voucher",
         [&](int round) {
             window.voucherEdit()->clear();
             QTest::keyClicks(window.voucherEdit(), "V" + QString::number(round));
         },
         window.rechargeButton(),
         {window.voucherEdit()}},
        {"accountapi.pin2pin",
         [&](int) {
             // Switches to transfer mode only when it is not already on.
             if (!window.transferMode()->isChecked()) {
                 window.transferMode()->click();
             }
             window.accountEdit()->clear();
             window.amountEdit()->clear();
             QTest::keyClicks(window.accountEdit(), "bob");
             QTest::keyClicks(window.amountEdit(), "0.5");
         },
         window.transferButton(),
         {window.accountEdit(), window.amountEdit()}},
    };
    for (const Operation& operation : operations) {
        int round = 0;
        for (const Fault& fault : kFaults) {
            SCOPED_TRACE(std::string(operation.endpoint) + ": " + fault.name);
            setFault(operation.endpoint, fault.json);
            operation.fill(++round);
            std::vector<QString> typed;
            for (QLineEdit* box : operation.kept) {
                typed.push_back(box->text());
            }
            ResponsivenessProbe probe;
            QElapsedTimer clock;
            clock.start();
            QTest::mouseClick(operation.button, Qt::LeftButton);
            // The wait cursor shows as soon as the button is pressed.
            EXPECT_EQ(window.cursor().shape(), Qt::WaitCursor);
            ASSERT_TRUE(waitFor([&] { return operation.button->isEnabled(); }));
            EXPECT_LE(clock.elapsed(), kTimeLimitMs + kSlackMs);
            EXPECT_LT(probe.worstGapMs(), 500);
            EXPECT_EQ(window.statusLabel()->text(), "");
            for (std::size_t i = 0; i < typed.size(); ++i) {
                EXPECT_EQ(operation.kept[i]->text(), typed[i]);
            }
            // No fault, whether in the voucher or the transfer, leads to a balance refresh, and
            // none shows a message box.
            EXPECT_EQ(balance.refreshes, 0);
        }
    }
    EXPECT_TRUE(messages.empty());
}

TEST_F(AgainstService, SmsArrivesAsTypedAndEachFaultIsReported)
{
    SmsGateway gateway(deployment);
    CSMSWindow window(gateway, session, balance);
    window.show();
    const auto send = [&](const QString& number, const QString& text) {
        window.numberEdit()->setText(number);
        window.messageEdit()->setPlainText(text);
        QTest::mouseClick(window.sendButton(), Qt::LeftButton);
        return waitFor([&] { return window.sendButton()->isEnabled(); });
    };
    // The number's spaces and plus sign, and the text's ampersand, angle bracket and percent sign,
    // must all reach the service unchanged.
    ASSERT_TRUE(send("+44 20 7", "Hi & bye <3 100%"));
    const LoggedRequest sent = service.waitForRequests(1, "sms").at(0);
    EXPECT_EQ(sent.query.at("user"), "alice");
    EXPECT_EQ(sent.query.at("to"), "+44 20 7");
    EXPECT_EQ(sent.query.at("msg"), "Hi & bye <3 100%");
    EXPECT_EQ(window.statusLabel()->text(), "Your Message Sent Successfully");
    EXPECT_EQ(window.messageEdit()->toPlainText(), "");
    // After a successful send the message box is cleared and the counter goes back to 160.
    EXPECT_EQ(window.counterLabel()->text(), "160");
    // The 0.05 SMS price takes alice from 3.00 to 2.95.
    EXPECT_EQ(balanceOf("alice"), "2.95");
    EXPECT_EQ(balance.refreshes, 1);

    for (const Fault& fault : kFaults) {
        SCOPED_TRACE(fault.name);
        setFault("sms", fault.json);
        messages.clear();
        ResponsivenessProbe probe;
        QElapsedTimer clock;
        clock.start();
        ASSERT_TRUE(send("4420", "again"));
        EXPECT_LE(clock.elapsed(), kTimeLimitMs + kSlackMs);
        EXPECT_LT(probe.worstGapMs(), 500);
        EXPECT_EQ(messages, fault.transportFails
                                ? std::vector<QString>{"Received Exception from OpenURL()"}
                                : std::vector<QString>{});
        EXPECT_EQ(window.statusLabel()->text(), "");
        // A failed send keeps the typed message and shows an empty status.
        EXPECT_EQ(window.messageEdit()->toPlainText(), "again");
    }
    EXPECT_EQ(balance.refreshes, 1);

    setFault("sms", "{}");
    // With the sms provisioning value set to off, the window still finishes the send. The 200 ms
    // wait gives any request time to arrive, and none may reach the service.
    session.values["sms"] = "off";
    const std::size_t before = service.requests("sms").size();
    ASSERT_TRUE(send("4420", "off"));
    QTest::qWait(200);
    EXPECT_EQ(service.requests("sms").size(), before);
}

}
