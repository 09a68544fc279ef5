// A stand-in for the SIP engine: records every entry-point call, returns
// results chosen by the test and fires callbacks on its own thread when told.

#include "ScriptedControl.h"

#include "orvanta/engine.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

// Upper bound on the bytes read from any C string argument, so strnlen never scans more than 4096
// bytes.
constexpr size_t kMaxText = 4096;

using Arg = std::optional<std::string>;

// One entry-point call: its name and its arguments rendered as text. nullopt marks an argument
// that was a null pointer.
struct Record {
    std::string name;
    std::vector<Arg> args;
};

// Keeps null apart from empty. A null pointer becomes nullopt, and a string is cut at kMaxText
// bytes.
Arg text(const char* value)
{
    if (!value)
        return std::nullopt;
    return std::string(value, strnlen(value, kMaxText));
}

// Integers are stored as decimal text so every argument can be read back through one text
// interface.
Arg number(long value)
{
    return std::to_string(value);
}

// Copies at most capacity-1 bytes plus a terminator, and always returns the full length so the
// caller can detect truncation. For example, "PCMU/8000/1" into capacity 5 writes "PCMU" and
// returns 11. A null buffer or a capacity of zero or less copies nothing but still returns the
// length.
int copyOut(const std::string& value, char* buffer, int capacity)
{
    if (buffer && capacity > 0) {
        const size_t copied = std::min(value.size(), static_cast<size_t>(capacity) - 1);
        std::memcpy(buffer, value.data(), copied);
        buffer[copied] = '\0';
    }
    return static_cast<int>(value.size());
}

// One thread delivering events in order, like a real engine's thread.
class EventThread {
public:
    // Sets stopping_ under the lock and wakes the worker, then joins it. The worker first drains
    // any events still queued, then returns.
    ~EventThread()
    {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        changed_.notify_all();
        if (thread_.joinable())
            thread_.join();
    }

    // The worker is started on the first post, under the lock, so two concurrent posts cannot both
    // start it. pending_ counts events that are posted but not yet finished.
    void post(std::function<void()> event)
    {
        {
            std::lock_guard lock(mutex_);
            if (!thread_.joinable())
                thread_ = std::thread([this] { run(); });
            queue_.push_back(std::move(event));
            ++pending_;
        }
        changed_.notify_all();
    }

    // True once pending_ is zero, which happens only after the last event has returned, not merely
    // been dequeued. False on timeout.
    bool waitIdle(std::chrono::milliseconds timeout)
    {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, timeout, [this] { return pending_ == 0; });
    }

private:
    // Events run with the lock released, so a callback can post more events, and other threads can
    // post meanwhile, without deadlock. The loop exits only when stopping is set and the queue is
    // empty.
    void run()
    {
        std::unique_lock lock(mutex_);
        for (;;) {
            changed_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
            if (queue_.empty())
                return;
            auto event = std::move(queue_.front());
            queue_.pop_front();
            lock.unlock();
            event();
            lock.lock();
            // Decremented only after the event has run, then waiters are woken, so waitIdle
            // reflects completion.
            --pending_;
            changed_.notify_all();
        }
    }

    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::function<void()>> queue_;
    size_t pending_ = 0;
    bool stopping_ = false;
    std::thread thread_;
};

// Holds all scripted state: recorded calls, results per entry point, id counters, callback slots
// and the event thread. state() gives the single instance.
class ScriptedState {
public:
    // Appends the call and picks its result. The order is: a queued result for that name, oldest
    // first; then a fixed result; then, for dll_registerAccount and dll_makeCall, the next id from
    // that counter; otherwise 0. For example, with 41 and 42 queued for dll_makeCall and the
    // counter at 1, successive calls return 41, 42, 1, 2.
    int record(const char* name, std::vector<Arg> args)
    {
        std::lock_guard lock(mutex_);
        records_.push_back({name, std::move(args)});
        // operator[] inserts an empty queue for a name seen for the first time, and that queue
        // simply stays empty.
        auto& queued = queuedResults_[name];
        if (!queued.empty()) {
            const int result = queued.front();
            queued.pop_front();
            return result;
        }
        const auto fixed = fixedResults_.find(name);
        if (fixed != fixedResults_.end())
            return fixed->second;
        if (std::strcmp(name, "dll_registerAccount") == 0)
            return nextAccountId_++;
        if (std::strcmp(name, "dll_makeCall") == 0)
            return nextCallId_++;
        return 0;
    }

