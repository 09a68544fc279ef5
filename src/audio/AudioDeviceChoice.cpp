/*
 * Keeps the chosen device for each audio role in step with the sound server. Choices come from the
 * record file through load() or from setChoices(), and every change, like every server change,
 * goes through reroute(). reroute() asks routeDevices for new routes and notices, given the routes
 * each role had before. Saves run on a single-thread pool so they land in order, and the
 * destructor waits for that pool. devicesChanged fires only when the listing of state, names and
 * descriptions differs from the last one.
 */
#include "audio/AudioDeviceChoice.h"

#include "records/RecordFile.h"

namespace orvanta {

namespace {

// What the device lists show: the state and each device's name and
// description.
std::vector<std::string> listing(const platform::SoundServerView& view)
{
    // The server state is the first row, so a change of state alone already counts as a different
    // listing.
    std::vector<std::string> rows{std::to_string(static_cast<int>(view.state))};
    for (const auto* list : {&view.outputs, &view.inputs}) {
        for (const platform::SoundDeviceInfo& d : *list) {
            rows.push_back(d.name + '\n' + d.description);
        }
        // An empty row closes each list. A device that moves from the outputs to the inputs
        // therefore still changes the listing.
        rows.emplace_back();
    }
    return rows;
}

ChosenDevice chosenFrom(const QString& name, const QString& description)
{
    // An empty name gives the default choice. So does a name or description over kMaxNameLength
    // characters: a 600-character name read from the file drops its description with it.
    const bool usable = !name.isEmpty() && name.size() <= AudioDeviceChoice::kMaxNameLength &&
                        description.size() <= AudioDeviceChoice::kMaxNameLength;
    if (!usable) {
        return {};
    }
    return {name.toStdString(), description.toStdString()};
}

}

AudioChoices choicesFromRecord(const AudioDeviceRecord& record)
{
    AudioChoices choices;
    choices[AudioRole::Input] = chosenFrom(record.inputDevice, record.inputDescription);
    choices[AudioRole::Output] = chosenFrom(record.outputDevice, record.outputDescription);
    choices[AudioRole::Ringer] = chosenFrom(record.ringerDevice, record.ringerDescription);
    return choices;
}

AudioDeviceRecord recordFromChoices(const AudioChoices& choices)
{
    auto text = [](const std::string& s) { return QString::fromStdString(s); };
    return {text(choices[AudioRole::Input].name),  text(choices[AudioRole::Input].description),
            text(choices[AudioRole::Output].name), text(choices[AudioRole::Output].description),
            text(choices[AudioRole::Ringer].name), text(choices[AudioRole::Ringer].description)};
}

AudioDeviceChoice::AudioDeviceChoice(platform::SoundServer& server, QObject* parent)
        : QObject(parent), server_(server)
{
    saver_.setMaxThreadCount(1);
    // choices_ is still default-constructed here, so routes start from what the default choice
    // gives.
    routes_ = initialRoutes(choices_);
    connect(&server_, &platform::SoundServer::changed, this, &AudioDeviceChoice::serverChanged);
    listed_ = listing(server_.view());
    // previous is routes_ itself, so nothing counts as a fresh pick on construction.
    reroute(routes_);
}

AudioDeviceChoice::~AudioDeviceChoice()
{
    saver_.waitForDone();
}

void AudioDeviceChoice::load()
{
    AudioDeviceRecord record;
    loadRecordFile(kAudioDeviceRecordKind, record);
    const AudioChoices saved = choicesFromRecord(record);
    // Built from the loaded choices rather than routes_, so every role starts afresh after a load.
    const AudioRoutes previous = initialRoutes(saved);
    // Compared before choices_ is overwritten; choicesChanged fires only when the file held
    // something different.
    const bool changed = !(saved == choices_);
    choices_ = saved;
    reroute(previous);
    if (changed) {
        emit choicesChanged();
    }
}

void AudioDeviceChoice::setChoices(const AudioChoices& choices)
{
    if (choices == choices_) {
        return;
    }
    // A role whose choice changed starts afresh, so a new pick that is not
    // plugged in is noticed.
    AudioRoutes previous = routes_;
    const AudioRoutes fresh = initialRoutes(choices);
    for (AudioRole role : kAudioRoles) {
        if (!(choices[role] == choices_[role])) {
            // Example: if only Output changed, Input and Ringer keep their current routes as
            // previous and Output gets its fresh initial route.
            previous[static_cast<std::size_t>(role)] = routeOf(fresh, role);
        }
    }
    choices_ = choices;
    const AudioDeviceRecord record = recordFromChoices(choices_);
    // The record is captured by value, so the pool thread never reads choices_.
    saver_.start([record] { saveRecordFile(kAudioDeviceRecordKind, record); });
    reroute(previous);
    emit choicesChanged();
}

void AudioDeviceChoice::serverChanged()
{
    // Routes are refreshed before the listing check, so a plug or unplug can move routes even when
    // the listing is unchanged.
    reroute(routes_);
    std::vector<std::string> now = listing(server_.view());
    if (now != listed_) {
        listed_ = std::move(now);
        emit devicesChanged();
    }
}

void AudioDeviceChoice::reroute(const AudioRoutes& previous)
{
    const RoutingOutcome outcome = routeDevices(choices_, server_.view(), previous);
    // Compared before routes_ is replaced, so routesChanged fires only on a real move.
    const bool moved = outcome.routes != routes_;
    routes_ = outcome.routes;
    if (moved) {
        emit routesChanged();
    }
    // Notices go out after routesChanged, whether or not any route moved.
    for (const AudioDeviceNotice& n : outcome.notices) {
        emit notice(n);
    }
}

}
