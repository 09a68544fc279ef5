// The settings through the core: the application file read when the main
// window opens, and a manual account registered from the main window's
// "Login" button, against the scripted engine.
#include "MainWindowHarness.h"
#include "records/RecordFile.h"
#include "settings/NetworkSettings.h"
#include "settings/SettingsRecords.h"
#include "signin/CLogin.h"

#include <QTimer>

namespace {

using namespace orvanta;

// Each test holds one harness and one scripted engine; the harness builds the window on that
// engine, so every engine call the window makes lands in the engine's journal for the test to
// read.
class SettingsWiring : public testing::Test {
protected:
    // Builds the window on the scripted engine and opens it signed in as alice. A test whose
    // settings file must be read at start-up saves that file before calling this.
    void openSignedIn()
    {
        harness_.buildOnScriptedEngine(scripted_);
        harness_.openReady(scripted_, QStringLiteral("alice"));
    }

    // Forwards a call-state event for the given call id through the scripted engine, as the real
    // engine would report it.
    void fire(int callId, int state) { MainWindowHarness::fireCallState(scripted_, callId, state); }

    // Turns each journaled dll_setCodecPriority call into a (codec text, priority) pair, in call
    // order and with repeats kept, so a whole sequence can be compared at once.
    std::vector<std::pair<std::string, int>> codecJournal() const
    {
        std::vector<std::pair<std::string, int>> calls;
        for (const auto& call : scripted_.callsTo("dll_setCodecPriority")) {
            calls.emplace_back(call.textArg(0), call.intArg(1));
        }
        return calls;
    }

