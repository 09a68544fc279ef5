// What the core hands the windows: the contacts and recent-calls windows
// beside the main window, calls placed from them, the call log and its
// file, the settings sheet and the manual account dialog.
#include "MainWindowHarness.h"
#include "app/CallNotifications.h"
#include "contacts/CContact.h"
#include "history/CCall.h"
#include "settings/COptions.h"
#include "signin/CLogin.h"

#include <QAction>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <functional>

namespace {

using namespace orvanta;

// Every test starts with the window open and showing Ready as alice, with account 21 confirmed by
// the registrar.
class DialerWiring : public testing::Test {
protected:
    void SetUp() override
    {
        harness_.buildOnScriptedEngine(scripted_);
        harness_.openReady(scripted_, QStringLiteral("alice"));
    }

    // The call state is handled and the window updated before this returns.
    void fire(int callId, int state) { MainWindowHarness::fireCallState(scripted_, callId, state); }

    // The match is on window title among visible top-level SidePanels. The result is null when
    // none is visible, so a hidden panel counts as closed.
    SidePanel* panel(const char* accessibleName) const
    {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* side = qobject_cast<SidePanel*>(widget);
            if (side && side->isVisible() && side->windowTitle() == accessibleName) {
                return side;
            }
        }
        return nullptr;
    }

    // Closes the next modal dialog of type Dialog once it shows, and tells
    // whether one did.
    template <typename Dialog>
    std::shared_ptr<bool> closeNextModal()
    {
        // The flag is shared so the timer lambda can still set it after this method has returned.
        auto seen = std::make_shared<bool>(false);
        // The timer fires after 50 ms, typically inside the modal dialog's own event loop. It
        // looks at the active modal widget only once. If no dialog of that type is modal at that
        // moment, the flag stays false.
        QTimer::singleShot(50, [seen] {
            if (auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget())) {
                *seen = true;
                // Rejecting the dialog ends its modal loop, so the code that opened it returns and
                // the test goes on.
                dialog->reject();
            }
        });
        return seen;
    }

    MainWindowHarness harness_;
    test::ScriptedEngine scripted_;
};

// Each side window opens from its button and from its menu entry, through
// the same command and its precondition.
TEST_F(DialerWiring, SideWindowsOpenBesideTheMainWindowOnlyWhenRegistered)
{
    // The right field says which side of the main window the panel must open on.
    const struct {
        const char* label;  // of the button and of the menu entry
        const char* title;
        bool right;
    } windows[] = {
        {"Contacts", "Contacts", true},
        {"Recent Calls", "Recent Calls", false},
    };
    QWidget* main = harness_.window();
    for (const auto& w : windows) {
        // If several actions share the label, the last one found is used.
        QAction* entry = nullptr;
        for (QAction* action : harness_.window()->settingsMenu()->actions()) {
            if (action->text() == QLatin1String(w.label)) {
                entry = action;
            }
        }
        ASSERT_NE(entry, nullptr) << w.label << " is not in the menu";
        // Both ways are checked so the button and the menu entry are shown to share the command
        // and its registration check.
        const std::pair<const char*, std::function<void()>> ways[] = {
            {"button", [&] { harness_.click(QString::fromLatin1(w.label)); }},
            {"menu", [entry] { entry->trigger(); }},
        };
        for (const auto& [way, open] : ways) {
            SCOPED_TRACE(std::string(w.label) + " from the " + way);
            // When calls are not allowed, the command must refuse with the message and open no
            // panel.
            harness_.core->calls().state().callsAllowed = false;
            open();
            EXPECT_EQ(harness_.messages.back(), QStringLiteral("You are not Registered"));
            EXPECT_EQ(panel(w.title), nullptr);

            harness_.core->calls().state().callsAllowed = true;
            open();
            SidePanel* shown = panel(w.title);
            ASSERT_NE(shown, nullptr);
            // The panel gets the fixed SidePanel::kSize whichever way it was opened.
            EXPECT_EQ(shown->size(), SidePanel::kSize);
            if (w.right) {
                // A 1-pixel tolerance is allowed. A right panel starts at the main window's right
                // edge, while a left panel ends at its left edge.
                EXPECT_GE(shown->x(), main->x() + main->width() - 1);
            } else {
                EXPECT_LE(shown->x() + shown->width(), main->x() + 1);
            }
            // The panel is hidden so that panel() finds none before the next way is tried.
            shown->hide();
        }
    }
}

