// The C entry points: argument checks and id allocation on the caller's
// thread, everything else queued for the engine thread.

#include "Callbacks.h"
#include "EngineThread.h"
#include "LinphoneEngine.h"

#include "orvanta/engine.h"

#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace orvanta::engine {

Callbacks& callbacks()
{
    static Callbacks instance;
    return instance;
}

namespace {

// Bounds every text argument: SIP URIs, names, passwords and message bodies.
constexpr size_t kMaxText = 4096;

// One start of the engine. Its thread sets the core up while the caller
// goes on; work posted meanwhile waits for the setup.
struct Runtime {
    std::unique_ptr<LinphoneEngine> engine;
    std::unique_ptr<EngineThread> thread;
    int sipPort = 0;  // the explicit port asked for, 0 for any

    // Accounts and calls handed out while the setup runs: a setup that fails
    // drops their queued work and answers for them instead.
    std::mutex startMutex;
    bool ready = false;
    bool failed = false;
    std::vector<int> startingAccounts;
    std::vector<int> startingCalls;
    std::condition_variable startSettled;

    // Whether the setup succeeded, waiting for it at most `bound`.
    bool waitUntilStarted(std::chrono::milliseconds bound)
    {
        std::unique_lock lock(startMutex);
        startSettled.wait_for(lock, bound, [this] { return ready || failed; });
        return ready;
    }

    // Set once the engine has reported its last event.
    std::mutex silentMutex;
    std::condition_variable silentChanged;
    bool silent = false;

    void markSilent()
    {
        {
            std::lock_guard lock(silentMutex);
            silent = true;
        }
        silentChanged.notify_all();
    }
    void waitUntilSilent()
    {
        std::unique_lock lock(silentMutex);
        silentChanged.wait(lock, [this] { return silent; });
    }
    bool hasFailed()
    {
        std::lock_guard lock(startMutex);
        return failed;
    }
};

std::mutex runtimeMutex;
std::shared_ptr<Runtime> runtime;
// The last engine dll_shutdown stopped, while it ends its calls, unregisters
// and closes its sockets; the next start waits for it on its own thread, and
// unloading the library waits for it here.
std::shared_ptr<Runtime> retiring;
std::atomic<int> nextCallId{1};
std::atomic<int> nextAccountId{1};
std::atomic<bool> encryptionOn{false};
std::mutex networkMutex;
NetworkOptions network;
// Kept across starts, like the network settings.
std::mutex soundMutex;
SoundDeviceNames soundDevices;

// The service's key material. Only the on/off switch acts (TLS signalling and
// mandatory SRTP); the numbers and the key text are kept as given.
struct EncryptionKeys {
    std::vector<int> numbers;
    std::string text;
};
std::mutex keysMutex;
EncryptionKeys keys;

std::shared_ptr<Runtime> current()
{
    std::lock_guard lock(runtimeMutex);
    return runtime;
}

// The codecs come from the started core: a listing asked for while the
// engine starts waits for the start, within a bound.
constexpr std::chrono::seconds kCodecListingWait{5};

std::vector<std::string> codecNamesOf(const std::shared_ptr<Runtime>& running)
{
    if (!running || !running->waitUntilStarted(kCodecListingWait))
        return {};
    return running->engine->codecNames();
}

// Queues work for the engine; false when no engine is running.
bool post(const std::shared_ptr<Runtime>& running, std::function<void(LinphoneEngine&)> work)
{
    if (!running)
        return false;
    LinphoneEngine* engine = running->engine.get();
    return running->thread->post([engine, work = std::move(work)] { work(*engine); });
}

bool post(std::function<void(LinphoneEngine&)> work)
{
    return post(current(), std::move(work));
}

enum class Handed { Account, Call };

// Queues the work that answers for a new account or call id; while the
// engine is still starting, the id is noted so that a failed start can
// answer for it.
bool postFor(Handed kind, int id, std::function<void(LinphoneEngine&)> work)
{
    auto running = current();
    if (!running)
        return false;
    std::lock_guard lock(running->startMutex);
    if (running->failed || !post(running, std::move(work)))
        return false;
    if (!running->ready)
        (kind == Handed::Account ? running->startingAccounts : running->startingCalls)
            .push_back(id);
    return true;
}

// On the engine thread of a start whose setup failed.
void answerForStartingIds(Runtime& failed)
{
    std::vector<int> accounts, calls;
    {
        std::lock_guard lock(failed.startMutex);
        failed.failed = true;
        accounts.swap(failed.startingAccounts);
        calls.swap(failed.startingCalls);
    }
    failed.startSettled.notify_all();
    std::fprintf(stderr, "orvanta engine: the SIP engine could not start\n");
    // Nothing can reach the registrar without a running engine.
    for (int id : accounts)
        callbacks().reportRegistration(id, 408);
    for (int id : calls)
        callbacks().reportCallState(id, ORVANTA_CALL_DISCONNECTED);
    failed.markSilent();
}

// Whether another socket holds the UDP port the engine is asked to bind.
bool udpPortTaken(int port, const std::string& bindAddress)
{
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    if (bindAddress.empty() || ::inet_pton(AF_INET, bindAddress.c_str(), &address.sin_addr) != 1)
        address.sin_addr.s_addr = htonl(INADDR_ANY);
    const bool taken = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 &&
                       errno == EADDRINUSE;
    ::close(fd);
    return taken;
}

bool validText(const char* text, bool mayBeEmpty = false)
{
    if (!text)
        return false;
    const size_t length = strnlen(text, kMaxText + 1);
    return length <= kMaxText && (mayBeEmpty || length > 0);
}

std::string textOrEmpty(const char* text)
{
    return validText(text, true) ? std::string(text) : std::string();
}

int status(bool ok)
{
    return ok ? 0 : -1;
}

int setEncryption(int on, std::vector<int> numbers, const char* text = nullptr)
{
    encryptionOn = on != 0;
    std::lock_guard lock(keysMutex);
    keys.numbers = std::move(numbers);
    if (text)
        keys.text = textOrEmpty(text);
    return 0;
}

}

}