    MainWindowHarness harness_;
    test::ScriptedEngine scripted_;
};

// "Login": the typed account becomes the default one, the engine starts
// afresh with the network and codec settings, registers that account, and
// the session, and so the next call, holds it.
TEST_F(SettingsWiring, LoginRegistersTheTypedAccountThroughTheSession)
{
    openSignedIn();
    ASSERT_TRUE(saveDataFile(QLatin1String(kNetworkFileName),
                             NetworkRecord{kAnyFreeSipPortStored, 0, 0, QString()}));
    // The reset comes after start-up so that the journal checked below begins with what the Login
    // did. The result for dll_registerAccount is set after it.
    scripted_.reset();
    constexpr int kManualAccount = 33;
    // The handle 33 returned here must reappear as the session's account handle and as the first
    // argument of dll_makeCall.
    scripted_.setResult("dll_registerAccount", kManualAccount);

    bool filled = false;
    // The dialog is modal, so the click below returns only after the dialog closes. This timer
    // fires 50 ms into the dialog's own event loop, fills it and presses OK. If no CLogin is the
    // active modal widget, filled stays false and the assertion after the click reports it.
    QTimer::singleShot(50, [&filled] {
        auto* login = qobject_cast<CLogin*>(QApplication::activeModalWidget());
        if (!login) {
            return;
        }
        filled = true;
        login->serverEdit()->setText(QStringLiteral("sip.example.net"));
        login->userEdit()->setText(QStringLiteral("carol"));
        login->passwordEdit()->setText(QStringLiteral("carolpw"));
        QTest::mouseClick(login->okButton(), Qt::LeftButton);
    });
    harness_.click(QStringLiteral("Login"));
    ASSERT_TRUE(filled) << "no manual account dialog";

    // Only the calls whose order matters are kept; anything else in the journal is ignored.
    std::vector<std::string> order;
    for (const test::ScriptedEngine::Call& call : scripted_.calls()) {
        if (call.name == "dll_shutdown" || call.name == "dll_setLocalSipPort" ||
            call.name == "dll_init" || call.name == "dll_setCodecPriority" ||
            call.name == "dll_disableUnnamedCodecs" || call.name == "dll_registerAccount") {
            order.push_back(call.name);
        }
    }
    // Shutdown, the port and init come first, then the seven codec priorities, then disabling
    // unnamed codecs, and registration comes last.
    const std::vector<std::string> codecCalls(7, "dll_setCodecPriority");
    std::vector<std::string> expectedOrder{"dll_shutdown", "dll_setLocalSipPort", "dll_init"};
    expectedOrder.insert(expectedOrder.end(), codecCalls.begin(), codecCalls.end());
    expectedOrder.push_back("dll_disableUnnamedCodecs");
    expectedOrder.push_back("dll_registerAccount");
    EXPECT_EQ(order, expectedOrder);
    // The stored kAnyFreeSipPortStored reaches the engine as port 0.
    EXPECT_EQ(scripted_.callsTo("dll_setLocalSipPort").at(0).intArg(0), 0) << "any free port";
    // Start-up wrote the codec file (G729, G723, opus); the engine turns
    // off what neither list names.
    EXPECT_EQ(codecJournal(), (std::vector<std::pair<std::string, int>>{{"G729/8000/1", 255},
                                                                        {"G723/8000/1", 0},
                                                                        {"PCMU/8000/1", 0},
                                                                        {"PCMA/8000/1", 0},
                                                                        {"G729/8000/1", 255},
                                                                        {"G723/8000/1", 254},
                                                                        {"opus/48000/2", 253}}));
    const auto registered = scripted_.callsTo("dll_registerAccount");
    ASSERT_EQ(registered.size(), 1u);
    EXPECT_EQ(registered[0].textArg(0), "sip:carol@sip.example.net");
    EXPECT_EQ(registered[0].textArg(1), "sip:carol@sip.example.net");
    EXPECT_EQ(registered[0].textArg(2), "*");
    EXPECT_EQ(registered[0].textArg(3), "carol");
    EXPECT_EQ(registered[0].textArg(4), "carolpw");
    EXPECT_TRUE(registered[0].isNull(5)) << "no proxy";

    // The session holds the typed account with the engine's handle, and the stored accounts have
    // it as record 1 and as the default.
    const SipAccount& account = harness_.core->session().account();
    EXPECT_EQ(account.user, QStringLiteral("carol"));
    EXPECT_EQ(account.registrarHost, QStringLiteral("sip.example.net"));
    EXPECT_EQ(account.handle, kManualAccount);
    EXPECT_EQ(harness_.core->settings().accounts().record(1).accountUser, QStringLiteral("carol"));
    EXPECT_EQ(harness_.core->settings().accounts().defaultNumber(), std::optional<int>(1));

    // A 200 registration for handle 33 puts "Ready : carol" in the status, waited for up to 2000
    // ms.
    scripted_.fireRegistration(kManualAccount, 200);
    ASSERT_TRUE(QTest::qWaitFor([this] { return harness_.status() == "Ready : carol"; }, 2000))
        << harness_.status().toStdString();
    scripted_.setResult("dll_makeCall", 7);
    harness_.core->dial(QStringLiteral("200"));
    const auto dialled = scripted_.callsTo("dll_makeCall");
    ASSERT_EQ(dialled.size(), 1u);
    EXPECT_EQ(dialled[0].intArg(0), kManualAccount);
    EXPECT_EQ(dialled[0].textArg(1), "sip:200@sip.example.net");
}

// An application file present at start: the main window stays on top, each
// call list keeps 3 calls, and recordings go to the chosen folder.
TEST_F(SettingsWiring, TheApplicationFileTakesEffectWhenTheWindowOpens)
{
    const QString folder = QString::fromStdString((harness_.temp / "calls").string());
    ApplicationRecord record;
    record.alwaysOnTop = 1;
    record.confirmOnClose = 1;
    record.launchAtStart = 0;
    record.numberOfCalls = QStringLiteral("3");
    record.recordingFolder = folder;
    // The record is saved before the window opens, so it is start-up that reads it.
    ASSERT_TRUE(saveRecordFile(kApplicationRecordKind, record));
    openSignedIn();

    EXPECT_TRUE(harness_.window()->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(harness_.core->settings().settings().confirmOnClose());

    // Call 7 is connected before Record, and the recording file's folder must be the configured
    // one.
    scripted_.setResult("dll_makeCall", 7);
    harness_.core->dial(QStringLiteral("4420"));
    fire(7, ORVANTA_CALL_CONNECTED);
    harness_.click(QStringLiteral("Record"));
    const auto recordings = scripted_.callsTo("dll_callRecording_start");
    ASSERT_EQ(recordings.size(), 1u);
    EXPECT_EQ(QFileInfo(QString::fromStdString(recordings[0].textArg(1))).absolutePath(), folder);
    fire(7, ORVANTA_CALL_DISCONNECTED);

    // Incoming calls 20 to 23 come from 4420 to 4423, and each is disconnected unanswered, so each
    // becomes a missed call. waitIdle and processEvents let the core take in the incoming call
    // before its disconnect. With the limit at 3, 4420 is dropped and the list holds 4421 to 4423,
    // oldest first.
    for (int call = 0; call < 4; ++call) {
        scripted_.fireIncoming(20 + call, "sip:442" + std::to_string(call) + "@10.0.0.1");
        ASSERT_TRUE(scripted_.waitIdle());
        QCoreApplication::processEvents();
        fire(20 + call, ORVANTA_CALL_DISCONNECTED);
    }
    const CallLog::List& missed = harness_.core->callLog().list(CallKind::Missed);
    ASSERT_EQ(missed.size(), 3u);
    EXPECT_EQ(missed[0].entry.number, QStringLiteral("4421")) << "the oldest went";
    EXPECT_EQ(missed[2].entry.number, QStringLiteral("4423"));
}

}
