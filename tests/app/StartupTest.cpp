/*
 * Tests CZebSoftPhoneApp::InitInstance against fake windows that write every request into a
 * Journal and answer from a Script. FakeWindows owns both, and the fake main window and dialog it
 * creates hold references to them, so a test sets the script before start() and reads the journal
 * afterwards. start() builds a fresh app on each call and counts first-copy hook runs, which lets
 * a test see whether the hook ran before the main window existed.
 */
#include "support/DataFolderFixture.h"

#include "app/Startup.h"
#include "platform/SingleInstanceGuard.h"
#include "records/RecordArchive.h"
#include "records/RecordFile.h"
#include "support/RecordFixtures.h"

#include <fstream>
#include <optional>

namespace {

using namespace orvanta;

// Records what start-up asked of the windows.
struct Journal {
    int firstCopyHookRuns = 0;
    // Set when the main window is created: true only if the hook had already run exactly once.
    bool hookRanBeforeWindows = false;
    bool mainWindowCreated = false;
    bool engineLoaded = false;
    std::optional<SignInRecord> record;  // handed over before any dialog
    bool autoSignIn = false;
    bool mainWindowRan = false;
    int mainWindowRuns = 0;
    bool dialogCreated = false;
    bool dialogRan = false;
    int dialogRuns = 0;
    QString prefilledUser = QStringLiteral("<none>");
    QString prefilledPassword;
    // -1 means prefill never ran; a real prefill passes the saved flag, such as 0 or 1.
    std::int32_t prefilledSavePassword = -1;
};

// The fakes read this by reference on every call, so a test can change it between runs.
struct Script {
    bool engineLoads = true;
    bool dialogAccepts = true;
    int handOvers = 0;  // main window runs that end asking for the dialog
};

class FakeMainWindow : public MainWindowPort {
public:
    FakeMainWindow(Journal& journal, const Script& script) : journal_(journal), script_(script) {}
    bool loadEngineLibrary() override { return journal_.engineLoaded = script_.engineLoads; }
    void takeSignInRecord(const SignInRecord& record, bool autoSignIn) override
    {
        journal_.record = record;
        journal_.autoSignIn = autoSignIn;
    }
    End runModal() override
    {
        journal_.mainWindowRan = true;
        // Pre-increment counts this run first. With handOvers 1, run 1 returns SignInByHand and
        // run 2 returns Closed.
        return ++journal_.mainWindowRuns <= script_.handOvers ? End::SignInByHand : End::Closed;
    }

private:
    Journal& journal_;
    const Script& script_;
};

class FakeSignIn : public SignInDialogPort {
public:
    FakeSignIn(Journal& journal, const Script& script) : journal_(journal), script_(script) {}
    void prefill(std::int32_t savePassword, const QString&, const QString& userName,
                 const QString& password) override
    {
        journal_.prefilledSavePassword = savePassword;
        journal_.prefilledUser = userName;
        journal_.prefilledPassword = password;
    }
    bool runModal() override
    {
        journal_.dialogRan = true;
        ++journal_.dialogRuns;
        return script_.dialogAccepts;
    }

private:
    Journal& journal_;
    const Script& script_;
};

class FakeWindows : public StartupWindows {
public:
    std::unique_ptr<MainWindowPort> createMainWindow() override
    {
        journal.mainWindowCreated = true;
        journal.hookRanBeforeWindows = journal.firstCopyHookRuns == 1;
        return std::make_unique<FakeMainWindow>(journal, script);
    }
    std::unique_ptr<SignInDialogPort> createSignInDialog(MainWindowPort&) override
    {
        journal.dialogCreated = true;
        return std::make_unique<FakeSignIn>(journal, script);
    }
    Journal journal;
    Script script;
};

class StartupTest : public DataFolderFixture {
protected:
    StartupResult start()
    {
        // A new app on each call, so a looping test can start again after resetting the journal.
        CZebSoftPhoneApp app(windows_);
        app.setFirstCopyHook([this] { ++journal_.firstCopyHookRuns; });
        return app.InitInstance();
    }

    void writeSignInRecord(std::int32_t savePassword, const QString& user, const QString& password)
    {
        writeRaw(kSignInRecordKind, signInBytes(savePassword, user, password));
    }

