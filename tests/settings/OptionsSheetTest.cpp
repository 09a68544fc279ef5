/*
 * Drives the COptions settings sheet offscreen through its tree of pages: General, Codec, Network,
 * an optional Audio page and eight account entries. It covers one page visible at a time, when
 * Apply is enabled, Enter, refusal messages and what Ok, Apply and Cancel keep. The fixture wires
 * fake services into each sheet and records message-box texts. It resets the global hooks in
 * TearDown, because the message handler's lambda captures the fixture.
 */
#include "settings/SettingsFixture.h"

#include "audio/CAudioPage.h"
#include "controls/MessageBox.h"
#include "records/RecordFile.h"
#include "settings/CApplication.h"
#include "settings/CCodec.h"
#include "settings/CNetwork.h"
#include "settings/COptions.h"
#include "settings/SettingsRecords.h"
#include "settings/WindowStacking.h"
#include "signin/CAccountConfig.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTreeWidget>

namespace orvanta::test {
namespace {

// Receives the URLs the dialer hands to the desktop.
class UrlCatcher : public QObject {
    Q_OBJECT

public:
    // Registers this object for the scheme, so QDesktopServices::openUrl calls the slot named
    // "open" instead of launching anything. The destructor unregisters it so later tests are
    // unaffected.
    explicit UrlCatcher(const QString& scheme) : scheme_(scheme)
    {
        QDesktopServices::setUrlHandler(scheme, this, "open");
    }
    ~UrlCatcher() override { QDesktopServices::unsetUrlHandler(scheme_); }
    std::vector<QUrl> urls;

public slots:
    void open(const QUrl& url) { urls.push_back(url); }

private:
    QString scheme_;
};

// Records the user of each account handed over as the default for registration.
struct FakeSession : ManualAccountSession {
    void registerDefaultAccount(const SipAccountRecord& account) override
    {
        registered.push_back(account.accountUser);
    }
    std::vector<QString> registered;
};

// One options sheet on the offscreen screen, its message boxes recorded.
class OptionsSheet : public SettingsFixture {
protected:
    void SetUp() override
    {
        SettingsFixture::SetUp();
        // Every box is answered with true, and only its text is kept for the assertions.
        setMessageBoxHandler([this](const MessageBoxRequest& request) {
            messages.push_back(request.text);
            return true;
        });
        // A known starting number of calls and recording folder, against which refusals and saves
        // are checked. Four catalog codecs so the codec page has names to list.
        settings.setNumberOfCalls(QStringLiteral("10"));
        settings.setRecordingFolder(QStringLiteral("/music/Orvanta"));
        catalog.codecs = {"PCMU/8000/1", "PCMA/8000/1", "G729/8000/1", "opus/48000/2"};
    }
    void TearDown() override
    {
        // The sheet is destroyed while the hooks still exist. The message handler and folder
        // chooser are cleared afterwards so no later test calls into this fixture.
        sheet.reset();
        setMessageBoxHandler({});
        CApplication::setFolderChooser({});
    }

    // With no audio model the sheet has no Audio entry; the tree test's labels show that.
    OptionsSheetServices services(AudioPageModel* audioPage = nullptr)
    {
        return {settings,     autostart, callLog, engine,   catalog,
                registration, accounts,  session, audioPage};
    }

    COptions& open()
    {
        // Held in the fixture so TearDown owns its destruction. Shown so that visibility checks
        // mean something.
        sheet = std::make_unique<COptions>(services());
        sheet->show();
        return *sheet;
    }

    // Only the four fixed pages are checked; the Audio page is not among them.
    std::vector<QWidget*> visiblePages() const
    {
        std::vector<QWidget*> shown;
        for (QWidget* page :
             std::initializer_list<QWidget*>{sheet->generalPage(), sheet->codecPage(),
                                             sheet->networkPage(), sheet->accountPage()}) {
            if (page->isVisible()) {
                shown.push_back(page);
            }
        }
        return shown;
    }