using namespace orvanta::engine;

extern "C" {

ORVANTA_API int dll_init(int size, int sprt)
{
    std::lock_guard lock(runtimeMutex);
    if (runtime) {
        if (!runtime->hasFailed())
            return -1;
        // A start that failed on its thread: that thread has ended.
        runtime->thread->join();
        runtime.reset();
    }
    StartOptions options{size, sprt, {}};
    {
        std::lock_guard networkLock(networkMutex);
        options.network = network;
    }
    const int sipPort = options.network.sipPort.value_or(options.sipPort);
    const int explicitPort = sipPort > 0 && sipPort <= 65535 ? sipPort : 0;
    EngineSettings settings = EngineSettings::fromEnvironment();
    // A taken port is refused here, before anything is queued; the port of
    // the engine still stopping is free by the time the new one binds.
    const bool heldByStoppingEngine = retiring && retiring->sipPort == explicitPort;
    if (explicitPort && !heldByStoppingEngine && udpPortTaken(explicitPort, settings.bindAddress))
        return -1;
    // Encryption is chosen anew for every start.
    encryptionOn = false;
    auto fresh = std::make_shared<Runtime>();
    fresh->sipPort = explicitPort;
    fresh->engine = std::make_unique<LinphoneEngine>(std::move(settings), nextCallId);
    fresh->thread = std::make_unique<EngineThread>();
    LinphoneEngine* engine = fresh->engine.get();
    EngineThread* thread = fresh->thread.get();
    Runtime* starting = fresh.get();
    // The setup runs on the engine thread: the caller does not wait for the
    // previous engine to finish stopping nor for the core to start.
    SoundDeviceNames devices;
    {
        std::lock_guard soundLock(soundMutex);
        devices = soundDevices;
    }
    auto setup = [engine, thread, starting, options, devices,
                  previous = std::move(retiring)]() mutable {
        if (previous) {
            previous->thread->join();
            previous.reset();
        }
        if (!engine->start(options))
            return false;
        engine->useSoundDevices(devices);
        thread->useSleeper(engine->sleeper());
        {
            std::lock_guard startLock(starting->startMutex);
            starting->ready = true;
            starting->startingAccounts.clear();
            starting->startingCalls.clear();
        }
        starting->startSettled.notify_all();
        return true;
    };
    fresh->thread->start(std::move(setup),
                         {[engine] { engine->iterate(); }, [engine] { return engine->nextWait(); }},
                         false, [starting] { answerForStartingIds(*starting); });
    runtime = std::move(fresh);
    return 0;
}

ORVANTA_API int dll_shutdown(void)
{
    std::shared_ptr<Runtime> stopping;
    {
        std::lock_guard lock(runtimeMutex);
        // A callback cannot stop the thread it runs on.
        if (!runtime || runtime->thread->isCurrentThread())
            return -1;
        stopping = std::move(runtime);
    }
    // The caller waits only for the engine to report every call ended and
    // fall silent; ending the calls on the wire, unregistering and closing
    // the core go on behind.
    LinphoneEngine* engine = stopping->engine.get();
    Runtime* silencing = stopping.get();
    // Refused only by a start that failed, which falls silent by itself.
    stopping->thread->post([engine, silencing] {
        engine->fallSilent();
        silencing->markSilent();
    });
    stopping->waitUntilSilent();
    stopping->thread->requestStop([engine] { engine->shutdown(); });
    std::lock_guard lock(runtimeMutex);
    // Every start takes the engine stopped before it along, so this slot is
    // free; should it not be, the older engine is waited for.
    if (retiring)
        retiring->thread->join();
    retiring = std::move(stopping);
    return 0;
}

ORVANTA_API int dll_registerAccount(const char* accountUri, const char* identityUri,
                                    const char* realm, const char* user, const char* password,
                                    const char* proxyUri, int /*flag*/, int rereg, int rtrp,
                                    int keep)
{
    if (!validText(accountUri) || !validText(user) || !validText(password, true))
        return -1;
    AccountRequest request;
    request.accountUri = accountUri;
    request.identityUri = textOrEmpty(identityUri);
    request.realm = textOrEmpty(realm);
    request.user = user;
    request.password = password;
    request.proxyUri = textOrEmpty(proxyUri);
    request.expiresSeconds = rereg > 0 ? rereg : 3600;
    request.firstRtpPort = rtrp > 0 && rtrp <= 65535 ? rtrp : 0;
    request.keepAliveSeconds = keep > 0 && keep <= 3600 ? keep : 0;
    request.encrypted = encryptionOn.load();
    const int accountId = nextAccountId.fetch_add(1);
    if (!postFor(Handed::Account, accountId, [accountId, request](LinphoneEngine& engine) {
            engine.registerAccount(accountId, request);
        }))
        return -1;
    return accountId;
}

ORVANTA_API int dll_refreshRegistration(int accountId)
{
    if (accountId <= 0)
        return -1;
    return status(
        post([accountId](LinphoneEngine& engine) { engine.refreshRegistration(accountId); }));
}

ORVANTA_API int dll_makeCall(int accountId, const char* targetUri)
{
    if (accountId <= 0 || !validText(targetUri))
        return -1;
    const int callId = nextCallId.fetch_add(1);
    std::string target = targetUri;
    if (!postFor(Handed::Call, callId, [callId, accountId, target](LinphoneEngine& engine) {
            engine.makeCall(callId, accountId, target);
        }))
        return -1;
    return callId;
}

ORVANTA_API int dll_answerCall(int callId, int code)
{
    return status(
        post([callId, code](LinphoneEngine& engine) { engine.answerCall(callId, code); }));
}

ORVANTA_API int dll_releaseCall(int callId)
{
    return status(post([callId](LinphoneEngine& engine) { engine.releaseCall(callId); }));
}

ORVANTA_API int dll_holdCall(int callId)
{
    return status(post([callId](LinphoneEngine& engine) { engine.holdCall(callId); }));
}

ORVANTA_API int dll_retrieveCall(int callId)
{
    return status(post([callId](LinphoneEngine& engine) { engine.retrieveCall(callId); }));
}

ORVANTA_API int dll_xferCall(int callId, const char* targetUri)
{
    if (!validText(targetUri))
        return -1;
    const int legId = nextCallId.fetch_add(1);
    std::string target = targetUri;
    return status(postFor(Handed::Call, legId, [callId, legId, target](LinphoneEngine& engine) {
        engine.transferCall(callId, legId, target);
    }));
}

ORVANTA_API int dll_callConference(int /*callId*/)
{
    auto running = current();
    if (!running || running->engine->registeredAccounts() == 0)
        return -1;
    return status(post([](LinphoneEngine& engine) { engine.conference(); }));
}

ORVANTA_API int dll_dialDtmf(int callId, const char* digit, int /*mode*/)
{
    if (!digit || digit[0] == '\0' || !std::strchr("0123456789*#ABCDabcd", digit[0]))
        return -1;
    const char tone = static_cast<char>(digit[0] >= 'a' ? digit[0] - 'a' + 'A' : digit[0]);
    return status(post([callId, tone](LinphoneEngine& engine) { engine.sendDtmf(callId, tone); }));
}

ORVANTA_API int dll_callRecording_start(int callId, const char* wavPath)
{
    if (!validText(wavPath))
        return -1;
    std::string path = wavPath;
    return status(
        post([callId, path](LinphoneEngine& engine) { engine.startRecording(callId, path); }));
}

ORVANTA_API int dll_callRecording_stop(void)
{
    return status(post([](LinphoneEngine& engine) { engine.stopRecording(); }));
}

ORVANTA_API int dll_setCodecPriority(const char* codec, int priority)
{
    if (!validText(codec))
        return -1;
    std::string name = codec;
    return status(post(
        [name, priority](LinphoneEngine& engine) { engine.setCodecPriority(name, priority); }));
}

ORVANTA_API int dll_disableUnnamedCodecs(void)
{
    return status(post([](LinphoneEngine& engine) { engine.disableUnnamedCodecs(); }));
}

ORVANTA_API int dll_sendMessage(int accountId, const char* recipientUri, const char* text)
{
    if (!validText(recipientUri) || !validText(text, true))
        return -1;
    std::string recipient = recipientUri;
    std::string body = text;
    return status(post([accountId, recipient, body](LinphoneEngine& engine) {
        engine.sendMessage(accountId, recipient, body);
    }));
}

ORVANTA_API int dll_setSIPEncryptionConfiguration(int on, int k1, int k0)
{
    return setEncryption(on, {k1, k0});
}

ORVANTA_API int dll_setRTPEncryptionConfiguration(int on, int k1, int k0, int flag, int p1, int p2,
                                                  int p0)
{
    return setEncryption(on, {k1, k0, flag, p1, p2, p0});
}

ORVANTA_API int dll_new_setSIPEncryptionConfiguration(int on, int k1, int k0, int k2)
{
    return setEncryption(on, {k1, k0, k2});
}

ORVANTA_API int dll_set_new_RTPEncryptionConfiguration(int on, int k1, int k0, int k2, int flag,
                                                       int p1, int p2, int p0)
{
    return setEncryption(on, {k1, k0, k2, flag, p1, p2, p0});
}

ORVANTA_API int dll_setSIPEncryptionConfiguration2(int on, const char* key)
{
    return setEncryption(on, {}, key);
}

ORVANTA_API int dll_setRTPEncryptionConfiguration2(int on, const char* key)
{
    return setEncryption(on, {}, key);
}

ORVANTA_API int dll_setLocalSipPort(int port)
{
    if (port < -1 || port > 65535)
        return -1;
    std::lock_guard lock(networkMutex);
    network.sipPort = port >= 0 ? std::optional<int>(port) : std::nullopt;
    return 0;
}

ORVANTA_API int dll_setFirstMediaPort(int port)
{
    if (port < -1 || port > 65535)
        return -1;
    std::lock_guard lock(networkMutex);
    network.firstRtpPort = port >= 0 ? std::optional<int>(port) : std::nullopt;
    return 0;
}

ORVANTA_API int dll_setStunServer(const char* host, int port)
{
    const std::string name = textOrEmpty(host);
    if (name.size() > 255 || port < 0 || port > 65535 ||
        name.find_first_of(" \t\r\n:;<>\"") != std::string::npos)
        return -1;
    std::lock_guard lock(networkMutex);
    network.stunHost = name;
    network.stunPort = port > 0 ? port : 3478;
    return 0;
}

ORVANTA_API int dll_setAudioDevice(int role, const char* deviceName)
{
    const std::optional<SoundRole> which = soundRoleOf(role);
    if (!which || (deviceName && !validText(deviceName, true)))
        return -1;
    SoundDeviceNames devices;
    {
        std::lock_guard lock(soundMutex);
        soundDevices[*which] = textOrEmpty(deviceName);
        devices = soundDevices;
    }
    post([devices](LinphoneEngine& engine) { engine.useSoundDevices(devices); });
    return 0;
}

ORVANTA_API int dll_getNumOfCodecs(void)
{
    return static_cast<int>(codecNamesOf(current()).size());
}

ORVANTA_API int dll_getCodec(int index, char* buffer, int capacity)
{
    if (index < 0)
        return -1;
    const auto names = codecNamesOf(current());
    if (static_cast<size_t>(index) >= names.size())
        return -1;
    const std::string& name = names[static_cast<size_t>(index)];
    if (buffer && capacity > 0) {
        const size_t copied = std::min(name.size(), static_cast<size_t>(capacity) - 1);
        std::memcpy(buffer, name.data(), copied);
        buffer[copied] = '\0';
    }
    return static_cast<int>(name.size());
}

ORVANTA_API void onRegStateCallback(OrvantaRegStateCallback callback)
{
    callbacks().registration = callback;
}

ORVANTA_API void onCallStateCallback(OrvantaCallStateCallback callback)
{
    callbacks().callState = callback;
}

ORVANTA_API void onCallIncoming(OrvantaCallIncomingCallback callback)
{
    callbacks().incoming = callback;
}

ORVANTA_API void onDtmfDigitCallback(OrvantaDtmfDigitCallback callback)
{
    callbacks().dtmf = callback;
}

ORVANTA_API void onCallHoldConfirmCallback(OrvantaCallHoldConfirmCallback callback)
{
    callbacks().holdConfirm = callback;
}

ORVANTA_API void onMessageReceivedCallback(OrvantaMessageReceivedCallback callback)
{
    callbacks().message = callback;
}
}