TEST_F(DialerWiring, ClosingASideWindowOffersTheRecentCallsAgain)
{
    // The "<<" button stays hidden until a side window is closed.
    QAbstractButton* back = harness_.face().button(QStringLiteral("<<"));
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(back->isHidden());
    harness_.click(QStringLiteral("Contacts"));
    SidePanel* contacts = panel("Contacts");
    ASSERT_NE(contacts, nullptr);
    QTest::mouseClick(contacts->closeButton(), Qt::LeftButton);
    EXPECT_FALSE(contacts->isVisible());
    EXPECT_FALSE(back->isHidden());
    QTest::mouseClick(back, Qt::LeftButton);
    EXPECT_NE(panel("Recent Calls"), nullptr);
}

// A call placed from the contacts window goes the call button's way, shows
// the contact's name, and lands in the call log under that name, in the
// file too once the dialer quits.
TEST_F(DialerWiring, ACallFromTheContactsIsLoggedUnderTheContactsName)
{
    // Bob's only number is his mobile, 4420, so that is the number the call must use.
    Contact bob;
    bob.name = QStringLiteral("Bob");
    bob.mobile = QStringLiteral("4420");
    ASSERT_TRUE(harness_.core->contacts().add(bob));
    harness_.click(QStringLiteral("Contacts"));
    // The Contacts panel is a CContact, which gives the test access to its selection and its call
    // action.
    auto* contacts = static_cast<CContact*>(panel("Contacts"));
    ASSERT_NE(contacts, nullptr);
    // Row 0 is Bob, the only contact added.
    contacts->model().select(0);
    // The engine returns 7 as the call id, and the states fired below refer to that id.
    scripted_.setResult("dll_makeCall", 7);
    contacts->callContact();

    const auto dialled = scripted_.callsTo("dll_makeCall");
    ASSERT_EQ(dialled.size(), 1u);
    EXPECT_EQ(dialled[0].textArg(1), "sip:4420@reg.example");
    EXPECT_EQ(harness_.face().numberDisplay()->text(), QStringLiteral("4420"));
    EXPECT_EQ(harness_.face().contactName()->text(), QStringLiteral("Bob"));
    fire(7, ORVANTA_CALL_CONNECTED);
    EXPECT_EQ(harness_.face().contactName()->text(), QStringLiteral("Bob"));
    fire(7, ORVANTA_CALL_DISCONNECTED);
    // On disconnect the name display empties.
    EXPECT_EQ(harness_.face().contactName()->text(), QString()) << "the name left with the call";

    const CallLog::List& log = harness_.core->callLog().list(CallKind::Dialed);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].entry.number, QStringLiteral("4420"));
    EXPECT_EQ(log[0].entry.name, QStringLiteral("Bob"));

    // Quitting writes the call log and contacts to the data folder under the harness's temporary
    // directory.
    harness_.model().quitNow();
    QFile file(harness_.temp / "data" / "CallLog_Orvanta.bin");
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const auto lists = decodeCallLogFile(file.readAll());
    // The first list in the decoded file holds the single call, under Bob's name.
    ASSERT_EQ(lists[0].size(), 1u);
    EXPECT_EQ(lists[0][0].name, QStringLiteral("Bob"));
    EXPECT_TRUE(QFile::exists(harness_.temp / "data" / "contact_Orvanta.bin"));
}

TEST_F(DialerWiring, AnOfferNobodyAnsweredIsLoggedAsMissed)
{
    scripted_.fireIncoming(9, "sip:4421@10.0.0.1");
    ASSERT_TRUE(scripted_.waitIdle());
    QCoreApplication::processEvents();
    fire(9, ORVANTA_CALL_DISCONNECTED);
    const CallLog::List& missed = harness_.core->callLog().list(CallKind::Missed);
    ASSERT_EQ(missed.size(), 1u);
    EXPECT_EQ(missed[0].entry.number, QStringLiteral("4421"));
}

TEST_F(DialerWiring, SettingsSheetOpensFromTheMenu)
{
    // The closer is armed before the command runs, since the sheet runs modally inside run().
    auto sheet = closeNextModal<COptions>();
    EXPECT_TRUE(harness_.model().run(CommandId::Settings));
    EXPECT_TRUE(*sheet);
}

// "Login" runs the manual account dialog only while no line has a call.
TEST_F(DialerWiring, LoginOpensTheManualAccountDialogWhileTheLinesAreFree)
{
    // With every line free, Login opens the CLogin dialog, which the timer closes.
    auto login = closeNextModal<CLogin>();
    harness_.click(QStringLiteral("Login"));
    EXPECT_TRUE(*login);

    scripted_.setResult("dll_makeCall", 7);
    harness_.core->dial(QStringLiteral("4420"));
    ASSERT_EQ(scripted_.callsTo("dll_makeCall").size(), 1u);
    // Call 7 in the Calling state makes a line busy. After that, no CLogin dialog may appear
    // within the 100 ms that follow the click.
    fire(7, ORVANTA_CALL_CALLING);
    auto refused = closeNextModal<CLogin>();
    harness_.click(QStringLiteral("Login"));
    QTest::qWait(100);
    EXPECT_FALSE(*refused);
}

