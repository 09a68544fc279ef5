#pragma once

#include <QObject>
#include <QTimer>
#include <chrono>
#include <memory>

class QSocketNotifier;

namespace orvanta::platform {

// Hears the kernel announce link, address and route changes (rtnetlink) and
// reports each burst of them once it has settled. Without netlink it stays
// silent.
class NetworkChangeWatcher : public QObject {
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds kSettle{300};

    explicit NetworkChangeWatcher(QObject* parent = nullptr);
    ~NetworkChangeWatcher() override;
    NetworkChangeWatcher(const NetworkChangeWatcher&) = delete;
    NetworkChangeWatcher& operator=(const NetworkChangeWatcher&) = delete;

    bool watching() const { return socket_ >= 0; }

signals:
    void changed();

private:
    void drain();

    int socket_ = -1;
    std::unique_ptr<QSocketNotifier> notifier_;
    QTimer settle_;
};

}
