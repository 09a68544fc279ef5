// orvanta-bench: the dialer, its engine on its own, linphonec and baresip
// measured side by side against one Kamailio, the service stand-in and an
// answering baresip phone, all started here on 127.0.0.1 and stopped at the
// end. Subjects take turns within each round so that every figure of a round
// was taken under the same load. See README ("Benchmark").

#include "EnginePeer.h"
#include "Probe.h"
#include "orvanta/Version.h"
#include "peers/SipPeers.h"
#include "platform/InstanceChannel.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

using namespace std::chrono_literals;
namespace fs = std::filesystem;
using orvanta::test::ChildProcess;

namespace {

// The callee's SIP user at Kamailio: every calling subject dials it, and the auto-answering
// baresip registers under it with the password below.
constexpr const char* kCallee = "5551000";
constexpr const char* kCalleePassword = "answer5551000";
constexpr const char* kDialerUser = "demo";
constexpr const char* kDialerPassword = "demo1234";
constexpr const char* kDialerSipPassword = "demosip5521";

// Defaults used when no flag overrides them. parse keeps rounds, idleSeconds and callSeconds at 1
// or more, while settleSeconds and provisioningDelayMs may be 0.
struct Options {
    int rounds = 3;
    int settleSeconds = 10;
    int idleSeconds = 30;
    int callSeconds = 20;
    int provisioningDelayMs = 3000;
    bool json = false;
    fs::path binDir;
    fs::path compareBinDir;             // a second build of the dialer and its engine
    // Each name in loadMore adds an "engine+NAME" subject, and only keeps the subjects whose names
    // match exactly.
    std::vector<std::string> loadMore;  // engine savings measured one by one
    std::vector<std::string> only;
};

// One figure's samples per subject.
using Samples = std::map<std::string, std::map<std::string, std::vector<double>>>;

// key indexes the inner map of Samples. The order of kFigures is the row order of the table, while
// printJson follows the map's own order instead.
struct Figure {
    const char* key;
    const char* label;
    const char* unit;
};
// The keys must match the strings runSession and runStallSession store under; a key that nothing
// fills shows "-" in every column.
const Figure kFigures[] = {
    {"register", "exec -> REGISTER 200", "ms"},
    {"rss", "idle RSS", "MB"},
    {"pss", "idle PSS", "MB"},
    {"anon", "idle anonymous memory", "MB"},
    {"idleCpu", "idle CPU", "%"},
    {"idleSwitches", "idle voluntary switches", "/s"},
    {"setup", "call command -> ACK", "ms"},
    {"callCpu", "CPU in a call", "%"},
    {"stall", "longest GUI stall at sign-in", "ms"},
};

// Everything the subjects share.
struct Stage {
    // service has no provisioning delay and writes deployment, delayedService waits
    // provisioningDelayMs and writes delayedDeployment, and the dialer is pointed at one or the
    // other depending on probeStalls.
    Options options;
    orvanta::test::TempDir dir;
    std::unique_ptr<orvanta::test::Kamailio> proxy;
    std::unique_ptr<orvanta::test::Baresip> callee;
    ChildProcess service;
    ChildProcess delayedService;
    ChildProcess soundServer;
    fs::path soundSocket;
    fs::path deployment;
    fs::path delayedDeployment;
};

// For example, "5551000" and "host:port" give "sip:5551000@host:port".
std::string sipUri(const std::string& user, const std::string& hostPort)
{
    return "sip:" + user + "@" + hostPort;
}

// A running subject.
class Session {
public:
    // runSession samples pid, waits for an ACK only when placeCall returns true, and calls hangUp
    // after the call window.
    virtual ~Session() = default;
    virtual int pid() = 0;
    // Calls user at the registrar.
    virtual bool placeCall(const std::string& user, const std::string& registrar) = 0;
    virtual void hangUp() = 0;
};

class ProcessSession : public Session {
public:
    int pid() override { return process.pid(); }
    // This writes callCommand, the URI and a newline to the child's stdin, for example "call
    // sip:5551000@host:port". It needs a child started with an open input pipe, which is why the
    // dialer, started with null input, overrides both methods.
    bool placeCall(const std::string& user, const std::string& registrar) override
    {
        return process.writeInput(callCommand + sipUri(user, registrar) + "\n");
    }
    void hangUp() override { process.writeInput(hangUpCommand + "\n"); }
    ChildProcess process;
    std::string callCommand;
    std::string hangUpCommand;
};

// The dialer takes calls the way a link or a second start hands them over:
// through the running copy's channel; the callee hangs up.
class DialerSession : public ProcessSession {
public:
    // The channel path comes from the same runtime directory the dialer gets as XDG_RUNTIME_DIR,
    // and from the product version, so the request reaches the copy started for this session.
    DialerSession(fs::path runtime, orvanta::test::Baresip& callee)
            : channel_(orvanta::platform::instanceChannelPath(runtime, ORVANTA_PRODUCT_VERSION)),
              callee_(callee)
    {
    }
    // Only the user is sent and the registrar is ignored. Delivered within 5 s counts as success,
    // but that shows only that the request was handed over; runSession still waits for the ACK.
    bool placeCall(const std::string& user, const std::string&) override
    {
        using orvanta::platform::InstanceRequest;
        return orvanta::platform::sendToRunningCopy(
                   channel_,
                   InstanceRequest{InstanceRequest::Kind::Dial, QString::fromStdString(user)},
                   5s) == orvanta::platform::HandOverResult::Delivered;
    }
    // The callee_ reference points into the Stage's callee, which must outlive the session.
    void hangUp() override { callee_.command("hangup"); }

private:
    fs::path channel_;
    orvanta::test::Baresip& callee_;
};

class BaresipSession : public Session {
public:
    // baresipSubject takes exec from this phone's startedAt rather than from a clock read of its
    // own.
    explicit BaresipSession(orvanta::test::Baresip::Options options) : phone(std::move(options)) {}
    int pid() override { return phone.pid(); }
    bool placeCall(const std::string& user, const std::string& registrar) override
    {
        return phone.command("dial", sipUri(user, registrar)).ok;
    }
    void hangUp() override { phone.command("hangup"); }
    orvanta::test::Baresip phone;
};

// start returns nullptr when the subject could not be started. When calls is false, runSession
// stops after the idle window, and stalls adds the sign-in stall run; only the dialer subjects set
// it.
struct Subject {
    std::string name;
    std::string user;  // its SIP user at Kamailio
    bool calls = false;
    // Starts the subject; exec is set to the wall-clock time of the start.
    std::function<std::unique_ptr<Session>(Stage&, double& exec, bool probeStalls)> start;
    bool stalls = false;
};

void writeFile(const fs::path& path, const std::string& text)
{
    std::ofstream(path, std::ios::trunc) << text;
}

// A probe log that was never written reads as empty, so longestStallMs returns nothing and no
// stall is recorded.
std::string readFile(const fs::path& path)
{
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The whole output gathered so far is searched on every poll, so a line printed before the call
// still counts.
bool waitForLine(ChildProcess& process, const std::string& text, std::chrono::milliseconds timeout)
{
    return orvanta::test::waitUntil(
        [&] { return process.output().find(text) != std::string::npos; }, timeout);
}

std::string scenario(int provisioningDelayMs)
{
    std::string faults;
    if (provisioningDelayMs > 0)
        faults =
            ",\"faults\":{\"provisioning\":{\"delayMs\":" + std::to_string(provisioningDelayMs) +
            "}}";
    return std::string("{\"accounts\":[{\"user\":\"") + kDialerUser + "\",\"password\":\"" +
           kDialerPassword + "\",\"sipPassword\":\"" + kDialerSipPassword + "\"}]" + faults + "}";
}

// A sound server with null devices for the dialer: without a microphone its
// call button asks the user first, which nobody answers here. The engine
// itself runs on null audio all the same.
bool startSoundServer(Stage& stage)
{
    const fs::path dir = stage.dir / "sound";
    fs::create_directories(dir / "home");
    fs::create_directories(dir / "run");
    stage.soundSocket = dir / "run" / "pulse.sock";
    const std::vector<std::string> environment{"HOME=" + (dir / "home").string(),
                                               "XDG_RUNTIME_DIR=" + (dir / "run").string()};
    // The modules give a native-protocol socket at soundSocket with anonymous access, two null
    // sinks, and a source named mic remapped from the monitor of micfeed, so that a client sees a
    // capture device.
    if (!stage.soundServer.start(
            "pulseaudio",
            {"--daemonize=no", "--exit-idle-time=-1", "-n", "--use-pid-file=no", "--system=no",
             "-L",
             "module-native-protocol-unix auth-anonymous=1 socket=" + stage.soundSocket.string(),
             "-L", "module-null-sink sink_name=spk", "-L", "module-null-sink sink_name=micfeed",
             "-L", "module-remap-source master=micfeed.monitor source_name=mic"},
            dir / "pulseaudio.log", ChildProcess::Input::Null, environment))
        return false;
    // The server runs in the foreground, so start may return before it listens; up to 10 s is
    // allowed for the socket file to appear.
    return orvanta::test::waitUntil([&] { return fs::exists(stage.soundSocket); }, 10s);
}

bool startService(Stage& stage, ChildProcess& service, int delayMs, const std::string& name,
                  fs::path& deployment)
{
    const fs::path file = stage.dir / (name + ".json");
    writeFile(file, scenario(delayMs));
    deployment = stage.dir / (name + ".ini");
    return service.start((stage.options.binDir / "orvanta-service").string(),
                         {"--scenario", file.string(), "--registrar", stage.proxy->hostPort(),
                          "--write-deployment", deployment.string()},
                         stage.dir / (name + ".log")) &&
           waitForLine(service, "\"ready\"", 10s);
}

// The dialer as users run it: signed in automatically from a saved sign-in
// record, on the offscreen platform, against the service stand-in.
Subject dialerSubject(const std::string& name, fs::path binDir)
{
    Subject subject;
    subject.name = name;
    subject.user = kDialerUser;
    subject.calls = true;
    subject.stalls = true;
    subject.start = [binDir](Stage& stage, double& exec,
                             bool probeStalls) -> std::unique_ptr<Session> {
        // A static in a lambda belongs to its closure type, and every dialerSubject builds the
        // same lambda expression, so "dialer" and "dialer@before" share one counter and get
        // distinct homes: dialer-1, dialer-2 and so on.
        static int serial = 0;
        const fs::path home = stage.dir / ("dialer-" + std::to_string(++serial));
        fs::create_directories(home / "data");
        fs::create_directories(home / "runtime");
        // The runtime directory is made owner-only (0700), the mode XDG_RUNTIME_DIR is expected to
        // have.
        fs::permissions(home / "runtime", fs::perms::owner_all);
        ChildProcess records;
        // The saved sign-in record is written by the records tool of binDir from the options, even
        // for a subject started from the compare build. Its result is not checked; the wait is at
        // most 10 s.
        records.start((stage.options.binDir / "orvanta-records").string(),
                      {"write-signin", (home / "data" / "account_Orvanta.bin").string(),
                       kDialerUser, kDialerPassword},
                      home / "records.log");
        records.waitForExit(10s);
        auto session = std::make_unique<DialerSession>(home / "runtime", *stage.callee);
        std::vector<std::string> environment{
            "QT_QPA_PLATFORM=offscreen",
            "ORVANTA_DATA_DIR=" + (home / "data").string(),
            "XDG_RUNTIME_DIR=" + (home / "runtime").string(),
            "ORVANTA_DEPLOYMENT=" +
                (probeStalls ? stage.delayedDeployment : stage.deployment).string(),
            "PULSE_SERVER=unix:" + stage.soundSocket.string(),
            "ORVANTA_ENGINE_NULL_AUDIO=1"};
        if (probeStalls)
            environment.push_back("ORVANTA_EVENT_LOOP_PROBE=" + (home / "probe.log").string());
        // exec is read just before the process starts, so the register figure includes the process
        // start-up.
        exec = orvanta::bench::wallClock();
        if (!session->process.start((binDir / "orvanta").string(), {}, home / "dialer.log",
                                    ChildProcess::Input::Null, environment))
            return nullptr;
        return session;
    };
    return subject;
}

// libOrvanta.so on its own, driven by this program in a child process;
// with loadMore, one of the engine's savings left out (see engine.h).
Subject engineSubject(const std::string& name, fs::path binDir, std::string loadMore = {})
{
    Subject subject;
    subject.name = name;
    subject.user = "engine1";
    subject.calls = true;
    // user is copied into the lambda, so the lambda does not depend on the Subject it was built
    // for.
    subject.start = [binDir, loadMore, user = subject.user](Stage& stage, double& exec,
                                                            bool) -> std::unique_ptr<Session> {
        auto session = std::make_unique<ProcessSession>();
        session->callCommand = "call ";
        session->hangUpCommand = "hangup";
        std::vector<std::string> environment;
        if (!loadMore.empty())
            environment.push_back("ORVANTA_ENGINE_LOAD_MORE=" + loadMore);
        exec = orvanta::bench::wallClock();
        // This binary starts again in engine-peer mode, which main recognizes by its five
        // arguments. Every engine subject registers as engine1, and only the exec cut-off tells
        // one run's registration from an earlier one.
        if (!session->process.start(
                fs::canonical("/proc/self/exe").string(),
                {"--engine-peer", binDir.string(), stage.proxy->hostPort(), user, user + "pw"},
                stage.dir / (user + ".log"), ChildProcess::Input::OpenPipe, environment))
            return nullptr;
        return session;
    };
    return subject;
}

Subject linphonecSubject()
{
    Subject subject;
    subject.name = "linphonec";
    subject.user = "linphonec1";
    subject.calls = true;
    subject.start = [user = subject.user](Stage& stage, double& exec,
                                          bool) -> std::unique_ptr<Session> {
        // Each start gets a fresh home, linphonec-1, linphonec-2 and so on, so no state carries
        // over between rounds.
        static int serial = 0;
        const fs::path home = stage.dir / ("linphonec-" + std::to_string(++serial));
        fs::create_directories(home / ".local" / "share" / "linphone");
        const std::string registrar = stage.proxy->hostPort();
        // The config registers user at Kamailio with password user + "pw", the one the proxy's
        // account list holds, and disables video.
        writeFile(home / "linphonerc",
                  "[sip]\nsip_port=-1\n[video]\nenabled=0\n[proxy_0]\nreg_proxy=<sip:" + registrar +
                      ">\nreg_identity=sip:" + user + "@" + registrar +
                      "\nreg_expires=600\nreg_sendregister=1\n[auth_info_0]\nusername=" + user +
                      "\npasswd=" + user + "pw\n");
        auto session = std::make_unique<ProcessSession>();
        session->callCommand = "call ";
        session->hangUpCommand = "terminate";
        exec = orvanta::bench::wallClock();
        // env sets HOME, so linphonec's data directory lands in the .local/share/linphone made
        // above.
        if (!session->process.start(
                "env", {"HOME=" + home.string(), "linphonec", "-c", (home / "linphonerc").string()},
                home / "linphonec.log", ChildProcess::Input::OpenPipe))
            return nullptr;
        return session;
    };
    return subject;
}

Subject baresipSubject()
{
    Subject subject;
    subject.name = "baresip";
    subject.user = "baresip1";
    subject.calls = true;
    subject.start = [user = subject.user](Stage& stage, double& exec,
                                          bool) -> std::unique_ptr<Session> {
        orvanta::test::Baresip::Options options;
        options.user = user;
        options.password = user + "pw";
        options.registrar = stage.proxy->hostPort();
        options.codec = orvanta::test::Baresip::Options::Codec::Opus;
        // The tone length is chosen like the callee's, so the subject keeps sending sound for the
        // whole measured call.
        options.toneLength = std::chrono::seconds(stage.options.callSeconds + 10);
        auto session = std::make_unique<BaresipSession>(options);
        exec = session->phone.startedAt();
        return session;
    };
    return subject;
}

// find is polled until it returns a value or the timeout passes; the result is the last value
// found, or nothing on timeout.
std::optional<double> waitForStamp(const std::function<std::optional<double>()>& find,
                                   std::chrono::milliseconds timeout)
{
    std::optional<double> stamp;
    orvanta::test::waitUntil([&] { return (stamp = find()).has_value(); }, timeout);
    return stamp;
}

// CPU % of one core and voluntary switches per second over a window.
std::optional<std::pair<double, double>> measureWindow(int pid, int seconds)
{
    const auto before = orvanta::bench::sampleProcess(pid);
    const auto started = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    const auto after = orvanta::bench::sampleProcess(pid);
    const double elapsed =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    if (!before || !after)
        return std::nullopt;
    return std::make_pair(orvanta::bench::cpuSecondsBetween(*before, *after) / elapsed * 100.0,
                          static_cast<double>(orvanta::bench::switchesBetween(*before, *after)) /
                              elapsed);
}

// The steps run in order: start, registration within 20 s, settling, a memory sample, the idle
// window, and then, for calling subjects, the call command, an ACK within 10 s, 1 s of waiting,
// the call window and the hang-up. The subject's entry in samples is created first, so it exists
// even when a step fails; a failure is reported and ends the session, keeping the figures already
// taken.
void runSession(Stage& stage, const Subject& subject, Samples& samples)
{
    auto& mine = samples[subject.name];
    double exec = 0;
    auto session = subject.start(stage, exec, false);
    if (!session) {
        std::fprintf(stderr, "bench: %s did not start\n", subject.name.c_str());
        return;
    }
    const auto registered = waitForStamp(
        [&] { return orvanta::bench::registeredAt(stage.proxy->output(), subject.user, exec); },
        20s);
    if (!registered) {
        std::fprintf(stderr, "bench: %s did not register\n", subject.name.c_str());
        return;
    }
    // For example, exec 100.000 and a registration stamped 100.250 give 250 ms.
    mine["register"].push_back((*registered - exec) * 1000.0);
    std::this_thread::sleep_for(std::chrono::seconds(stage.options.settleSeconds));
    if (const auto memory = orvanta::bench::sampleProcess(session->pid())) {
        // kB divided by 1024 gives MB, so 51200 kB is 50 MB.
        mine["rss"].push_back(static_cast<double>(memory->rssKb) / 1024.0);
        mine["pss"].push_back(static_cast<double>(memory->pssKb) / 1024.0);
        mine["anon"].push_back(static_cast<double>(memory->anonymousKb) / 1024.0);
    }
    if (const auto idle = measureWindow(session->pid(), stage.options.idleSeconds)) {
        mine["idleCpu"].push_back(idle->first);
        mine["idleSwitches"].push_back(idle->second);
    }
    if (!subject.calls)
        return;
    // The stamp is read before the command is sent, so the setup figure includes delivering it.
    const double command = orvanta::bench::wallClock();
    if (!session->placeCall(kCallee, stage.proxy->hostPort())) {
        std::fprintf(stderr, "bench: %s did not take the call command\n", subject.name.c_str());
        return;
    }
    const auto acked = waitForStamp(
        [&] { return orvanta::bench::ackAt(stage.proxy->output(), subject.user, command); }, 10s);
    if (!acked) {
        std::fprintf(stderr, "bench: %s's call was not answered\n", subject.name.c_str());
        return;
    }
    mine["setup"].push_back((*acked - command) * 1000.0);
    // This 1 s keeps call set-up out of the CPU window.
    std::this_thread::sleep_for(1s);
    if (const auto call = measureWindow(session->pid(), stage.options.callSeconds))
        mine["callCpu"].push_back(call->first);
    session->hangUp();
    // This pause separates the hang-up from the next subject's start.
    std::this_thread::sleep_for(500ms);
}

// Sign-in with slow provisioning and the dialer's event-loop probe on.
void runStallSession(Stage& stage, const Subject& subject, Samples& samples)
{
    double exec = 0;
    auto session = subject.start(stage, exec, true);
    if (!session)
        return;
    const auto registered = waitForStamp(
        [&] { return orvanta::bench::registeredAt(stage.proxy->output(), subject.user, exec); },
        std::chrono::milliseconds(stage.options.provisioningDelayMs) + 20s);
    if (!registered)
        return;
    std::this_thread::sleep_for(1s);
    // Only dialer subjects set stalls, and their sessions derive from ProcessSession. The probe
    // log lies next to dialer.log in the home the dialer was told to write it to.
    auto* process = dynamic_cast<ProcessSession*>(session.get());
    const fs::path probe = process->process.logFile().parent_path() / "probe.log";
    // The window runs from the start to half a second after the registration stamp, on the same
    // wall-clock scale as the probe's stamps.
    if (const auto stall = orvanta::bench::longestStallMs(readFile(probe), exec, *registered + 0.5))
        samples[subject.name]["stall"].push_back(*stall);
}

struct Summary {
    double min = 0, median = 0, max = 0;
    size_t count = 0;
};

// The vector is taken by value and sorted, and an even count averages the middle two: {3, 1, 4, 2}
// sorts to 1, 2, 3, 4 and gives a median of 2.5.
std::optional<Summary> summarize(std::vector<double> values)
{
    if (values.empty())
        return std::nullopt;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    const double median = n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
    return Summary{values.front(), median, values.back(), n};
}

// The number of decimals shrinks as the magnitude grows: 123.4 prints as "123", 12.34 as "12.3"
// and 1.234 as "1.23", and negative values are sized by their absolute value.
std::string number(double value)
{
    char text[32];
    const double size = value < 0 ? -value : value;
    std::snprintf(text, sizeof(text), size >= 100 ? "%.0f" : size >= 10 ? "%.1f" : "%.2f", value);
    return text;
}

std::string cell(const std::optional<Summary>& summary)
{
    if (!summary)
        return "-";
    // For example, "2.50 [1.00-4.00]", or "-" when there are no samples.
    return number(summary->median) + " [" + number(summary->min) + "-" + number(summary->max) + "]";
}

void printTable(const Samples& samples, const std::vector<std::string>& subjects)
{
    auto summaryOf = [&](const std::string& subject, const char* figure) -> std::optional<Summary> {
        const auto found = samples.find(subject);
        if (found == samples.end() || !found->second.count(figure))
            return std::nullopt;
        return summarize(found->second.at(figure));
    };
    std::printf("%-30s", "median [min-max]");
    for (const auto& subject : subjects)
        std::printf(" | %-22s", subject.c_str());
    std::printf(" | ratios (median)\n");
    for (const auto& figure : kFigures) {
        const std::string label = std::string(figure.label) + " (" + figure.unit + ")";
        std::printf("%-30s", label.c_str());
        for (const auto& subject : subjects)
            std::printf(" | %-22s", cell(summaryOf(subject, figure.key)).c_str());
        std::string ratios;
        for (const auto& ours : subjects) {
            // Ratios are taken only for subjects whose names start with "dialer" or "engine",
            // against linphonec and baresip. A missing peer or a median of 0 or less is skipped,
            // which avoids dividing by zero; a dialer median of 10 against a baresip median of 20
            // appends " dialer/baresip 0.50".
            if (ours.rfind("dialer", 0) != 0 && ours.rfind("engine", 0) != 0)
                continue;
            for (const char* peer : {"linphonec", "baresip"}) {
                const auto a = summaryOf(ours, figure.key);
                const auto b = summaryOf(peer, figure.key);
                if (!a || !b || b->median <= 0)
                    continue;
                char text[96];
                std::snprintf(text, sizeof(text), " %s/%s %.2f", ours.c_str(), peer,
                              a->median / b->median);
                ratios += text;
            }
        }
        std::printf(" |%s\n", ratios.c_str());
    }
}

// Subjects and figures come out in the maps' key order. A subject that produced no figures still
// appears as an empty object, because runSession creates its entry.
void printJson(const Samples& samples, const Options& options)
{
    std::printf("{\"rounds\":%d,\"idleSeconds\":%d,\"callSeconds\":%d,\"subjects\":{",
                options.rounds, options.idleSeconds, options.callSeconds);
    bool firstSubject = true;
    for (const auto& [subject, figures] : samples) {
        std::printf("%s\"%s\":{", firstSubject ? "" : ",", subject.c_str());
        firstSubject = false;
        bool firstFigure = true;
        for (const auto& [figure, values] : figures) {
            const auto summary = summarize(values);
            if (!summary)
                continue;
            std::printf("%s\"%s\":{\"min\":%.4f,\"median\":%.4f,\"max\":%.4f,\"n\":%zu}",
                        firstFigure ? "" : ",", figure.c_str(), summary->min, summary->median,
                        summary->max, summary->count);
            firstFigure = false;
        }
        std::printf("}");
    }
    std::printf("}}\n");
}

int usage()
{
    std::fprintf(stderr, "usage: orvanta-bench [--rounds N] [--idle-seconds S] [--call-seconds S]\n"
                         "                     [--settle-seconds S] [--provisioning-delay-ms MS]\n"
                         "                     [--only NAME,...] [--compare-bin DIR] [--json]\n"
                         "                     [--load-more SAVING,...]\n"
                         "subjects: dialer, engine, linphonec, baresip (with --compare-bin also\n"
                         "dialer@before and engine@before from that build; with --load-more an\n"
                         "engine+SAVING for each saving left out, as ORVANTA_ENGINE_LOAD_MORE\n"
                         "names them)\n");
    // Exit status 2 marks a usage error, apart from 1 for a failed run.
    return 2;
}

std::optional<Options> parse(int argc, char** argv)
{
    Options options;
    // The default binDir is this executable's own directory, and orvanta, orvanta-service and
    // orvanta-records are started from there.
    options.binDir = fs::canonical("/proc/self/exe").parent_path();
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // atoi turns a value that is not a number into 0, so "--settle-seconds x" is taken as 0. A
        // negative value or a missing value fails.
        auto number = [&](int& into) {
            if (i + 1 >= argc)
                return false;
            into = std::atoi(argv[++i]);
            return into >= 0;
        };
        if (arg == "--json") {
            options.json = true;
        } else if (arg == "--rounds") {
            if (!number(options.rounds) || options.rounds < 1)
                return std::nullopt;
        } else if (arg == "--idle-seconds") {
            if (!number(options.idleSeconds) || options.idleSeconds < 1)
                return std::nullopt;
        } else if (arg == "--call-seconds") {
            if (!number(options.callSeconds) || options.callSeconds < 1)
                return std::nullopt;
        } else if (arg == "--settle-seconds") {
            if (!number(options.settleSeconds))
                return std::nullopt;
        } else if (arg == "--provisioning-delay-ms") {
            if (!number(options.provisioningDelayMs))
                return std::nullopt;
        } else if (arg == "--compare-bin" && i + 1 < argc) {
            options.compareBinDir = fs::absolute(argv[++i]);
        } else if ((arg == "--only" || arg == "--load-more") && i + 1 < argc) {
            std::istringstream names(argv[++i]);
            std::string name;
            // The list is split on commas, so "a,,b" also yields an empty name.
            while (std::getline(names, name, ','))
                (arg == "--only" ? options.only : options.loadMore).push_back(name);
        } else {
            return std::nullopt;
        }
    }
    return options;
}

}

