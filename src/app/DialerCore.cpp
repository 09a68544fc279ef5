/*
 * Builds the dialer's parts and connects them so that audio routing, the account in use and record
 * saving follow one another. The constructor starts loading the engine in the background and
 * routes call sound now and after every route change. start() loads the session and the stored
 * records. The remaining methods pass dialling, answering and line queries on to the call parts.
 */
#include "app/DialerCore.h"

#include "app/Replaceable.h"
#include "platform/InstallLayout.h"
#include "platform/NetworkState.h"
#include "records/RecordFile.h"

#include <QCoreApplication>

namespace orvanta {

// When no internet check is supplied, the platform's own check is used. The callbacks given to
// callLog_ reach contacts_ and settings_ only when they are called.
DialerCore::DialerCore(DeploymentSettings deployment, std::filesystem::path engineLibrary,
                       DialerNetwork network)
        : engine_(std::move(engineLibrary)), services_(std::move(deployment)),
          portal_(orReal(std::move(network.portal), services_)),
          provisioning_(orReal(std::move(network.provisioning), services_)),
          internetAvailable_(network.internetAvailable ? std::move(network.internetAvailable)
                                                       : std::function<bool()>([] {
                                                             return platform::isInternetConnected();
                                                         })),
          sounds_(player_,
                  platform::soundFolderFor(QCoreApplication::applicationDirPath().toStdString())),
          callLog_(CallLog::Sources{
              [this](const QString& number) { return contacts_.book().nameForNumber(number); },
              [this] { return settings_.settings().numberOfCalls(); }}),
          balance_(*portal_, session_),
          accountServices_(services_, session_, balance_, std::move(network.services)),
          calls_(engine_, CallPorts{callView_, sounds_, timers_, callLog_, balance_, &audio_}),
          mainWindow_(MainWindowParts{session_, calls_, starter_, *portal_, *provisioning_,
                                      services_, balance_, events_,
                                      [this] { return internetAvailable_(); }}),
          registrationUpkeep_(session_, engine_, calls_,
                              network.systemBus.value_or(QDBusConnection::systemBus())),
          settings_(SettingsFeatureParts{engine_, starter_, session_, calls_, callLogTrimmer_},
                    QCoreApplication::applicationFilePath())
{
    // Meanwhile the windows are built.
    engine_.loadInBackground();
    // Each line's timer tick is handed to that line's call.
    timers_.setTickHandler([this](int line) { calls_.calls().tickLine(line); });
    // Calls, their ring and their tones go to the devices the user chose,
    // or to the system default while a chosen one is missing.
    const auto routeCallSound = [this] {
        // Each route's device is either the user's choice or the system default while that choice
        // is missing.
        const AudioDeviceChoice& devices = audio_.devices();
        const std::string& input = devices.route(AudioRole::Input).device;
        const std::string& output = devices.route(AudioRole::Output).device;
        const std::string& ringer = devices.route(AudioRole::Ringer).device;
        engine_.setAudioDevice(ORVANTA_AUDIO_CAPTURE, input.c_str());
        engine_.setAudioDevice(ORVANTA_AUDIO_PLAYBACK, output.c_str());
        engine_.setAudioDevice(ORVANTA_AUDIO_RINGER, ringer.c_str());
        // The local player gets the ringer and output devices, in that order.
        sounds_.useDevices({ringer, output});
    };
    // Applied once here as well as on each routesChanged, so the engine starts with the chosen
    // devices.
    routeCallSound();
    connect(&audio_.devices(), &AudioDeviceChoice::routesChanged, this, routeCallSound);
    calls_.attach(events_);
    connect(&events_, &EngineEvents::registrationState, &session_, &Session::onRegistrationResult);
    // Every holder of the account and the user name follows the session.
    connect(&session_, &Session::accountChanged, this, [this] {
        const SipAccount& account = session_.account();
        // The calls take the account's handle and registrar host together with the session's user
        // name.
        calls_.useAccount(account.handle, account.registrarHost, session_.userName());
    });
    connect(&session_, &Session::provisioningChanged, this, [this] {
        // A provisioning change may come without a reply; only a present reply reaches services_.
        if (session_.reply()) {
            services_.takeProvisioning(*session_.reply());
        }
    });
    connect(&mainWindow_, &MainWindowModel::ended, this, [this] { player_.stop(); });
    connect(&mainWindow_, &MainWindowModel::opening, this, [this] { settings_.applyAtOpening(); });
    // The stores reach their files before the sign-in records are written.
    connect(&mainWindow_, &MainWindowModel::savingRecords, this, [this] {
        // Both saves block until written, so the sign-in records that follow are written after
        // them.
        contacts_.saveAndWait();
        callLog_.saveAndWait();
    });
    mainWindow_.setFirstAccountSource([this] { return settings_.accounts().firstAccount(); });
}

DialerCore::~DialerCore()
{
    // The engine is shut down before the local player stops.
    engine_.shutdown();
    player_.stop();
}

void DialerCore::start(const SignInRecord& saved, bool autoSignIn)
{
    session_.start(saved, autoSignIn);
    // Contacts first: the call log names its calls after them.
    contacts_.load();
    callLog_.load();
    // Read here as well as by the sign-in dialog, so a start that skips the
    // dialog does not save an empty fail-over record over the real one.
    loadRecordFile(kFailoverRecordKind, session_.failover());
}

void DialerCore::dial(const QString& number, const QString& contactName)
{
    calls_.state().number = number;
    callView_.setNumberDisplay(number);
    // An empty name leaves whatever name the display already shows.
    if (!contactName.isEmpty()) {
        callView_.setContactName(contactName);
    }
    calls_.entry().MakeCall();
}

void DialerCore::answerLine(int line)
{
    // A line out of range or without an incoming call is ignored; with kCallLines lines, a line
    // equal to kCallLines is rejected.
    if (line < 0 || line >= PhoneState::kCallLines || !calls_.state().line(line).incoming()) {
        return;
    }
    // Selects the line first, so MakeCall acts on the line asked for rather than the current one.
    if (line != calls_.state().currentLine) {
        calls_.lines().SelectLine(line);
    }
    calls_.entry().MakeCall();
}

bool DialerCore::selectedLineInUse() const
{
    return calls_.selectedLineInUse();
}

bool DialerCore::callsAllowed() const
{
    return calls_.state().callsAllowed;
}

void DialerCore::setPlacingCallFromView(bool placing)
{
    mainWindow_.setPlacingCallFromView(placing);
}

SignInParts DialerCore::signInParts(SignInMainWindow& mainWindow)
{
    // The internet check is wrapped in a lambda, so the sign-in parts always ask the current
    // check.
    return SignInParts{
        session_,  starter_, *portal_, *provisioning_, [this] { return internetAvailable_(); },
        mainWindow};
}

}