    DialerSettings settings;
    platform::AutostartEntry autostart{QStringLiteral("/usr/bin/orvanta")};
    FakeCallLog callLog;
    FakeCodecEngine engine;
    FakeCodecCatalog catalog;
    FakeRegistration registration;
    SipAccounts accounts;
    FakeSession session;
    std::vector<QString> messages;
    std::unique_ptr<COptions> sheet;
};

TEST_F(OptionsSheet, TreeOffersEveryPageAndShowsOneAtATime)
{
    COptions& options = open();
    EXPECT_EQ(options.windowTitle(), QStringLiteral("Settings"));
    QStringList labels;
    for (int i = 0; i < options.tree()->topLevelItemCount(); ++i) {
        labels.append(options.tree()->topLevelItem(i)->text(0));
    }
    // Eight account entries follow Network. Row 9 is "Account 7".
    EXPECT_EQ(labels,
              (QStringList{"General", "Codec", "Network", "Account 1", "Account 2", "Account 3",
                           "Account 4", "Account 5", "Account 6", "Account 7", "Account 8"}));
    EXPECT_EQ(visiblePages(), std::vector<QWidget*>{options.generalPage()});

    const std::pair<int, QWidget*> choices[] = {{1, options.codecPage()},
                                                {2, options.networkPage()},
                                                {9, options.accountPage()},
                                                {0, options.generalPage()}};
    for (const auto& [row, page] : choices) {
        options.tree()->setCurrentItem(options.tree()->topLevelItem(row));
        EXPECT_EQ(visiblePages(), std::vector<QWidget*>{page}) << "row " << row;
    }
    // Edited after the sheet opened. Selecting row 9 shows "grace" from record 7, so the page
    // reads the record when its entry is chosen, and the label number matches the record index.
    accounts.record(7).accountUser = QStringLiteral("grace");
    options.tree()->setCurrentItem(options.tree()->topLevelItem(9));
    EXPECT_EQ(options.accountPage()->userEdit()->text(), QStringLiteral("grace"));
}

struct ChangeCase {
    const char* name;
    SheetItem item;
    std::function<void(COptions&)> change;
};

TEST_F(OptionsSheet, ApplyIsOffWhenAPageShowsAndOnAfterAnyChange)
{
    // Each change must enable Apply, even an up move with nothing selected.
    const ChangeCase cases[] = {
        {"general: a box",
         {SheetPage::General},
         [](COptions& o) { o.generalPage()->launchAtStartBox()->click(); }},
        {"general: the number",
         {SheetPage::General},
         [](COptions& o) { QTest::keyClicks(o.generalPage()->numberOfCallsEdit(), "5"); }},
        {"codec: a move that moves nothing",
         {SheetPage::Codec},
         [](COptions& o) { QTest::mouseClick(o.codecPage()->upButton(), Qt::LeftButton); }},
        {"network: a speed",
         {SheetPage::Network},
         [](COptions& o) { o.networkPage()->speedChoice(ConnectionSpeed::Cable)->click(); }},
        {"network: a port",
         {SheetPage::Network},
         [](COptions& o) { QTest::keyClicks(o.networkPage()->sipPortEdit(), "5"); }},
    };
    for (const ChangeCase& c : cases) {
        SCOPED_TRACE(c.name);
        COptions& options = open();
        options.select(c.item);
        OptionsPage* page =
            c.item.page == SheetPage::General ? static_cast<OptionsPage*>(options.generalPage())
            : c.item.page == SheetPage::Codec ? static_cast<OptionsPage*>(options.codecPage())
                                              : static_cast<OptionsPage*>(options.networkPage());
        EXPECT_FALSE(page->applyButton()->isEnabled());
        c.change(options);
        EXPECT_TRUE(page->applyButton()->isEnabled());
        // Switches to a different page, Codec for the General case and General otherwise, then
        // back. Showing a page again turns Apply off.
        options.select({c.item.page == SheetPage::General ? SheetPage::Codec : SheetPage::General});
        options.select(c.item);
        EXPECT_FALSE(page->applyButton()->isEnabled()) << "shown again: off";
    }
}

TEST_F(OptionsSheet, EnterNeitherAppliesNorCloses)
{
    COptions& options = open();
    QLineEdit* calls = options.generalPage()->numberOfCallsEdit();
    calls->setFocus();
    QTest::keyClicks(calls, "abc");
    QTest::keyClick(calls, Qt::Key_Return);
    // Neither Return in an edit nor Enter on the dialog validates or closes. No message appears
    // for "abc", and no network file is written.
    QTest::keyClick(&options, Qt::Key_Enter);
    options.select({SheetPage::Network});
    QTest::keyClick(options.networkPage()->stunPortEdit(), Qt::Key_Return);
    EXPECT_TRUE(options.isVisible());
    EXPECT_EQ(options.result(), 0);
    EXPECT_TRUE(messages.empty());
    EXPECT_FALSE(std::filesystem::exists(temp_ / "Orvanta" / "Network.bin"));
}

TEST_F(OptionsSheet, RefusedNumberShowsItsMessagesAndOkStillCloses)
{
    COptions& options = open();
    QLineEdit* calls = options.generalPage()->numberOfCallsEdit();
    calls->clear();
    QTest::keyClicks(calls, "abc");
    QTest::mouseClick(options.generalPage()->applyButton(), Qt::LeftButton);
    // "abc" gives both messages, in this order.
    EXPECT_EQ(messages, (std::vector<QString>{"Number of Calls Should be Numeric",
                                              "Number of Calls Should be Greater than zero"}));
    messages.clear();
    // Ok repeats both messages yet still closes with Accepted. Nothing is saved, and the number
    // stays "10".
    QTest::mouseClick(options.generalPage()->okButton(), Qt::LeftButton);
    EXPECT_EQ(messages.size(), 2u);
    EXPECT_EQ(options.result(), QDialog::Accepted);
    EXPECT_FALSE(std::filesystem::exists(recordPath(kApplicationRecordKind)));
    EXPECT_EQ(settings.numberOfCalls(), QStringLiteral("10"));
}

TEST_F(OptionsSheet, AlwaysOnTopTakesEffectAtOnceAndOutlivesCancel)
{
    QWidget mainWindow;
    mainWindow.setGeometry(100, 120, 300, 200);
    mainWindow.show();
    followAlwaysOnTop(&mainWindow, settings);
    COptions& options = open();
    // Ticking the box alone changes nothing; Apply puts the main window on top.
    options.generalPage()->alwaysOnTopBox()->click();
    EXPECT_FALSE(mainWindow.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    QTest::mouseClick(options.generalPage()->applyButton(), Qt::LeftButton);
    EXPECT_TRUE(mainWindow.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    // Changing window flags can hide a widget in Qt, so the window is checked to be visible again
    // with the same geometry.
    EXPECT_TRUE(mainWindow.isVisible());
    EXPECT_EQ(mainWindow.geometry(), QRect(100, 120, 300, 200));

    // Cancel after Apply keeps the flag and the stored alwaysOnTop of 1.
    QTest::mouseClick(options.generalPage()->cancelButton(), Qt::LeftButton);
    EXPECT_EQ(options.result(), QDialog::Rejected);
    EXPECT_TRUE(mainWindow.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    ApplicationRecord stored;
    ASSERT_TRUE(loadRecordFile(kApplicationRecordKind, stored).complete);
    EXPECT_EQ(stored.alwaysOnTop, 1);
    // The call log adjuster's kinds are compared as the characters they were recorded as, in call
    // order.
    EXPECT_EQ(callLog.kinds, "DRM");
}

TEST_F(OptionsSheet, RecordingFolderIsChosenAndOpened)
{
    QString offered;
    // Stands in for the folder dialog. It records the folder offered and returns a fixed choice.
    CApplication::setFolderChooser([&offered](QWidget*, const QString& current) {
        offered = current;
        return QStringLiteral("/home/u/Calls");
    });
    UrlCatcher files(QStringLiteral("file"));
    COptions& options = open();
    CApplication* general = options.generalPage();
    EXPECT_EQ(general->locationEdit()->text(), QStringLiteral("/music/Orvanta"));
    QTest::mouseClick(general->browseButton(), Qt::LeftButton);
    EXPECT_EQ(offered, QStringLiteral("/music/Orvanta"));
    EXPECT_EQ(general->locationEdit()->text(), QStringLiteral("/home/u/Calls"));
    EXPECT_TRUE(general->applyButton()->isEnabled());
    // The open button passes a file URL for the chosen folder to the desktop, where UrlCatcher
    // receives it.
    QTest::mouseClick(general->openButton(), Qt::LeftButton);
    EXPECT_EQ(files.urls, std::vector<QUrl>{QUrl::fromLocalFile(QStringLiteral("/home/u/Calls"))});
    QTest::mouseClick(general->okButton(), Qt::LeftButton);
    EXPECT_EQ(settings.recordingFolder(), QStringLiteral("/home/u/Calls"));
}

TEST_F(OptionsSheet, CodecPageShowsG711NamesAndWhatTheEngineLacks)
{
    // PCMA and G723 are enabled, but the catalog lacks G723, so the page names it in the
    // unavailable label.
    writeRaw(kCodecRecordKind, codecFileBytes({"PCMA/8000/1", "G723/8000/1"}, {}));
    COptions& options = open();
    options.select({SheetPage::Codec});
    CCodec* codec = options.codecPage();
    auto texts = [](QListWidget* list) {
        QStringList shown;
        for (int i = 0; i < list->count(); ++i) {
            shown.append(list->item(i)->text());
        }
        return shown;
    };
    EXPECT_EQ(texts(codec->enabledList()), (QStringList{"G711 aLaw", "G723/8000/1"}));
    // The disabled list holds the catalog codecs the file does not enable, in catalog order. PCMA
    // and PCMU show their G711 names.
    EXPECT_EQ(texts(codec->disabledList()),
              (QStringList{"G711 uLaw", "G729/8000/1", "opus/48000/2"}));
    EXPECT_TRUE(codec->unavailableLabel()->isVisible());
    EXPECT_TRUE(codec->unavailableLabel()->text().contains(QStringLiteral("G723/8000/1")));

    codec->enabledList()->setCurrentRow(1);
    QTest::mouseClick(codec->upButton(), Qt::LeftButton);
    EXPECT_EQ(texts(codec->enabledList()), (QStringList{"G723/8000/1", "G711 aLaw"}));
    EXPECT_EQ(codec->enabledList()->currentRow(), 0) << "the moved codec stays selected";

    // Selected as row 2, then row 0. They are enabled in list order, uLaw before opus, not in the
    // order they were clicked.
    codec->disabledList()->item(2)->setSelected(true);
    codec->disabledList()->item(0)->setSelected(true);
    QTest::mouseClick(codec->enableButton(), Qt::LeftButton);
    EXPECT_EQ(texts(codec->enabledList()),
              (QStringList{"G723/8000/1", "G711 aLaw", "G711 uLaw", "opus/48000/2"}));

    // Registered, so Ok passes the new order straight to the engine.
    registration.registered = true;
    QTest::mouseClick(codec->okButton(), Qt::LeftButton);
    EXPECT_EQ(options.result(), QDialog::Accepted);
    EXPECT_EQ(readRaw(kCodecRecordKind),
              codecFileBytes({"G723/8000/1", "PCMA/8000/1", "PCMU/8000/1", "opus/48000/2"},
                             {"G729/8000/1"}));
    // 4 known-codec calls, 4 enabled and 1 disabled: 9 in all. Index 4 is the first enabled codec,
    // G723, at 255. Every catalog codec is named, so no off calls follow.
    ASSERT_EQ(engine.calls.size(), 9u) << "registered: the engine takes the order at once";
    EXPECT_EQ(engine.calls[4], (FakeCodecEngine::Call{"G723/8000/1", 255}));
}

TEST_F(OptionsSheet, NetworkOkStaysOpenOnABadPort)
{
    COptions& options = open();
    options.select({SheetPage::Network});
    CNetwork* network = options.networkPage();
    QTest::keyClicks(network->stunPortEdit(), "34x");
    QTest::keyClicks(network->sipPortEdit(), "50y");
    QTest::mouseClick(network->okButton(), Qt::LeftButton);
    // Both texts are wrong, but only the STUN message appears and the sheet stays open.
    EXPECT_EQ(messages, std::vector<QString>{"Stun Port Should be Numeric"});
    EXPECT_TRUE(options.isVisible());

    network->stunPortEdit()->clear();
    network->sipPortEdit()->clear();
    QTest::keyClicks(network->sipPortEdit(), "5070");
    QTest::mouseClick(network->okButton(), Qt::LeftButton);
    EXPECT_EQ(options.result(), QDialog::Accepted);
    NetworkRecord stored;
    ASSERT_TRUE(loadDataFile(QLatin1String(kNetworkFileName), stored).complete);
    EXPECT_EQ(stored.localSipPort, 5070);
}

TEST_F(OptionsSheet, AccountsPageOkNeedsADefault)
{
    COptions& options = open();
    // Account item 2, which reads and writes record 2.
    options.select({SheetPage::Account, 2});
    CAccountConfig* page = options.accountPage();
    QTest::keyClicks(page->userEdit(), "bob");
    QTest::keyClicks(page->passwordEdit(), "b1");
    QTest::mouseClick(page->okButton(), Qt::LeftButton);
    EXPECT_EQ(messages, std::vector<QString>{"Atleast one account should be default"});
    EXPECT_TRUE(options.isVisible());
    // Refused for lacking a default, yet the typed user already sits in record 2.
    EXPECT_EQ(accounts.record(2).accountUser, QStringLiteral("bob"));

    page->defaultBox()->click();
    QTest::mouseClick(page->okButton(), Qt::LeftButton);
    EXPECT_EQ(options.result(), QDialog::Accepted);
    // Once the default box is ticked, Ok closes and bob is handed to the session for registration.
    EXPECT_EQ(session.registered, std::vector<QString>{QStringLiteral("bob")});
}

// The "Audio" page sits in the sheet like the others: its own tree entry
// after "Network", one page shown at a time, Ok, Apply and Cancel.
TEST_F(OptionsSheet, AudioPageChoosesDevicesWithOkApplyAndCancel)
{
    // Points at a socket path that does not exist inside the test's temp folder.
    platform::SoundServer server("unix:" + (temp_ / "no-such-socket").string());
    enum class Press { Ok, Cancel, ApplyThenCancel };
    const struct {
        const char* name;
        Press press;
        bool kept;
        int result;
    } cases[] = {
        {"Ok", Press::Ok, true, QDialog::Accepted},
        {"Cancel", Press::Cancel, false, QDialog::Rejected},
        {"Apply, then Cancel", Press::ApplyThenCancel, true, QDialog::Rejected},
    };
    // Each case builds its own device choice, model and sheet on the stack, so nothing carries
    // over between cases.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AudioDeviceChoice devices(server);
        AudioChoices choice;
        // The headset is preselected, so the speaker list opens at index 1.
        choice[AudioRole::Output] = {"usb", "USB Headset"};
        devices.setChoices(choice);
        AudioPageModel model(devices);
        COptions options(services(&model));
        options.show();
        ASSERT_NE(options.audioPage(), nullptr);
        EXPECT_EQ(options.tree()->topLevelItem(3)->text(0), QStringLiteral("Audio"));
        // Audio takes row 3 and pushes Account 1 down to row 4.
        EXPECT_EQ(options.tree()->topLevelItem(4)->text(0), QStringLiteral("Account 1"));
        options.select({SheetPage::Audio});
        EXPECT_EQ(options.tree()->currentItem(), options.tree()->topLevelItem(3));
        EXPECT_TRUE(options.audioPage()->isVisible());
        EXPECT_FALSE(options.generalPage()->isVisible());

        CAudioPage& page = *options.audioPage();
        QComboBox* speaker = page.deviceList(AudioRole::Output);
        EXPECT_EQ(speaker->currentIndex(), 1);
        EXPECT_FALSE(page.applyButton()->isEnabled());
        speaker->setFocus();
        // Home selects index 0, "System default", which counts as a change.
        QTest::keyClick(speaker, Qt::Key_Home);  // "System default"
        EXPECT_TRUE(page.applyButton()->isEnabled());
        if (c.press == Press::ApplyThenCancel) {
            QTest::mouseClick(page.applyButton(), Qt::LeftButton);
        }
        QTest::mouseClick(c.press == Press::Ok ? page.okButton() : page.cancelButton(),
                          Qt::LeftButton);
        EXPECT_FALSE(options.isVisible());
        EXPECT_EQ(options.result(), c.result);
        // An empty name means "System default" was kept. Ok and Apply keep it; Cancel alone
        // restores the headset.
        EXPECT_EQ(devices.choices()[AudioRole::Output].name.empty(), c.kept);
    }
}

}
}

#include "OptionsSheetTest.moc"
