// The account services as the dialer reaches them: the menu rows refuse
// until registered and then open their windows over the main window, and a
// successful registration fetches the friends list by itself.
#include "MainWindowHarness.h"
#include "services/CCallInformation.h"
#include "services/CFriendList.h"
#include "services/CRates.h"
#include "services/CRecharge.h"
#include "services/CSMSWindow.h"
#include "services/ScriptedServices.h"

namespace {

using namespace orvanta;

// Every test runs the main window's command model on a scripted engine whose web, account and SMS
// clients are scripted too, so nothing leaves the process. A test first opens with a saved account
// and waits for the status line, then has the scripted engine accept the registration. Web
// requests stay waiting until answered, and some are only sent once the event loop runs, so the
// helpers process events before they read or answer them.
const QString kNotRegistered = QStringLiteral("You are not Registered");

// The window of this kind the main window owns, if any.
template <typename Window>
QWidget* findWindow(QWidget* main)
{
    // FindDirectChildrenOnly counts only windows parented straight to the main window, so a deeper
    // widget of the same type is not found and the result is nullptr.
    return main->findChild<Window*>(QString(), Qt::FindDirectChildrenOnly);
}

class ServicesCommandsTest : public testing::Test {
protected:
    void SetUp() override
    {
        auto webApi = std::make_unique<test::ScriptedWebApi>();
        // The raw pointer is taken before ownership moves into the clients, so the tests can still
        // read and answer the web requests afterwards.
        web_ = webApi.get();
        ServiceClients clients;
        clients.webApi = std::move(webApi);
        clients.accountApi = std::make_unique<test::ScriptedAccountApi>();
        clients.sms = std::make_unique<test::ScriptedSmsGateway>();
        harness_.buildOnScriptedEngine(scripted_, std::move(clients));
    }

    void startWithSavedAccount()
    {
        harness_.openWithSavedAccount(QStringLiteral("alice"), QStringLiteral("pw"));
        // A fatal assertion in a helper only leaves the helper, so the test carries on after a
        // failure here.
        ASSERT_TRUE(QTest::qWaitFor([this] { return harness_.status() == "Ready : alice"; }, 2000));
    }

    void registerAccount() { ASSERT_TRUE(harness_.acceptRegistration(scripted_)); }

    // The friends fetches sent so far, after the queued ones went out.
    std::vector<std::string> friendFetches()
    {
        // Requests queued on the event loop have not reached the sent list yet, so without this a
        // fetch could go uncounted.
        QCoreApplication::processEvents();
        std::vector<std::string> fetches;
        for (const std::string& url : web_->requests.sent) {
            if (test::queryItem(url, "actionId") == "retrieveFriendList") {
                fetches.push_back(url);
            }
        }
        return fetches;
    }

    // Answers every web request waiting (the queued ones sent first) with an
    // empty list.
    void answerWebRequests()
    {
        QCoreApplication::processEvents();
        // Each waiting request gets a success whose body holds only a status, so the friends list
        // comes back empty.
        while (web_->requests.waiting()) {
            web_->requests.answer({OpenUrlFailure::None, QStringLiteral("<status>true")});
        }
    }

