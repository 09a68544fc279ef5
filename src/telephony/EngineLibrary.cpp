/*
 * Loads the engine's shared library and fills an EngineApi with its entry points, each looked up
 * by its exported name. load unloads any earlier library first, then binds each required symbol
 * through bind, which collects the names that fail to resolve. Three optional symbols are resolved
 * directly and may stay null. If any required name is missing, error_ lists the names, the library
 * is unloaded again and load returns false, so api() never keeps a partial set of required
 * pointers.
 */
#include "telephony/EngineLibrary.h"

namespace orvanta {

namespace {

// Resolves one symbol, typed as the slot's pointer type. A null result only appends the name to
// missing, so a single load reports every absent name together.
template <typename Function>
void bind(const platform::DynamicLibrary& library, const char* name, Function& slot,
          std::vector<std::string>& missing)
{
    slot = library.resolve<Function>(name);
    if (!slot) {
        missing.emplace_back(name);
    }
}

}

bool EngineLibrary::load(const std::filesystem::path& path)
{
    // Drops the earlier library and its pointers before anything else, so a failed reload cannot
    // leave pointers into a library that is gone.
    unload();
    missing_.clear();
    if (!library_.load(path.string())) {
        // On a loader failure, missing_ stays empty and error_ carries the loader's own message.
        error_ = library_.error();
        return false;
    }
    EngineApi& a = api_;
    auto& m = missing_;
    bind(library_, "dll_init", a.init, m);
    bind(library_, "dll_registerAccount", a.registerAccount, m);
    bind(library_, "dll_makeCall", a.makeCall, m);
    bind(library_, "dll_answerCall", a.answerCall, m);
    bind(library_, "dll_releaseCall", a.releaseCall, m);
    bind(library_, "dll_holdCall", a.holdCall, m);
    bind(library_, "dll_retrieveCall", a.retrieveCall, m);
    bind(library_, "dll_xferCall", a.xferCall, m);
    bind(library_, "dll_callConference", a.callConference, m);
    bind(library_, "dll_dialDtmf", a.dialDtmf, m);
    bind(library_, "dll_callRecording_start", a.callRecordingStart, m);
    bind(library_, "dll_callRecording_stop", a.callRecordingStop, m);
    bind(library_, "dll_setCodecPriority", a.setCodecPriority, m);
    bind(library_, "dll_sendMessage", a.sendMessage, m);
    bind(library_, "dll_shutdown", a.shutdown, m);
    bind(library_, "dll_setSIPEncryptionConfiguration", a.setSipEncryption, m);
    bind(library_, "dll_setRTPEncryptionConfiguration", a.setRtpEncryption, m);
    bind(library_, "dll_new_setSIPEncryptionConfiguration", a.newSetSipEncryption, m);
    bind(library_, "dll_set_new_RTPEncryptionConfiguration", a.setNewRtpEncryption, m);
    bind(library_, "dll_setSIPEncryptionConfiguration2", a.setSipEncryption2, m);
    bind(library_, "dll_setRTPEncryptionConfiguration2", a.setRtpEncryption2, m);
    bind(library_, "dll_getNumOfCodecs", a.getNumOfCodecs, m);
    bind(library_, "dll_getCodec", a.getCodec, m);
    bind(library_, "dll_setLocalSipPort", a.setLocalSipPort, m);
    bind(library_, "dll_setFirstMediaPort", a.setFirstMediaPort, m);
    bind(library_, "dll_setStunServer", a.setStunServer, m);
    // These are resolved without bind, so when the symbol is absent the pointer stays null and the
    // load still succeeds; callers test it for null.
    a.setAudioDevice = library_.resolve<decltype(a.setAudioDevice)>("dll_setAudioDevice");
    a.disableUnnamedCodecs =
        library_.resolve<decltype(a.disableUnnamedCodecs)>("dll_disableUnnamedCodecs");
    // These symbols set the engine's event callbacks; their exported names start with "on" rather
    // than "dll_".
    bind(library_, "onRegStateCallback", a.setRegStateCallback, m);
    bind(library_, "onCallStateCallback", a.setCallStateCallback, m);
    bind(library_, "onCallIncoming", a.setCallIncomingCallback, m);
    bind(library_, "onDtmfDigitCallback", a.setDtmfDigitCallback, m);
    bind(library_, "onCallHoldConfirmCallback", a.setCallHoldConfirmCallback, m);
    bind(library_, "onMessageReceivedCallback", a.setMessageReceivedCallback, m);
    a.refreshRegistration =
        library_.resolve<decltype(a.refreshRegistration)>("dll_refreshRegistration");
    // For example, if dll_init and dll_shutdown are absent, error_ reads "missing entry points:
    // dll_init dll_shutdown". missing_ keeps both names for missingEntryPoints().
    if (!missing_.empty()) {
        error_ = "missing entry points:";
        for (const std::string& name : missing_) {
            error_ += " " + name;
        }
        unload();
        return false;
    }
    // A success clears the error left by any earlier failed load.
    error_.clear();
    return true;
}

void EngineLibrary::unload()
{
    library_.unload();
    // Resets every pointer to null, because they pointed into the library just unloaded.
    api_ = EngineApi{};
}

}
