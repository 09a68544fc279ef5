/*
 * Runs a private PulseAudio server and drives it through the pulseaudio-utils tools. Each tool
 * runs with environment(), which points HOME, XDG_RUNTIME_DIR and PULSE_SERVER into the private
 * folder. start() launches the server with its null sinks and remapped source, then polls pactl
 * until the microphone is the default. Tool wraps one paplay or parec process: feedMicrophone
 * plays into the "micfeed" sink, and listen records from a source. samplesOf turns what parec
 * wrote into 16-bit samples.
 */
#include "support/PrivatePulseAudio.h"

#include <QRegularExpression>
#include <QThread>
#include <chrono>
#include <map>

namespace orvanta::test {

namespace {

// Asks the process to end, and kills it if it has not exited after 3 s.
void stopProcess(QProcess& process)
{
    if (process.state() == QProcess::NotRunning) {
        return;
    }
    process.terminate();
    if (!process.waitForFinished(3000)) {
        process.kill();
        process.waitForFinished(3000);
    }
}

}

PrivatePulseAudio::PrivatePulseAudio()
{
    std::filesystem::create_directories(dir_ / "home");
    std::filesystem::create_directories(dir_ / "run");
    socket_ = (dir_ / "run" / "pulse.sock").string();
    // The constructor's start() result is only kept in running_, so callers check running()
    // instead.
    start();
}

void PrivatePulseAudio::stop()
{
    stopProcess(server_);
    running_ = false;
}

bool PrivatePulseAudio::start()
{
    server_.setProcessEnvironment(environment());
    // Merged output lets log() show standard error as well.
    server_.setProcessChannelMode(QProcess::MergedChannels);
    // -n skips the default startup script, so only the modules listed here are loaded.
    // --exit-idle-time=-1 keeps the server up while no client is connected.
    server_.start(
        QStringLiteral("pulseaudio"),
        {"--daemonize=no", "--exit-idle-time=-1", "-n", "--use-pid-file=no", "--system=no", "-L",
         QStringLiteral("module-native-protocol-unix auth-anonymous=1 socket=") +
             QString::fromStdString(socket_),
         "-L", "module-null-sink sink_name=spk", "-L", "module-null-sink sink_name=micfeed", "-L",
         "module-remap-source master=micfeed.monitor source_name=mic"});
    if (!server_.waitForStarted(3000)) {
        return false;
    }
    // Polls for up to 10 s and gives up early if the server exits.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < end && server_.state() == QProcess::Running) {
        // Once "mic" shows as the default source, the modules have loaded as well as the socket
        // being open.
        if (std::filesystem::exists(socket_) && pactl({"info"}).contains("Default Source: mic")) {
            running_ = true;
            return true;
        }
        QThread::msleep(20);
    }
    return false;
}

PrivatePulseAudio::~PrivatePulseAudio()
{
    stopProcess(server_);
}

QProcessEnvironment PrivatePulseAudio::environment() const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), QString::fromStdString((dir_ / "home").string()));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), QString::fromStdString((dir_ / "run").string()));
    // The address is "unix:<socket>", so every tool started with this environment talks only to
    // this server.
    env.insert(QStringLiteral("PULSE_SERVER"), QString::fromStdString(address()));
    return env;
}

QString PrivatePulseAudio::pactl(const QStringList& arguments)
{
    QProcess process;
    process.setProcessEnvironment(environment());
    process.start(QStringLiteral("pactl"), arguments);
    // Whatever pactl wrote within 5 s is returned; a timeout or failure gives empty or partial
    // text.
    process.waitForFinished(5000);
    return QString::fromLocal8Bit(process.readAllStandardOutput());
}

int PrivatePulseAudio::loadModule(const QString& name, const QString& arguments)
{
    bool ok = false;
    // pactl prints the new module's index, so any output that is not a number gives -1.
    const int index = pactl({"load-module", name, arguments}).trimmed().toInt(&ok);
    return ok ? index : -1;
}

