/*
 * Lists the machine's network interfaces and tells listeners when that list changes. The
 * constructor subscribes a non-blocking netlink socket, then takes a first snapshot. Each poll()
 * empties the socket and, if anything arrived, lists the interfaces again and compares them with
 * the snapshot. Messages serve only as a wake-up; their contents are not parsed.
 */
#include "platform/network/linux_network.h"

#include <ifaddrs.h>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <net/if.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace mg::network {

bool isActive(unsigned flags) {
  return (flags & IFF_UP) && (flags & IFF_RUNNING) && !(flags & IFF_LOOPBACK);
}

LinuxNetwork::LinuxNetwork(LogSink* log) : log_(log) {
  socket_ = ::socket(AF_NETLINK, SOCK_RAW | SOCK_NONBLOCK | SOCK_CLOEXEC, NETLINK_ROUTE);
  if (socket_ >= 0) {
    sockaddr_nl addr{};
    addr.nl_family = AF_NETLINK;
    addr.nl_groups = RTMGRP_LINK | RTMGRP_IPV4_IFADDR | RTMGRP_IPV6_IFADDR;
    if (::bind(socket_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
      ::close(socket_);
      socket_ = -1;
    }
  }
  if (socket_ < 0 && log_)
    log_->line(std::string("network: no change notifications (") + std::strerror(errno) + ")");
  // Taken after the bind, so a change that happens in between still leaves a message for poll().
  seen_ = interfaces();
}

LinuxNetwork::~LinuxNetwork() {
  if (socket_ >= 0) ::close(socket_);
}

std::vector<NetworkInterface> LinuxNetwork::interfaces() const {
  std::vector<NetworkInterface> out;
  ifaddrs* list = nullptr;
  if (::getifaddrs(&list) != 0) return out;
  // An interface shows up once per address family; flags are the interface's own.
  for (ifaddrs* a = list; a; a = a->ifa_next) {
    if (!a->ifa_name) continue;
    bool known = false;
    for (const auto& i : out) known = known || i.name == a->ifa_name;
    if (!known) out.push_back({a->ifa_name, isActive(a->ifa_flags)});
  }
  ::freeifaddrs(list);
  return out;
}

// True when the kernel said anything (or said too much for the buffer, which counts too).
bool LinuxNetwork::drain() {
  bool news = false;
  alignas(nlmsghdr) char buf[8192];
  for (;;) {
    ssize_t n = ::recv(socket_, buf, sizeof buf, 0);
    if (n > 0) {
      news = true;
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    // The kernel dropped messages for lack of room, so something did change; what is still queued
    // is read as well.
    if (n < 0 && errno == ENOBUFS) {
      news = true;
      continue;
    }
    // Reached when the queue is empty, since the socket does not block.
    return news;
  }
}

void LinuxNetwork::poll() {
  if (socket_ < 0 || !drain()) return;
  auto now = interfaces();
  // Entries are compared by position, so a new order counts as a change too.
  bool same = now.size() == seen_.size();
  for (std::size_t k = 0; same && k < now.size(); ++k)
    same = now[k].name == seen_[k].name && now[k].active == seen_[k].active;
  if (same) return;
  seen_ = std::move(now);
  // A copy: a listener may subscribe another.
  auto listeners = listeners_;
  for (auto& fn : listeners) fn();
}

}  // namespace mg::network
