/*
 * Records each engine call as a text line, such as "holdCall(7)", in journal so tests can compare
 * what the controller asked for. Every entry point goes through note(), which formats the name and
 * arguments and returns 0 when loaded_ is set, or -1 when it is not. init() sets running_, and
 * registerAccount and shutdown check it. makeCall hands out increasing ids from nextCallId.
 * setCallbacks keeps the callbacks so tests can raise engine events.
 */
#include "FakeEngine.h"

namespace orvanta::test {

namespace {

// Strings are quoted and a null pointer is written as null, so the two stay distinct in the
// journal.
std::string describe(const char* text)
{
    return text ? "\"" + std::string(text) + "\"" : "null";
}

std::string describe(int value)
{
    return std::to_string(value);
}

}

// The fold puts a comma before every argument but the first. For example, note("dialDtmf", 7, "5",
// 1) records dialDtmf(7,"5",1).
template <typename... Args>
int FakeEngine::note(const char* name, Args... args)
{
    std::string line = name;
    line += '(';
    bool first = true;
    ((line += (first ? "" : ","), line += describe(args), first = false), ...);
    line += ')';
    journal.push_back(line);
    return loaded_ ? 0 : -1;
}

std::vector<std::string> FakeEngine::callsTo(const std::string& name) const
{
    std::vector<std::string> found;
    for (const std::string& line : journal) {
        // Matching on the name plus "(" keeps "sip" from also finding "sipPort" or "sip2" entries.
        if (line.compare(0, name.size() + 1, name + "(") == 0) {
            found.push_back(line);
        }
    }
    return found;
}

int FakeEngine::init(int packetTime, int sipPort)
{
    const int result = note("init", packetTime, sipPort);
    // running_ is set only when init succeeded, which needs loaded_.
    running_ = result == 0;
    return result;
}

int FakeEngine::registerAccount(const char* accountUri, const char* identityUri, const char* realm,
                                const char* user, const char* password, const char* proxyUri,
                                int flag, int rereg, int rtrp, int keep)
{
    note("registerAccount", accountUri, identityUri, realm, user, password, proxyUri, flag, rereg,
         rtrp, keep);
    // The account handle is given only after a successful init, otherwise -1.
    return running_ ? accountHandle : -1;
}

int FakeEngine::makeCall(int accountId, const char* targetUri)
{
    note("makeCall", accountId, targetUri);
    // Each placed call gets the next id; when not loaded the call is still recorded but gets -1
    // and no id is used.
    return loaded_ ? nextCallId++ : -1;
}

int FakeEngine::answerCall(int callId, int code)
{
    return note("answerCall", callId, code);
}

int FakeEngine::releaseCall(int callId)
{
    return note("releaseCall", callId);
}

int FakeEngine::holdCall(int callId)
{
    return note("holdCall", callId);
}

int FakeEngine::retrieveCall(int callId)
{
    return note("retrieveCall", callId);
}

int FakeEngine::xferCall(int callId, const char* targetUri)
{
    return note("xferCall", callId, targetUri);
}

int FakeEngine::callConference(int callId)
{
    return note("callConference", callId);
}

int FakeEngine::dialDtmf(int callId, const char* digit, int mode)
{
    return note("dialDtmf", callId, digit, mode);
}

int FakeEngine::callRecordingStart(int callId, const char* wavPath)
{
    return note("callRecordingStart", callId, wavPath);
}

int FakeEngine::callRecordingStop()
{
    return note("callRecordingStop");
}

int FakeEngine::setCodecPriority(const char* codec, int priority)
{
    return note("codec", codec, priority);
}

int FakeEngine::disableUnnamedCodecs()
{
    return note("disableUnnamedCodecs");
}

int FakeEngine::sendMessage(int accountId, const char* recipientUri, const char* text)
{
    return note("sendMessage", accountId, recipientUri, text);
}

int FakeEngine::refreshRegistration(int accountId)
{
    return note("refreshRegistration", accountId);
}

int FakeEngine::setLocalSipPort(int port)
{
    return note("sipPort", port);
}

int FakeEngine::setFirstMediaPort(int port)
{
    return note("mediaPort", port);
}

int FakeEngine::setStunServer(const char* host, int port)
{
    return note("stun", host, port);
}

int FakeEngine::setAudioDevice(int role, const char* deviceName)
{
    return note("audioDevice", role, deviceName);
}

int FakeEngine::shutdown()
{
    // Shutting down while not running records nothing and returns -1, so only one shutdown appears
    // per init.
    if (!running_) {
        return -1;
    }
    running_ = false;
    return note("shutdown");
}

int FakeEngine::setSipEncryption(int on, int k1, int k0)
{
    return note("sip", on, k1, k0);
}

int FakeEngine::setRtpEncryption(int on, int k1, int k0, int flag, int p1, int p2, int p0)
{
    return note("rtp", on, k1, k0, flag, p1, p2, p0);
}

int FakeEngine::newSetSipEncryption(int on, int k1, int k0, int k2)
{
    return note("newSip", on, k1, k0, k2);
}

int FakeEngine::setNewRtpEncryption(int on, int k1, int k0, int k2, int flag, int p1, int p2,
                                    int p0)
{
    return note("newRtp", on, k1, k0, k2, flag, p1, p2, p0);
}

int FakeEngine::setSipEncryption2(int on, const char* key)
{
    return note("sip2", on, key);
}

int FakeEngine::setRtpEncryption2(int on, const char* key)
{
    return note("rtp2", on, key);
}

void FakeEngine::setCallbacks(const EngineCallbacks& set)
{
    callbacks = set;
    // Setting callbacks is also journaled, so tests can see when and how often they were set.
    journal.push_back("callbacks");
}

}
