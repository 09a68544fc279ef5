/*
 * Moves network settings between the page's text fields, Network.bin and the engine. The page
 * model loads the stored record into texts. On apply it checks the two port texts for digits and
 * stores the converted values. planEngineNetwork turns a record into the values the engine should
 * use, and applyNetworkSettings reads the file and sets each value on the engine.
 */
#include "settings/NetworkSettings.h"

#include "records/RecordFile.h"
#include "settings/DecimalText.h"

#include <algorithm>

namespace orvanta {

namespace {

constexpr int kHighestPort = 65535;

std::int32_t portValue(const QString& text)
{
    return leadingDecimalValue(text.left(kPortTextLimit));
}

// 0 (an empty field) and negative values such as kAnyFreeSipPortStored are not ports.
bool isPort(std::int32_t value)
{
    return value >= 1 && value <= kHighestPort;
}

// The text passed the digit check: zeros alone ask for any free port.
std::int32_t sipPortValue(const QString& text)
{
    // An empty text does not count as zeros and goes through portValue, while "000" is stored as
    // kAnyFreeSipPortStored.
    const bool zero = !text.isEmpty() && std::all_of(text.cbegin(), text.cend(),
                                                     [](QChar c) { return c == QLatin1Char('0'); });
    return zero ? kAnyFreeSipPortStored : portValue(text);
}

// An empty field for the provisioned port, "0" for any free one.
QString sipPortText(std::int32_t stored)
{
    // For example, a stored 5060 gives "5060" and kAnyFreeSipPortStored gives "0".
    if (stored == 0) {
        return QString();
    }
    return stored == kAnyFreeSipPortStored ? QStringLiteral("0") : QString::number(stored);
}

}

void NetworkPageModel::load()
{
    // The fields are cleared before reading, so no value from an earlier load survives.
    members_ = NetworkPageMembers{};
    applyEnabled_ = false;
    NetworkRecord record;
    // A short file leaves every field empty, as no file does.
    if (!loadDataFile(QLatin1String(kNetworkFileName), record).complete) {
        return;
    }
    members_.sipPortText = sipPortText(record.localSipPort);
    // The STUN and media ports are shown as numbers even when they are 0, unlike the SIP port.
    members_.stunPortText = QString::number(record.stunPort);
    members_.mediaPortText = QString::number(record.mediaPort);
    members_.stunServer = record.stunServer;
}

void NetworkPageModel::onShownOrHidden()
{
    members_.speed = ConnectionSpeed::DialUp;
    applyEnabled_ = false;
}

std::optional<NetworkMessage> NetworkPageModel::apply()
{
    // The STUN port is checked before the SIP port, so with both wrong only the STUN message comes
    // back; nothing is stored then and Apply stays as it was.
    if (firstNonDigit(members_.stunPortText)) {
        return NetworkMessage::StunPortNotNumeric;
    }
    if (firstNonDigit(members_.sipPortText)) {
        return NetworkMessage::SipPortNotNumeric;
    }
    NetworkRecord record;
    record.stunServer = members_.stunServer;
    record.stunPort = portValue(members_.stunPortText);
    record.localSipPort = sipPortValue(members_.sipPortText);
    record.mediaPort = portValue(members_.mediaPortText);
    applyEnabled_ = false;
    saveDataFile(QLatin1String(kNetworkFileName), record);
    return std::nullopt;
}

EngineNetworkPlan planEngineNetwork(const NetworkRecord& record)
{
    EngineNetworkPlan plan;
    // For example, 5060 gives 5060 and kAnyFreeSipPortStored gives kAnyFreePort, while 0 or 70000
    // keep kStartsOwnPort.
    if (isPort(record.localSipPort)) {
        plan.localSipPort = record.localSipPort;
    } else if (record.localSipPort == kAnyFreeSipPortStored) {
        plan.localSipPort = EngineNetworkPlan::kAnyFreePort;
    }
    if (isPort(record.mediaPort)) {
        plan.firstMediaPort = record.mediaPort;
    }
    // A blank server leaves stunServer empty and stunPort at 0; a server stored with port 0 gets
    // kDefaultStunPort.
    const QString server = record.stunServer.trimmed();
    if (!server.isEmpty()) {
        plan.stunServer = server.toUtf8();
        plan.stunPort = isPort(record.stunPort) ? record.stunPort : kDefaultStunPort;
    }
    return plan;
}

EngineNetworkPlan engineNetworkPlan()
{
    NetworkRecord record;
    loadDataFile(QLatin1String(kNetworkFileName), record);
    return planEngineNetwork(record);
}

void applyNetworkSettings(Engine& engine)
{
    // The file is read anew at each call.
    const EngineNetworkPlan plan = engineNetworkPlan();
    engine.setLocalSipPort(plan.localSipPort);
    engine.setFirstMediaPort(plan.firstMediaPort);
    // A server the engine cannot use (a typed "host:port", a blank inside)
    // must not leave an earlier one in place.
    if (engine.setStunServer(plan.stunServer.constData(), plan.stunPort) != 0) {
        engine.setStunServer("", 0);
    }
}

}
