/*
 * Holds the engine library for the whole run, forwarding every Engine entry point through call().
 * call() returns -1 when the library is not loaded or lacks that entry point. The library may be
 * loading on a worker thread started by loadInBackground. load, isLoaded, error and therefore
 * every forwarded call wait for that load through finishLoading. running_ follows init and
 * shutdown so a second shutdown does not reach the library. Audio device choices are kept in
 * audioDevices_ and handed to the library once it is loaded.
 */
#include "telephony/EngineHost.h"

#include <QtConcurrent>

namespace orvanta {

EngineHost::~EngineHost()
{
    // The background load is waited for before shutdown, since the worker thread may still be
    // writing library_ when destruction begins.
    finishLoading();
    shutdown();
}

QFuture<bool> EngineHost::loadInBackground()
{
    // Only the first call starts a load. Later calls return the same future.
    if (!loadingStarted_) {
        loadingStarted_ = true;
        // A thread of its own that ends with the load, rather than one of the
        // shared pool's, which would idle on for half a minute.
        loader_.setMaxThreadCount(1);
        loader_.setExpiryTimeout(0);
        // The worker captures this, so the object must stay alive until the load ends, which the
        // destructor ensures.
        loading_ = QtConcurrent::run(&loader_, [this] { return library_.load(path_); });
    }
    return loading_;
}

void EngineHost::finishLoading() const
{
    if (loadingStarted_) {
        // loading_ is mutable so that const accessors such as isLoaded can wait here.
        loading_.waitForFinished();
    }
}

bool EngineHost::load()
{
    finishLoading();
    // When no background load ran, or it failed, the load is tried again here on the calling
    // thread.
    if (!library_.isLoaded() && !library_.load(path_)) {
        return false;
    }
    // Devices chosen before the library was there are handed over once.
    if (!audioDevicesGiven_) {
        audioDevicesGiven_ = true;
        for (const auto& [role, device] : audioDevices_) {
            call(&EngineApi::setAudioDevice, role, device.c_str());
        }
    }
    return true;
}

bool EngineHost::isLoaded() const
{
    finishLoading();
    return library_.isLoaded();
}

int EngineHost::init(int packetTime, int sipPort)
{
    const int result = call(&EngineApi::init, packetTime, sipPort);
    // A refused start of an engine that already runs leaves it running.
    running_ = isLoaded() && (result == 0 || running_);
    return result;
}

int EngineHost::shutdown()
{
    // Returns -1 without touching the library when init never succeeded. running_ is cleared
    // before the call, so a failed shutdown still counts as stopped.
    if (!running_) {
        return -1;
    }
    running_ = false;
    return call(&EngineApi::shutdown);
}

int EngineHost::registerAccount(const char* accountUri, const char* identityUri, const char* realm,
                                const char* user, const char* password, const char* proxyUri,
                                int flag, int rereg, int rtrp, int keep)
{
    return call(&EngineApi::registerAccount, accountUri, identityUri, realm, user, password,
                proxyUri, flag, rereg, rtrp, keep);
}

int EngineHost::makeCall(int accountId, const char* targetUri)
{
    return call(&EngineApi::makeCall, accountId, targetUri);
}

int EngineHost::answerCall(int callId, int code)
{
    return call(&EngineApi::answerCall, callId, code);
}

int EngineHost::releaseCall(int callId)
{
    return call(&EngineApi::releaseCall, callId);
}

int EngineHost::holdCall(int callId)
{
    return call(&EngineApi::holdCall, callId);
}

int EngineHost::retrieveCall(int callId)
{
    return call(&EngineApi::retrieveCall, callId);
}

int EngineHost::xferCall(int callId, const char* targetUri)
{
    return call(&EngineApi::xferCall, callId, targetUri);
}

int EngineHost::callConference(int callId)
{
    return call(&EngineApi::callConference, callId);
}

int EngineHost::dialDtmf(int callId, const char* digit, int mode)
{
    return call(&EngineApi::dialDtmf, callId, digit, mode);
}

int EngineHost::callRecordingStart(int callId, const char* wavPath)
{
    return call(&EngineApi::callRecordingStart, callId, wavPath);
}

int EngineHost::callRecordingStop()
{
    return call(&EngineApi::callRecordingStop);
}

int EngineHost::setCodecPriority(const char* codec, int priority)
{
    return call(&EngineApi::setCodecPriority, codec, priority);
}

int EngineHost::disableUnnamedCodecs()
{
    return call(&EngineApi::disableUnnamedCodecs);
}

int EngineHost::getNumOfCodecs()
{
    return call(&EngineApi::getNumOfCodecs);
}

int EngineHost::getCodec(int index, char* buffer, int capacity)
{
    return call(&EngineApi::getCodec, index, buffer, capacity);
}

int EngineHost::sendMessage(int accountId, const char* recipientUri, const char* text)
{
    return call(&EngineApi::sendMessage, accountId, recipientUri, text);
}

int EngineHost::setLocalSipPort(int port)
{
    return call(&EngineApi::setLocalSipPort, port);
}

int EngineHost::setFirstMediaPort(int port)
{
    return call(&EngineApi::setFirstMediaPort, port);
}

int EngineHost::refreshRegistration(int accountId)
{
    return call(&EngineApi::refreshRegistration, accountId);
}

int EngineHost::setAudioDevice(int role, const char* deviceName)
{
    // Roles outside ORVANTA_AUDIO_CAPTURE..ORVANTA_AUDIO_RINGER are refused before anything is
    // stored.
    if (role < ORVANTA_AUDIO_CAPTURE || role > ORVANTA_AUDIO_RINGER) {
        return -1;
    }
    // A null name is stored as an empty string, the default device.
    audioDevices_[role] = deviceName ? deviceName : "";
    // The caller does not wait for a library still loading: load() hands
    // the choice over.
    if (loadingStarted_ && !loading_.isFinished()) {
        audioDevicesGiven_ = false;
        return -1;
    }
    return call(&EngineApi::setAudioDevice, role, deviceName);
}

int EngineHost::setStunServer(const char* host, int port)
{
    return call(&EngineApi::setStunServer, host, port);
}

int EngineHost::setSipEncryption(int on, int k1, int k0)
{
    return call(&EngineApi::setSipEncryption, on, k1, k0);
}

int EngineHost::setRtpEncryption(int on, int k1, int k0, int flag, int p1, int p2, int p0)
{
    return call(&EngineApi::setRtpEncryption, on, k1, k0, flag, p1, p2, p0);
}

int EngineHost::newSetSipEncryption(int on, int k1, int k0, int k2)
{
    return call(&EngineApi::newSetSipEncryption, on, k1, k0, k2);
}

int EngineHost::setNewRtpEncryption(int on, int k1, int k0, int k2, int flag, int p1, int p2,
                                    int p0)
{
    return call(&EngineApi::setNewRtpEncryption, on, k1, k0, k2, flag, p1, p2, p0);
}

int EngineHost::setSipEncryption2(int on, const char* key)
{
    return call(&EngineApi::setSipEncryption2, on, key);
}

int EngineHost::setRtpEncryption2(int on, const char* key)
{
    return call(&EngineApi::setRtpEncryption2, on, key);
}

void EngineHost::setCallbacks(const EngineCallbacks& callbacks)
{
    // With no loaded library the callbacks are dropped rather than kept, so they must be set again
    // after a later load.
    if (!isLoaded()) {
        return;
    }
    const EngineApi& api = library_.api();
    api.setRegStateCallback(callbacks.registration);
    api.setCallStateCallback(callbacks.callState);
    api.setCallIncomingCallback(callbacks.incoming);
    api.setDtmfDigitCallback(callbacks.dtmf);
    api.setCallHoldConfirmCallback(callbacks.holdConfirm);
    api.setMessageReceivedCallback(callbacks.message);
}

}