std::vector<std::string> PrivatePulseAudio::streamDevices(const QString& streams,
                                                          const QString& devices)
{
    // Maps each device's index (column 0) to its name (column 1).
    std::map<QString, std::string> names;
    for (const QString& line : pactl({"list", "short", devices}).split('\n')) {
        const QStringList fields = line.split('\t');
        if (fields.size() > 1) {
            names[fields[0]] = fields[1].toStdString();
        }
    }
    std::vector<std::string> used;
    for (const QString& line : pactl({"list", "short", streams}).split('\n')) {
        // "<index>\t<device>\t<client>\t<driver>...": the server's own
        // streams (a remapped source's) have no client.
        const QStringList fields = line.split('\t');
        // Column 3 is the driver, and only client streams come through protocol-native.c, so the
        // server's own remap stream is skipped.
        if (fields.size() > 3 && fields[3] == QLatin1String("protocol-native.c")) {
            // "?" marks a stream whose device index is not in the device list.
            used.push_back(names.count(fields[1]) ? names[fields[1]] : "?");
        }
    }
    return used;
}

std::vector<std::string> PrivatePulseAudio::sinksPlayedOn()
{
    return streamDevices(QStringLiteral("sink-inputs"), QStringLiteral("sinks"));
}

std::vector<std::string> PrivatePulseAudio::sourcesRecordedFrom()
{
    return streamDevices(QStringLiteral("source-outputs"), QStringLiteral("sources"));
}

PrivatePulseAudio::Tool::Tool(const QProcessEnvironment& environment, const QString& program,
                              const QStringList& arguments)
{
    process_.setProcessEnvironment(environment);
    process_.start(program, arguments);
    // The constructor does not fail if the tool never starts; stop() then returns nothing.
    process_.waitForStarted(3000);
}

PrivatePulseAudio::Tool::~Tool()
{
    stopProcess(process_);
}

QByteArray PrivatePulseAudio::Tool::stop()
{
    stopProcess(process_);
    // Output is read after the process ends, so it includes everything it wrote.
    return process_.readAllStandardOutput();
}

std::unique_ptr<PrivatePulseAudio::Tool>
PrivatePulseAudio::feedMicrophone(const std::filesystem::path& wav)
{
    auto feed = std::make_unique<Tool>(
        environment(), QStringLiteral("paplay"),
        QStringList{"--device=micfeed", "--latency-msec=20", QString::fromStdString(wav.string())});
    // A fresh stream into a null sink takes about a second to reach the
    // remapped monitor.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // Waits up to 5 s for the micfeed sink to report RUNNING, then a further 1.2 s for the audio
    // to reach "mic".
    while (std::chrono::steady_clock::now() < end &&
           !pactl({"list", "short", "sinks"}).contains(QRegularExpression("micfeed\\t.*RUNNING"))) {
        QThread::msleep(20);
    }
    QThread::msleep(1200);
    return feed;
}

std::unique_ptr<PrivatePulseAudio::Tool> PrivatePulseAudio::listen(const QString& source)
{
    // The raw mono s16le output at 8000 Hz is what samplesOf expects.
    return std::make_unique<Tool>(environment(), QStringLiteral("parec"),
                                  QStringList{"--device=" + source, "--rate=8000", "--channels=1",
                                              "--format=s16le", "--latency-msec=20"});
}

std::vector<std::int16_t> PrivatePulseAudio::samplesOf(const QByteArray& bytes)
{
    // An odd trailing byte is dropped. Each pair is little-endian, so bytes 0x34, 0x12 become
    // 0x1234, and 0xFF, 0xFF becomes -1.
    std::vector<std::int16_t> samples(static_cast<std::size_t>(bytes.size()) / 2);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        samples[i] = static_cast<std::int16_t>(
            static_cast<unsigned char>(bytes[static_cast<qsizetype>(2 * i)]) |
            (static_cast<unsigned char>(bytes[static_cast<qsizetype>(2 * i + 1)]) << 8));
    }
    return samples;
}

}
