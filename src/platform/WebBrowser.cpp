/*
 * Starts xdg-open for a URL as a QProcess parented to the application object, not to the caller,
 * and reports the outcome once through done.
 */
#include "platform/WebBrowser.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>

namespace orvanta::platform {

void openInWebBrowser(const QString& url, std::function<void(bool opened)> done,
                      std::chrono::milliseconds patience)
{
    auto* process = new QProcess(QCoreApplication::instance());
    process->setProgram(QStringLiteral("xdg-open"));
    process->setArguments({url});
    // No pipes: a browser that xdg-open runs in its foreground may outlive us.
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer started;
    started.start();
    // Disconnecting first lets finish run at most once. After patience has passed, any end counts
    // as opened, because the status then belongs to a browser; a nonzero exit at 25 s still
    // reports true.
    const auto finish = [process, started, patience, done = std::move(done)](bool ok) {
        process->disconnect();
        process->deleteLater();
        if (done) {
            done(ok || started.hasExpired(patience.count()));
        }
    };
    QObject::connect(process, &QProcess::errorOccurred, process,
                     [finish](QProcess::ProcessError error) {
                         // Other errors, such as a crash, are left to finished, which then reports
                         // a non-normal exit status.
                         if (error == QProcess::FailedToStart) {
                             finish(false);
                         }
                     });
    QObject::connect(process, &QProcess::finished, process,
                     [finish](int code, QProcess::ExitStatus status) {
                         finish(status == QProcess::NormalExit && code == 0);
                     });
    // From the event loop, so even a missing xdg-open answers after return.
    QMetaObject::invokeMethod(
        process, [process] { process->start(); }, Qt::QueuedConnection);
}

}
