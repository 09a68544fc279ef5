/*
 * Asks the PulseAudio server about its devices and moves this process's call streams between them.
 * Each request uses a connection of its own, driven on the caller's thread. PulseSession owns a
 * private main loop and context and connects in its constructor. It counts outstanding operations:
 * sent() adds one per request, each callback calls done() when its answer or its list end arrives,
 * and finish() runs the loop until the count reaches zero, the connection fails or the one
 * deadline set at construction passes. DeviceLookup and StreamMove are the callback targets that
 * gather the answers into plain vectors. moveCallStreams runs two rounds on one session, listing
 * and then moving, so both rounds share one time limit.
 */
#include "PulseDevices.h"

#include <pulse/pulseaudio.h>

#include <cstring>
#include <functional>
#include <unistd.h>
#include <vector>

namespace orvanta::engine {

namespace {

// The name the SIP stack gives its call streams, capture and playback.
constexpr const char* kCallStreamName = "phone";

// A connection on a private main loop, run on the caller's thread.
class PulseSession {
public:
    // The deadline is fixed here and covers the whole session: connecting and every later finish()
    // all draw on the same limit. PA_CONTEXT_NOAUTOSPAWN means no server is started when none is
    // running.
    explicit PulseSession(std::chrono::milliseconds limit)
            : deadline_(std::chrono::steady_clock::now() + limit), loop_(pa_mainloop_new())
    {
        // Without a loop, context_ stays null, so ready() is false and runUntil() returns at once.
        if (!loop_)
            return;
        context_ = pa_context_new(pa_mainloop_get_api(loop_), "Orvanta engine");
        // A failed connect still leaves context_ for the destructor to release; failed_ makes the
        // wait below return immediately.
        if (!context_ || pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0)
            failed_ = true;
        // The outcome of this wait is not kept; ready() reads the context state afresh later.
        runUntil([this] { return pa_context_get_state(context_) == PA_CONTEXT_READY; });
    }
    ~PulseSession()
    {
        // Disconnects before dropping the last reference, then frees the loop the context was
        // built on.
        if (context_) {
            pa_context_disconnect(context_);
            pa_context_unref(context_);
        }
        if (loop_)
            pa_mainloop_free(loop_);
    }
    PulseSession(const PulseSession&) = delete;
    PulseSession& operator=(const PulseSession&) = delete;

    bool ready() const
    {
        // A connect that ran out of time while still connecting is not READY, so the lookups give
        // up before sending anything.
        return !failed_ && context_ && pa_context_get_state(context_) == PA_CONTEXT_READY;
    }
    pa_context* context() const { return context_; }

    // Counts an operation sent; its callback calls done().
    void sent(pa_operation* operation)
    {
        // A null operation means the request never went out; no callback will come for it. Setting
        // failed_ makes finish() return false instead of waiting for that callback.
        if (!operation) {
            failed_ = true;
            return;
        }
        ++pending_;
        // Only this reference is dropped; completion is tracked by pending_, not by the operation
        // handle.
        pa_operation_unref(operation);
    }
    void done() { --pending_; }
    void fail() { failed_ = true; }
    // Runs until every operation sent has answered; false on failure or
    // when the time is up.
    bool finish()
    {
        // runUntil also stops as soon as a callback sets failed_, so one refused move ends the
        // wait for the rest.
        return runUntil([this] { return pending_ <= 0; }) && !failed_;
    }

private:
    // The condition is checked before each blocking poll, so one that already holds returns
    // without touching the loop. Each poll waits at most the time left in microseconds; with 150
    // ms left, that is 150000 µs.
    bool runUntil(const std::function<bool()>& finished)
    {
        while (loop_ && context_ && !failed_) {
            if (finished())
                return true;
            const auto state = pa_context_get_state(context_);
            if (state == PA_CONTEXT_FAILED || state == PA_CONTEXT_TERMINATED)
                return false;
            const auto left = std::chrono::duration_cast<std::chrono::microseconds>(
                deadline_ - std::chrono::steady_clock::now());
            if (left.count() <= 0)
                return false;
            if (pa_mainloop_prepare(loop_, static_cast<int>(left.count())) < 0 ||
                pa_mainloop_poll(loop_) < 0 || pa_mainloop_dispatch(loop_) < 0)
                return false;
        }
        // Reached when the loop or context is missing, or a failure was recorded.
        return false;
    }

    std::chrono::steady_clock::time_point deadline_;
    pa_mainloop* loop_ = nullptr;
    pa_context* context_ = nullptr;
    // List requests decrement this only at their end marker, so each request counts exactly once.
    int pending_ = 0;
    bool failed_ = false;
};

struct DeviceLookup {
    PulseSession& session;
    ServerDevices found;