    // Callback slots are not cleared here; only records, results and counters are.
    void reset()
    {
        std::lock_guard lock(mutex_);
        records_.clear();
        queuedResults_.clear();
        fixedResults_.clear();
        nextAccountId_ = 1;
        nextCallId_ = 1;
    }

    // Returns a copy so the caller can read it after the lock is released. Any index out of range,
    // negatives included, gives nullopt.
    std::optional<Record> recordAt(int index)
    {
        std::lock_guard lock(mutex_);
        if (index < 0 || static_cast<size_t>(index) >= records_.size())
            return std::nullopt;
        return records_[static_cast<size_t>(index)];
    }

    int recordCount()
    {
        std::lock_guard lock(mutex_);
        return static_cast<int>(records_.size());
    }

    void setResult(const std::string& name, int result)
    {
        std::lock_guard lock(mutex_);
        fixedResults_[name] = result;
    }

    void queueResult(const std::string& name, int result)
    {
        std::lock_guard lock(mutex_);
        queuedResults_[name].push_back(result);
    }

    // Atomic so the setters, the control functions and the event thread can read and write a slot
    // without taking the mutex.
    std::atomic<OrvantaRegStateCallback> regState{nullptr};
    std::atomic<OrvantaCallStateCallback> callState{nullptr};
    std::atomic<OrvantaCallIncomingCallback> incoming{nullptr};
    std::atomic<OrvantaDtmfDigitCallback> dtmf{nullptr};
    std::atomic<OrvantaCallHoldConfirmCallback> holdConfirm{nullptr};
    std::atomic<OrvantaMessageReceivedCallback> message{nullptr};
    // Declared after the slots, so it is destroyed first and its thread is joined while the slots
    // still exist.
    EventThread events;

private:
    std::mutex mutex_;
    std::vector<Record> records_;
    std::map<std::string, std::deque<int>> queuedResults_;
    std::map<std::string, int> fixedResults_;
    int nextAccountId_ = 1;
    int nextCallId_ = 1;
};

// A function-local static, created on first use by any entry point or control function.
ScriptedState& state()
{
    static ScriptedState instance;
    return instance;
}

// The fixed list that dll_getNumOfCodecs and dll_getCodec report.
const std::vector<std::string>& codecNames()
{
    static const std::vector<std::string> names{"PCMU/8000/1", "PCMA/8000/1", "G729/8000/1",
                                                "GSM/8000/1"};
    return names;
}

// The arguments are captured by value and the slot by reference. The slot is loaded when the event
// runs, not when it is posted, so a callback set or cleared in between is the one used. A null
// slot drops the event.
template <typename Callback, typename... Args>
void deliver(std::atomic<Callback>& slot, Args... args)
{
    state().events.post([&slot, args...] {
        if (auto callback = slot.load())
            callback(args...);
    });
}

}