// Keeps what the dialer shows and takes back.
struct FakeNotifier : platform::DesktopNotifier {
    // The handle returned is the count so far, so the first notification is 1 and the second is 2.
    int notify(const platform::Notification& notification) override
    {
        shown.push_back(notification);
        return static_cast<int>(shown.size());
    }
    // Withdrawn handles are kept in order for the tests to compare.
    void withdraw(int handle) override { withdrawn.push_back(handle); }
    std::vector<platform::Notification> shown;
    std::vector<int> withdrawn;
};

class DialerNotifications : public DialerWiring {
protected:
    void SetUp() override
    {
        DialerWiring::SetUp();
        // CallNotifications is built only after the window is ready. It works over the core and
        // this fake notifier.
        notifications_ = std::make_unique<CallNotifications>(*harness_.core, notifier_);
    }

    // The checks require a caller whose number is 4421, whatever URI is passed in. They also
    // expect exactly one notification so far.
    void offer(int callId, const char* callerUri)
    {
        scripted_.fireIncoming(callId, callerUri);
        ASSERT_TRUE(scripted_.waitIdle());
        QCoreApplication::processEvents();
        // Events are processed twice because the notification can depend on work that the first
        // pass queued.
        QCoreApplication::processEvents();
        ASSERT_EQ(notifier_.shown.size(), 1u);
        EXPECT_EQ(notifier_.shown[0].kind, platform::Notification::Kind::IncomingCall);
        EXPECT_EQ(notifier_.shown[0].body, QStringLiteral("4421"));
    }
    void choose(platform::DesktopNotifier::Action action)
    {
        // Handle 1 is the offer's notification, as the first one shown.
        emit notifier_.actionChosen(1, action);
        ASSERT_TRUE(scripted_.waitIdle());
    }

    FakeNotifier notifier_;
    std::unique_ptr<CallNotifications> notifications_;
};

TEST_F(DialerNotifications, AnOfferAnsweredFromItsNotificationIsTakenBack)
{
    offer(9, "sip:4421@10.0.0.1");
    choose(platform::DesktopNotifier::Action::Answer);
    const auto answered = scripted_.callsTo("dll_answerCall");
    ASSERT_EQ(answered.size(), 1u);
    // Answering from the notification answers call 9. Once the call connects, the offer's
    // notification 1 is withdrawn.
    EXPECT_EQ(answered[0].intArg(0), 9);
    fire(9, ORVANTA_CALL_CONNECTED);
    EXPECT_EQ(notifier_.withdrawn, std::vector<int>{1});
}

TEST_F(DialerNotifications, ADeclinedOfferEndsAndIsNotedAsMissed)
{
    offer(9, "sip:4421@10.0.0.1");
    choose(platform::DesktopNotifier::Action::Decline);
    // Declining releases the call without answering it. The disconnect then withdraws notification
    // 1 and shows a second one that marks the call as missed.
    ASSERT_EQ(scripted_.callsTo("dll_releaseCall").size(), 1u);
    EXPECT_TRUE(scripted_.callsTo("dll_answerCall").empty());
    fire(9, ORVANTA_CALL_DISCONNECTED);
    EXPECT_EQ(notifier_.withdrawn, std::vector<int>{1});
    ASSERT_EQ(notifier_.shown.size(), 2u);
    EXPECT_EQ(notifier_.shown[1].kind, platform::Notification::Kind::MissedCall);
    EXPECT_EQ(notifier_.shown[1].body, QStringLiteral("4421"));
}

TEST_F(DialerNotifications, AReceivedMessageIsNotified)
{
    scripted_.fireMessage("sip:bob@10.0.0.1", "call me");
    ASSERT_TRUE(QTest::qWaitFor([this] { return !notifier_.shown.empty(); }, 2000));
    EXPECT_EQ(notifier_.shown[0].kind, platform::Notification::Kind::Message);
    // The title uses the user part of the sender's URI.
    EXPECT_EQ(notifier_.shown[0].title, QStringLiteral("Message from bob"));
    EXPECT_EQ(notifier_.shown[0].body, QStringLiteral("call me"));
}

}