    FakeWindows windows_;
    // A reference into windows_, declared after it. Assigning Journal{} to it therefore clears the
    // very journal the fakes write to.
    Journal& journal_ = windows_.journal;
};

TEST_F(StartupTest, FirstStartCreatesTheDataFolderAndShowsAnEmptySignIn)
{
    EXPECT_EQ(start(), StartupResult::Finished);
    EXPECT_TRUE(std::filesystem::is_directory(temp_ / "Orvanta"));
    EXPECT_TRUE(journal_.dialogRan);
    // The channel for second starts is open before any window shows.
    EXPECT_TRUE(journal_.hookRanBeforeWindows);
    // With no saved record, the dialog gets an empty name and save flag 0. Its accepted result
    // still reaches the main window as a record without automatic sign-in.
    EXPECT_EQ(journal_.prefilledUser, QString());
    EXPECT_EQ(journal_.prefilledSavePassword, 0);
    ASSERT_TRUE(journal_.record);
    EXPECT_FALSE(journal_.autoSignIn);
    EXPECT_TRUE(journal_.mainWindowRan);
}

TEST_F(StartupTest, SavedUserWithoutAutomaticSignInPrefillsTheName)
{
    writeSignInRecord(0, QStringLiteral("alice"), QStringLiteral("old"));
    EXPECT_EQ(start(), StartupResult::Finished);
    EXPECT_TRUE(journal_.dialogRan);
    EXPECT_EQ(journal_.prefilledUser, QStringLiteral("alice"));
    EXPECT_TRUE(journal_.mainWindowRan);
}

TEST_F(StartupTest, SavedPasswordSignsInWithoutTheDialog)
{
    writeSignInRecord(1, QStringLiteral("bob"), QStringLiteral("pw"));
    EXPECT_EQ(start(), StartupResult::Finished);
    EXPECT_FALSE(journal_.dialogRan);
    ASSERT_TRUE(journal_.record);
    EXPECT_TRUE(journal_.autoSignIn);
    EXPECT_EQ(journal_.record->userName, QStringLiteral("bob"));
    EXPECT_EQ(journal_.record->password, QStringLiteral("pw"));
    EXPECT_TRUE(journal_.mainWindowRan);
}

// A server or network fault kept the saved account from signing in by
// itself: the dialog takes over with the whole saved account, and the window
// runs again once it is signed in; cancelling the dialog ends the run.
TEST_F(StartupTest, AFailedAutomaticSignInHandsTheSavedAccountToTheDialog)
{
    // Both passes share one fixture. The journal is reset and the record rewritten each time, so
    // the second pass starts from the same saved state.
    for (const bool accepted : {true, false}) {
        SCOPED_TRACE(accepted ? "signed in by hand" : "dialog cancelled");
        journal_ = Journal{};
        windows_.script.handOvers = 1;
        windows_.script.dialogAccepts = accepted;
        writeSignInRecord(1, QStringLiteral("bob"), QStringLiteral("pw"));
        EXPECT_EQ(start(), accepted ? StartupResult::Finished : StartupResult::SignInCancelled);
        EXPECT_TRUE(journal_.autoSignIn);
        EXPECT_EQ(journal_.dialogRuns, 1);
        EXPECT_EQ(journal_.prefilledUser, QStringLiteral("bob"));
        EXPECT_EQ(journal_.prefilledPassword, QStringLiteral("pw"));
        EXPECT_EQ(journal_.prefilledSavePassword, 1);
        // Accepted: the first window run hands over, the dialog runs once, and the window runs
        // again, giving 2 runs. Cancelled: 1 window run and SignInCancelled.
        EXPECT_EQ(journal_.mainWindowRuns, accepted ? 2 : 1);
    }
}

struct SavedRecordCase {
    const char* name;
    QByteArray bytes;
    bool signsInAutomatically;
};

// Only a record naming an account the sign-in dialog could have saved signs
// in by itself; any other opens the dialog as if nothing had been saved.
TEST_F(StartupTest, RecordWithoutAUsableUserNameCountsAsNoSavedAccount)
{
    const QByteArray cutInTheUserName =
        QByteArray("\x01\x00\x00\x00\xff\xfe\xff\x00\xff\xfe\xff\x05\x61\x00", 14);
    QByteArray withoutPassword = signInBytes(1, QStringLiteral("bob"), QString());
    // chop(4) removes the last four bytes of the encoded record; the case list expects this
    // shortened record to still sign in automatically.
    withoutPassword.chop(4);
    // The two kMaxSavedUserNameLength cases bracket the limit: exactly the limit signs in, and one
    // more character sends the run to the dialog.
    const SavedRecordCase cases[] = {
        {"only the integer", QByteArray("\x05\x00\x00\x00", 4), false},
        {"cut inside the user name", cutInTheUserName, false},
        {"empty user name", signInBytes(1, QString(), QStringLiteral("pw")), false},
        {"one character over the dialog's limit",
         signInBytes(1, QString(kMaxSavedUserNameLength + 1, QLatin1Char('u')),
                     QStringLiteral("pw")),
         false},
        {"10 kB user name", signInBytes(1, QString(10000, QLatin1Char('u')), QStringLiteral("pw")),
         false},
        {"user name at the dialog's limit",
         signInBytes(1, QString(kMaxSavedUserNameLength, QLatin1Char('u')), QStringLiteral("pw")),
         true},
        {"cut after the user name", withoutPassword, true},
    };
    for (const SavedRecordCase& c : cases) {
        SCOPED_TRACE(c.name);
        journal_ = Journal{};
        writeRaw(kSignInRecordKind, c.bytes);
        EXPECT_EQ(start(), StartupResult::Finished);
        EXPECT_EQ(journal_.autoSignIn, c.signsInAutomatically);
        EXPECT_EQ(journal_.dialogRan, !c.signsInAutomatically);
        // A rejected record must prefill exactly as if no record existed: an empty name and save
        // flag 0.
        if (!c.signsInAutomatically) {
            EXPECT_EQ(journal_.prefilledUser, QString());
            EXPECT_EQ(journal_.prefilledSavePassword, 0);
        }
    }
}

TEST_F(StartupTest, StaleTemporaryFilesOfOurRecordsGoBeforeTheRecordIsRead)
{
    writeSignInRecord(1, QStringLiteral("bob"), QStringLiteral("pw"));
    const auto folder = temp_ / "Orvanta";
    // A killed save leaves "<record file>.XXXXXX" beside each record it writes.
    const std::vector<std::filesystem::path> stale = {
        folder / "account_Orvanta.bin.Ab12Cd", folder / "IP_Orvanta.bin.a1b2c3",
        folder / "contact_Orvanta.bin.ZZZZZZ", folder / "CallLog_Orvanta.bin.000000",
        folder / "SMSLog_Orvanta.bin.xYz987",  folder / "application_Orvanta.bin.Qw3rty",
        folder / "codec_Orvanta.bin.9z9z9z",   folder / "audio_Orvanta.bin.AAAAAA",
        folder / "Network.bin.Net123",
    };
    // Not ours, not a temporary, or not in the data folder itself.
    std::filesystem::create_directory(folder / "recordings");
    // Each kept path differs from a stale one in one respect: an unknown name, a lower-case name,
    // a suffix that is not six characters, a subfolder, or a place outside the data folder.
    const std::vector<std::filesystem::path> kept = {
        folder / "holiday.txt.Ab12Cd",        folder / "other_Orvanta.bin.Ab12Cd",
        folder / "network.bin.Ab12Cd",        folder / "Network.bin.bak",
        folder / "Network.bin.Ab12C",         folder / "recordings" / "Network.bin.Ab12Cd",
        temp_ / "account_Orvanta.bin.Ab12Cd",
    };
    for (const auto& path : stale) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // Every stale file holds a valid record for another user, so the final check on bob shows
        // that the real record was read, not a temporary one.
        file.write(signInBytes(1, QStringLiteral("mallory"), QStringLiteral("x")));
    }
    for (const auto& path : kept) {
        std::ofstream(path) << "the user's";
    }