extern "C" {

// Each engine entry point records its name and arguments and returns whatever record picks for
// that name.
ORVANTA_API int dll_init(int size, int sprt)
{
    return state().record("dll_init", {number(size), number(sprt)});
}

// Pointer arguments go through text, so a null proxyUri is recorded as null, not as empty text.
ORVANTA_API int dll_registerAccount(const char* accountUri, const char* identityUri,
                                    const char* realm, const char* user, const char* password,
                                    const char* proxyUri, int flag, int rereg, int rtrp, int keep)
{
    return state().record("dll_registerAccount",
                          {text(accountUri), text(identityUri), text(realm), text(user),
                           text(password), text(proxyUri), number(flag), number(rereg),
                           number(rtrp), number(keep)});
}

ORVANTA_API int dll_makeCall(int accountId, const char* targetUri)
{
    return state().record("dll_makeCall", {number(accountId), text(targetUri)});
}

ORVANTA_API int dll_answerCall(int callId, int code)
{
    return state().record("dll_answerCall", {number(callId), number(code)});
}

ORVANTA_API int dll_releaseCall(int callId)
{
    return state().record("dll_releaseCall", {number(callId)});
}

ORVANTA_API int dll_holdCall(int callId)
{
    return state().record("dll_holdCall", {number(callId)});
}

ORVANTA_API int dll_retrieveCall(int callId)
{
    return state().record("dll_retrieveCall", {number(callId)});
}

ORVANTA_API int dll_xferCall(int callId, const char* targetUri)
{
    return state().record("dll_xferCall", {number(callId), text(targetUri)});
}

ORVANTA_API int dll_callConference(int callId)
{
    return state().record("dll_callConference", {number(callId)});
}

ORVANTA_API int dll_dialDtmf(int callId, const char* digit, int mode)
{
    return state().record("dll_dialDtmf", {number(callId), text(digit), number(mode)});
}

ORVANTA_API int dll_callRecording_start(int callId, const char* wavPath)
{
    return state().record("dll_callRecording_start", {number(callId), text(wavPath)});
}

ORVANTA_API int dll_callRecording_stop(void)
{
    return state().record("dll_callRecording_stop", {});
}

ORVANTA_API int dll_setCodecPriority(const char* codec, int priority)
{
    return state().record("dll_setCodecPriority", {text(codec), number(priority)});
}

ORVANTA_API int dll_sendMessage(int accountId, const char* recipientUri, const char* message)
{
    return state().record("dll_sendMessage",
                          {number(accountId), text(recipientUri), text(message)});
}

ORVANTA_API int dll_shutdown(void)
{
    return state().record("dll_shutdown", {});
}

ORVANTA_API int dll_setSIPEncryptionConfiguration(int on, int k1, int k0)
{
    return state().record("dll_setSIPEncryptionConfiguration",
                          {number(on), number(k1), number(k0)});
}

ORVANTA_API int dll_setRTPEncryptionConfiguration(int on, int k1, int k0, int flag, int p1, int p2,
                                                  int p0)
{
    return state().record(
        "dll_setRTPEncryptionConfiguration",
        {number(on), number(k1), number(k0), number(flag), number(p1), number(p2), number(p0)});
}

ORVANTA_API int dll_new_setSIPEncryptionConfiguration(int on, int k1, int k0, int k2)
{
    return state().record("dll_new_setSIPEncryptionConfiguration",
                          {number(on), number(k1), number(k0), number(k2)});
}

ORVANTA_API int dll_set_new_RTPEncryptionConfiguration(int on, int k1, int k0, int k2, int flag,
                                                       int p1, int p2, int p0)
{
    return state().record("dll_set_new_RTPEncryptionConfiguration",
                          {number(on), number(k1), number(k0), number(k2), number(flag), number(p1),
                           number(p2), number(p0)});
}

ORVANTA_API int dll_setSIPEncryptionConfiguration2(int on, const char* key)
{
    return state().record("dll_setSIPEncryptionConfiguration2", {number(on), text(key)});
}

ORVANTA_API int dll_setRTPEncryptionConfiguration2(int on, const char* key)
{
    return state().record("dll_setRTPEncryptionConfiguration2", {number(on), text(key)});
}

ORVANTA_API int dll_setLocalSipPort(int port)
{
    return state().record("dll_setLocalSipPort", {number(port)});
}

ORVANTA_API int dll_setFirstMediaPort(int port)
{
    return state().record("dll_setFirstMediaPort", {number(port)});
}

ORVANTA_API int dll_setStunServer(const char* host, int port)
{
    return state().record("dll_setStunServer", {text(host), number(port)});
}

ORVANTA_API int dll_setAudioDevice(int role, const char* deviceName)
{
    return state().record("dll_setAudioDevice", {number(role), text(deviceName)});
}

ORVANTA_API int dll_disableUnnamedCodecs(void)
{
    return state().record("dll_disableUnnamedCodecs", {});
}

// Records the call but always returns the list size; scripted results for this name are ignored.
ORVANTA_API int dll_getNumOfCodecs(void)
{
    state().record("dll_getNumOfCodecs", {});
    return static_cast<int>(codecNames().size());
}

ORVANTA_API int dll_getCodec(int index, char* buffer, int capacity)
{
    // Recorded before the range check, so out-of-range requests are recorded too. They return -1.
    state().record("dll_getCodec", {number(index), number(capacity)});
    if (index < 0 || static_cast<size_t>(index) >= codecNames().size())
        return -1;
    return copyOut(codecNames()[static_cast<size_t>(index)], buffer, capacity);
}

// Each setter stores straight into its atomic slot. Passing null clears the slot, and later events
// for it are dropped.
ORVANTA_API void onRegStateCallback(OrvantaRegStateCallback callback)
{
    state().regState = callback;
}

ORVANTA_API void onCallStateCallback(OrvantaCallStateCallback callback)
{
    state().callState = callback;
}

ORVANTA_API void onCallIncoming(OrvantaCallIncomingCallback callback)
{
    state().incoming = callback;
}

ORVANTA_API void onDtmfDigitCallback(OrvantaDtmfDigitCallback callback)
{
    state().dtmf = callback;
}

ORVANTA_API void onCallHoldConfirmCallback(OrvantaCallHoldConfirmCallback callback)
{
    state().holdConfirm = callback;
}

ORVANTA_API void onMessageReceivedCallback(OrvantaMessageReceivedCallback callback)
{
    state().message = callback;
}

// ---- control ----

SCRIPTED_API void scripted_reset(void)
{
    state().reset();
}

SCRIPTED_API int scripted_recordCount(void)
{
    return state().recordCount();
}

// -1 when the index is out of range; otherwise the name's full length, as copyOut returns it.
SCRIPTED_API int scripted_recordName(int index, char* buffer, int capacity)
{
    const auto record = state().recordAt(index);
    return record ? copyOut(record->name, buffer, capacity) : -1;
}

SCRIPTED_API int scripted_recordArgCount(int index)
{
    const auto record = state().recordAt(index);
    return record ? static_cast<int>(record->args.size()) : -1;
}

// -1 for a bad record or argument index, -2 when the argument was a null pointer, otherwise the
// argument's full text length.
SCRIPTED_API int scripted_recordArg(int index, int arg, char* buffer, int capacity)
{
    const auto record = state().recordAt(index);
    if (!record || arg < 0 || static_cast<size_t>(arg) >= record->args.size())
        return -1;
    const auto& value = record->args[static_cast<size_t>(arg)];
    return value ? copyOut(*value, buffer, capacity) : -2;
}

// A null entry-point name is ignored.
SCRIPTED_API void scripted_setResult(const char* entryPoint, int result)
{
    if (entryPoint)
        state().setResult(entryPoint, result);
}

SCRIPTED_API void scripted_queueResult(const char* entryPoint, int result)
{
    if (entryPoint)
        state().queueResult(entryPoint, result);
}

SCRIPTED_API void scripted_fireRegState(int accountId, int sipCode)
{
    deliver(state().regState, accountId, sipCode);
}

SCRIPTED_API void scripted_fireCallState(int callId, int callState)
{
    deliver(state().callState, callId, callState);
}

// The caller's text is copied now because its pointer need not live until the event runs. A null
// pointer becomes empty text.
SCRIPTED_API void scripted_fireIncoming(int callId, const char* callerUri)
{
    auto& slot = state().incoming;
    state().events.post([&slot, callId, caller = text(callerUri).value_or("")] {
        if (auto callback = slot.load())
            callback(callId, caller.c_str());
    });
}

SCRIPTED_API void scripted_fireDtmf(int callId, int digit)
{
    deliver(state().dtmf, callId, digit);
}

SCRIPTED_API void scripted_fireHoldConfirm(int callId)
{
    deliver(state().holdConfirm, callId);
}

SCRIPTED_API void scripted_fireMessage(const char* senderUri, const char* message)
{
    auto& slot = state().message;
    state().events.post(
        [&slot, sender = text(senderUri).value_or(""), body = text(message).value_or("")] {
            if (auto callback = slot.load())
                callback(sender.c_str(), body.c_str());
        });
}

// A negative timeout becomes 0, which checks once without waiting. Returns 1 when idle and 0 on
// timeout.
SCRIPTED_API int scripted_waitIdle(int timeoutMs)
{
    return state().events.waitIdle(std::chrono::milliseconds(std::max(timeoutMs, 0))) ? 1 : 0;
}

// Takes the exported setter's name, e.g. "onCallIncoming" rather than "onCallIncomingCallback". A
// null or unknown name gives 0.
SCRIPTED_API int scripted_hasCallback(const char* setterName)
{
    if (!setterName)
        return 0;
    const std::string name = setterName;
    auto& s = state();
    if (name == "onRegStateCallback")
        return s.regState.load() != nullptr;
    if (name == "onCallStateCallback")
        return s.callState.load() != nullptr;
    if (name == "onCallIncoming")
        return s.incoming.load() != nullptr;
    if (name == "onDtmfDigitCallback")
        return s.dtmf.load() != nullptr;
    if (name == "onCallHoldConfirmCallback")
        return s.holdConfirm.load() != nullptr;
    if (name == "onMessageReceivedCallback")
        return s.message.load() != nullptr;
    return 0;
}
}