int main(int argc, char** argv)
{
    // The engine-peer mode is checked before the options are parsed, because engineSubject runs
    // this binary with exactly these five arguments.
    if (argc == 6 && std::string(argv[1]) == "--engine-peer")
        return orvanta::bench::runEnginePeer(argv[2], argv[3], argv[4], argv[5]);
    const auto options = parse(argc, argv);
    if (!options)
        return usage();
    // Each subject gets its own of these.
    for (const char* name :
         {"QT_QPA_PLATFORM", "ORVANTA_DATA_DIR", "ORVANTA_DEPLOYMENT", "ORVANTA_EVENT_LOOP_PROBE",
          "ORVANTA_ENGINE_NULL_AUDIO", "ORVANTA_ENGINE_LOG", "ORVANTA_ENGINE_LOAD_MORE",
          "PULSE_SERVER", "http_proxy", "https_proxy", "no_proxy"})
        unsetenv(name);

    std::vector<Subject> subjects{dialerSubject("dialer", options->binDir),
                                  engineSubject("engine", options->binDir), linphonecSubject(),
                                  baresipSubject()};
    if (!options->compareBinDir.empty()) {
        // The comparison subjects go right after their current counterparts: dialer,
        // dialer@before, engine, engine@before, linphonec, baresip.
        subjects.insert(subjects.begin() + 1,
                        dialerSubject("dialer@before", options->compareBinDir));
        subjects.insert(subjects.begin() + 3,
                        engineSubject("engine@before", options->compareBinDir));
    }
    for (const auto& saving : options->loadMore)
        subjects.push_back(engineSubject("engine+" + saving, options->binDir, saving));
    if (!options->only.empty())
        std::erase_if(subjects, [&](const Subject& s) {
            return std::find(options->only.begin(), options->only.end(), s.name) ==
                   options->only.end();
        });

    Samples samples;
    try {
        // The Stage lives inside the try, so a failure during setup or the rounds is reported. It
        // is destroyed before the results are printed.
        Stage stage;
        stage.options = *options;
        // The proxy knows each subject's user and the callee, with the passwords the subjects and
        // scenario() use.
        stage.proxy = std::make_unique<orvanta::test::Kamailio>(
            std::vector<orvanta::test::SipAccount>{{kDialerUser, kDialerSipPassword},
                                                   {kCallee, kCalleePassword},
                                                   {"engine1", "engine1pw"},
                                                   {"linphonec1", "linphonec1pw"},
                                                   {"baresip1", "baresip1pw"}});
        orvanta::test::Baresip::Options callee;
        callee.user = kCallee;
        callee.password = kCalleePassword;
        callee.registrar = stage.proxy->hostPort();
        callee.autoAnswer = true;
        callee.codec = orvanta::test::Baresip::Options::Codec::Opus;
        // The tone must outlast every measured call: a silent phone makes a
        // call cheap for the other side.
        callee.toneLength = std::chrono::seconds(options->callSeconds + 10);
        stage.callee = std::make_unique<orvanta::test::Baresip>(callee);
        if (!startSoundServer(stage)) {
            std::fprintf(stderr, "bench: the sound server did not start\n");
            return 1;
        }
        if (!startService(stage, stage.service, 0, "service", stage.deployment) ||
            !startService(stage, stage.delayedService, options->provisioningDelayMs, "delayed",
                          stage.delayedDeployment)) {
            std::fprintf(stderr, "bench: the service stand-in did not start\n");
            return 1;
        }
        // Each round runs every subject once in turn, so each figure gets at most one sample per
        // subject per round.
        for (int round = 1; round <= options->rounds; ++round) {
            for (const auto& subject : subjects) {
                std::fprintf(stderr, "bench: round %d/%d: %s\n", round, options->rounds,
                             subject.name.c_str());
                runSession(stage, subject, samples);
                if (subject.stalls)
                    runStallSession(stage, subject, samples);
            }
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "bench failed: %s\n", error.what());
        return 1;
    }
    if (options->json) {
        printJson(samples, *options);
    } else {
        // Every remaining subject gets a column, including any that produced no figures, which
        // then shows "-".
        std::vector<std::string> names;
        for (const auto& subject : subjects)
            names.push_back(subject.name);
        std::printf("orvanta-bench: %d rounds; idle %d s after %d s settling; calls %d s; "
                    "sign-in stall with %d ms provisioning delay\n",
                    options->rounds, options->idleSeconds, options->settleSeconds,
                    options->callSeconds, options->provisioningDelayMs);
        printTable(samples, names);
    }
    return 0;
}