    EXPECT_EQ(start(), StartupResult::Finished);
    for (const auto& path : stale) {
        EXPECT_FALSE(std::filesystem::exists(path)) << path;
    }
    for (const auto& path : kept) {
        EXPECT_TRUE(std::filesystem::exists(path)) << path;
    }
    EXPECT_TRUE(journal_.autoSignIn);
    ASSERT_TRUE(journal_.record);
    EXPECT_EQ(journal_.record->userName, QStringLiteral("bob"));
}

TEST_F(StartupTest, CancelledSignInNeverShowsTheMainWindow)
{
    windows_.script.dialogAccepts = false;
    // The dialog's refusal ends start-up with its own result, before the main window runs.
    EXPECT_EQ(start(), StartupResult::SignInCancelled);
    EXPECT_FALSE(journal_.mainWindowRan);
}

TEST_F(StartupTest, MissingEngineEndsBeforeAnyDialog)
{
    windows_.script.engineLoads = false;
    // The engine check comes before any sign-in work, so no dialog object is even created.
    EXPECT_EQ(start(), StartupResult::EngineUnavailable);
    EXPECT_FALSE(journal_.dialogCreated);
    EXPECT_FALSE(journal_.mainWindowRan);
}

TEST_F(StartupTest, SecondCopyEndsSilentlyWithoutAnyWindow)
{
    // Holding the guard in this process makes start() find a running copy.
    platform::SingleInstanceGuard firstCopy(kSingleInstanceName);
    ASSERT_TRUE(firstCopy.acquired());
    testing::internal::CaptureStdout();
    EXPECT_EQ(start(), StartupResult::AlreadyRunning);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_FALSE(journal_.mainWindowCreated);
    // The first-copy hook runs only for a copy that got the guard; here it stays at zero.
    EXPECT_EQ(journal_.firstCopyHookRuns, 0);
}

TEST_F(StartupTest, UnusableDataFolderStopsStartUp)
{
    // A plain file named "file" stands where the data folder's parent should be, so the folder
    // cannot be created.
    std::ofstream(temp_ / "file") << "x";
    setenv("ORVANTA_DATA_DIR", (temp_ / "file" / "Orvanta").c_str(), 1);
    testing::internal::CaptureStdout();
    EXPECT_EQ(start(), StartupResult::DataFolderUnusable);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "CreateDirectory failed (20)\n");
    // The data-folder failure stops start-up before the engine is loaded.
    EXPECT_FALSE(journal_.engineLoaded);
    EXPECT_FALSE(journal_.mainWindowRan);
}

}