    MainWindowHarness harness_;
    test::ScriptedEngine scripted_;
    test::ScriptedWebApi* web_ = nullptr;
};

const struct ServiceRow {
    CommandId id;
    const char* label;
    QWidget* (*find)(QWidget* main);
    // The window's expected modality: the friend list is the only row whose window is not modal.
    bool modal;
} kServiceRows[] = {
    {CommandId::FriendList, "Friend List", &findWindow<CFriendList>, false},
    {CommandId::CallRecords, "Call Records", &findWindow<CCallInformation>, true},
    {CommandId::Rates, "Rates", &findWindow<CRates>, true},
    {CommandId::RechargeTransfer, "Recharge", &findWindow<CRecharge>, true},
    {CommandId::Sms, "SMS", &findWindow<CSMSWindow>, true},
};

TEST_F(ServicesCommandsTest, EachRowRefusesUntilRegisteredThenOpensItsWindowOverTheMainWindow)
{
    // Calls are not allowed before the window is ready.
    for (const ServiceRow& row : kServiceRows) {
        SCOPED_TRACE(row.label);
        harness_.messages.clear();
        // Before registration each run returns false, shows exactly one message and creates no
        // window.
        EXPECT_FALSE(harness_.model().run(row.id));
        EXPECT_EQ(harness_.messages, std::vector<QString>{kNotRegistered});
        EXPECT_EQ(row.find(harness_.window()), nullptr);
    }

    startWithSavedAccount();
    registerAccount();
    answerWebRequests();
    for (const ServiceRow& row : kServiceRows) {
        SCOPED_TRACE(row.label);
        const Command* command = harness_.model().commands().find(row.id);
        ASSERT_NE(command, nullptr);
        EXPECT_EQ(command->label, QString::fromLatin1(row.label));
        harness_.messages.clear();
        ASSERT_TRUE(harness_.model().run(row.id));
        QWidget* window = row.find(harness_.window());
        ASSERT_NE(window, nullptr);
        EXPECT_TRUE(window->isVisible());
        EXPECT_EQ(window->isModal(), row.modal);
        EXPECT_TRUE(harness_.messages.empty());
        window->close();
        answerWebRequests();
        // close() leaves deletion to a posted DeferredDelete event, and sending it here destroys
        // the window before the next row runs.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(ServicesCommandsTest, AnOpenDialogIsRaisedRatherThanOpenedTwice)
{
    startWithSavedAccount();
    registerAccount();
    ASSERT_TRUE(harness_.model().run(CommandId::Rates));
    ASSERT_TRUE(harness_.model().run(CommandId::Sms)) << "the gate lets it through";
    // The Rates dialog stays the only direct dialog child, so running SMS still returns true but
    // opens no second window.
    EXPECT_EQ(
        harness_.window()->findChildren<QDialog*>(QString(), Qt::FindDirectChildrenOnly).size(), 1);
    EXPECT_EQ(findWindow<CSMSWindow>(harness_.window()), nullptr);

    // Closed, the dialog goes and the next command opens a new one.
    findWindow<CRates>(harness_.window())->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(findWindow<CRates>(harness_.window()), nullptr);
    ASSERT_TRUE(harness_.model().run(CommandId::Sms));
    EXPECT_NE(findWindow<CSMSWindow>(harness_.window()), nullptr);
}

TEST_F(ServicesCommandsTest, TheFriendListIsOneWindowAndEachOpeningFetches)
{
    startWithSavedAccount();
    registerAccount();
    answerWebRequests();
    const std::size_t before = friendFetches().size();
    ASSERT_TRUE(harness_.model().run(CommandId::FriendList));
    QWidget* first = findWindow<CFriendList>(harness_.window());
    answerWebRequests();
    first->close();
    ASSERT_TRUE(harness_.model().run(CommandId::FriendList));
    // The same widget comes back after close, so closing only hides the friend list, yet each run
    // sends another fetch, which gives before + 2.
    EXPECT_EQ(findWindow<CFriendList>(harness_.window()), first);
    EXPECT_TRUE(first->isVisible());
    EXPECT_EQ(friendFetches().size(), before + 2);
}

TEST_F(ServicesCommandsTest, OnlyASuccessfulRegistrationFetchesTheFriends)
{
    startWithSavedAccount();
    for (const int refused : {401, 404}) {
        // Two refused registrations, 401 and 404, are fired, and the 50 ms wait lets any handler
        // run before the fetches are counted.
        scripted_.fireRegistration(MainWindowHarness::kScriptedAccount, refused);
    }
    QTest::qWait(50);
    EXPECT_TRUE(friendFetches().empty());

    registerAccount();
    const std::vector<std::string> fetches = friendFetches();
    ASSERT_EQ(fetches.size(), 1u);
    // The fetch names the registered account in its subscriberId item.
    EXPECT_EQ(test::queryItem(fetches[0], "subscriberId"), "alice");
    EXPECT_EQ(findWindow<CFriendList>(harness_.window()), nullptr) << "fetched, not shown";
}

TEST_F(ServicesCommandsTest, ATypedSignInFetchesTheFriendsOfTheAccountJustSignedIn)
{
    // The account is typed into the sign-in dialog rather than saved, and the single fetch must
    // carry that typed name.
    ASSERT_NE(harness_.signInByDialog(scripted_, QStringLiteral("dave"), QStringLiteral("typed")),
              nullptr);
    const std::vector<std::string> fetches = friendFetches();
    ASSERT_EQ(fetches.size(), 1u);
    EXPECT_EQ(test::queryItem(fetches[0], "subscriberId"), "dave");
}

}
