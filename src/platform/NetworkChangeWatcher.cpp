/*
 * Turns kernel routing-netlink notifications into a debounced changed() signal. The constructor
 * subscribes a non-blocking netlink socket to the link, address and route groups, and a socket
 * notifier calls drain. drain empties the socket and restarts the single-shot settle timer, so
 * changed fires only once messages have stopped for kSettle. When the socket cannot be made or
 * bound, no notifier exists and watching() stays false.
 */
#include "platform/NetworkChangeWatcher.h"

#include <QSocketNotifier>
#include <array>
#include <cerrno>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <sys/socket.h>
#include <unistd.h>

namespace orvanta::platform {

NetworkChangeWatcher::NetworkChangeWatcher(QObject* parent) : QObject(parent)
{
    settle_.setSingleShot(true);
    settle_.setInterval(kSettle);
    // Restarting a running single-shot timer moves its timeout, so messages 100 ms apart yield one
    // changed, 300 ms after the last one.
    connect(&settle_, &QTimer::timeout, this, &NetworkChangeWatcher::changed);

    const int fd = ::socket(AF_NETLINK, SOCK_RAW | SOCK_NONBLOCK | SOCK_CLOEXEC, NETLINK_ROUTE);
    if (fd < 0) {
        return;
    }
    sockaddr_nl local{};
    local.nl_family = AF_NETLINK;
    local.nl_groups = RTMGRP_LINK | RTMGRP_IPV4_IFADDR | RTMGRP_IPV6_IFADDR | RTMGRP_IPV4_ROUTE |
                      RTMGRP_IPV6_ROUTE;
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0) {
        ::close(fd);
        return;
    }
    socket_ = fd;
    notifier_ = std::make_unique<QSocketNotifier>(socket_, QSocketNotifier::Read);
    connect(notifier_.get(), &QSocketNotifier::activated, this, &NetworkChangeWatcher::drain);
}

NetworkChangeWatcher::~NetworkChangeWatcher()
{
    notifier_.reset();
    if (socket_ >= 0) {
        ::close(socket_);
    }
}

// What changed does not matter, only that something did; the messages are
// read and dropped. An overrun (ENOBUFS) lost some of them: a change all
// the same.
void NetworkChangeWatcher::drain()
{
    std::array<char, 8192> buffer{};
    bool heard = false;
    // At most 64 reads per wake-up bound the time spent here; anything left keeps the socket
    // readable, so the notifier calls again.
    for (int reads = 0; reads < 64; ++reads) {
        const ssize_t got = ::recv(socket_, buffer.data(), buffer.size(), 0);
        if (got > 0) {
            heard = true;
            continue;
        }
        if (got < 0 && errno == ENOBUFS) {
            heard = true;
            continue;
        }
        // EAGAIN ends the loop once the socket is empty.
        break;
    }
    if (heard) {
        settle_.start();
    }
}

}