    // Decrements even when info is null, so a missing answer cannot stall finish(). Missing
    // default names become empty strings.
    static void onServer(pa_context*, const pa_server_info* info, void* self)
    {
        auto* lookup = static_cast<DeviceLookup*>(self);
        if (info) {
            lookup->found.defaultSink = info->default_sink_name ? info->default_sink_name : "";
            lookup->found.defaultSource =
                info->default_source_name ? info->default_source_name : "";
        }
        lookup->session.done();
    }
    template <typename Info>
    static void add(std::vector<ServerDevices::Device>& into, const Info* info, int eol,
                    PulseSession& session)
    {
        // List callbacks fire once per entry and once more with eol set; only that last call
        // counts as done. Entries without a name are skipped.
        if (eol)
            session.done();
        else if (info && info->name)
            into.push_back({info->name, info->description ? info->description : ""});
    }
    static void onSink(pa_context*, const pa_sink_info* info, int eol, void* self)
    {
        auto* lookup = static_cast<DeviceLookup*>(self);
        add(lookup->found.sinks, info, eol, lookup->session);
    }
    static void onSource(pa_context*, const pa_source_info* info, int eol, void* self)
    {
        auto* lookup = static_cast<DeviceLookup*>(self);
        add(lookup->found.sources, info, eol, lookup->session);
    }
};

// A stream of this process that the SIP stack opened for a call.
bool isOurCallStream(const char* name, pa_proplist* properties)
{
    // Both tests must hold: the stream name equals kCallStreamName, and its process id property
    // equals this process id written in decimal (pid 4312 matches "4312"). Another program's
    // streams with the same name are left alone.
    if (!name || std::strcmp(name, kCallStreamName) != 0 || !properties)
        return false;
    const char* process = pa_proplist_gets(properties, PA_PROP_APPLICATION_PROCESS_ID);
    return process && std::to_string(::getpid()) == process;
}

struct StreamMove {
    PulseSession& session;
    std::vector<std::uint32_t> sinkInputs;
    std::vector<std::uint32_t> sourceOutputs;

    template <typename Info>
    static void collect(std::vector<std::uint32_t>& into, const Info* info, int eol,
                        PulseSession& session)
    {
        if (eol)
            session.done();
        else if (info && isOurCallStream(info->name, info->proplist))
            into.push_back(info->index);
    }
    static void onSinkInput(pa_context*, const pa_sink_input_info* info, int eol, void* self)
    {
        auto* move = static_cast<StreamMove*>(self);
        collect(move->sinkInputs, info, eol, move->session);
    }
    static void onSourceOutput(pa_context*, const pa_source_output_info* info, int eol, void* self)
    {
        auto* move = static_cast<StreamMove*>(self);
        collect(move->sourceOutputs, info, eol, move->session);
    }
    static void onMoved(pa_context*, int success, void* self)
    {
        auto* move = static_cast<StreamMove*>(self);
        // Each move answers once; a refusal marks the session failed but still counts as answered.
        if (!success)
            move->session.fail();
        move->session.done();
    }
};

}

std::optional<ServerDevices> lookUpPulseDevices(std::chrono::milliseconds limit)
{
    PulseSession session(limit);
    if (!session.ready())
        return std::nullopt;
    // Callbacks hold this object's address, so it must live until finish() returns; the found
    // devices are then returned by value.
    DeviceLookup lookup{session, {}};
    session.sent(pa_context_get_server_info(session.context(), &DeviceLookup::onServer, &lookup));
    session.sent(pa_context_get_sink_info_list(session.context(), &DeviceLookup::onSink, &lookup));
    session.sent(
        pa_context_get_source_info_list(session.context(), &DeviceLookup::onSource, &lookup));
    // All three answers are needed; a partial result is never returned.
    if (!session.finish())
        return std::nullopt;
    return lookup.found;
}

bool moveCallStreams(const std::string& sink, const std::string& source,
                     std::chrono::milliseconds limit)
{
    PulseSession session(limit);
    if (!session.ready())
        return false;
    StreamMove move{session, {}, {}};
    // An empty name sends no listing, so that vector stays empty and no move is sent for that
    // direction.
    if (!sink.empty())
        session.sent(pa_context_get_sink_input_info_list(session.context(),
                                                         &StreamMove::onSinkInput, &move));
    if (!source.empty())
        session.sent(pa_context_get_source_output_info_list(session.context(),
                                                            &StreamMove::onSourceOutput, &move));
    // The listing round must finish first, because the moves need the stream indexes it collects.
    if (!session.finish())
        return false;
    // The moves are all sent before waiting. When no streams were found, finish() returns true at
    // once.
    for (const std::uint32_t index : move.sinkInputs)
        session.sent(pa_context_move_sink_input_by_name(session.context(), index, sink.c_str(),
                                                        &StreamMove::onMoved, &move));
    for (const std::uint32_t index : move.sourceOutputs)
        session.sent(pa_context_move_source_output_by_name(session.context(), index, source.c_str(),
                                                           &StreamMove::onMoved, &move));
    // True only if every move succeeded within the time left.
    return session.finish();
}

}
