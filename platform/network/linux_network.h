#pragma once
// The real network, Linux style: the interface list from getifaddrs and change news from a
// netlink socket. Nothing runs on its own thread: the desktop loop calls poll() once a frame,
// so every onChange listener runs on the game's thread.

#include <functional>
#include <vector>

#include "runtime/services.h"

namespace mg::network {

// An interface counts as active when it is up and running and not the loopback.
bool isActive(unsigned flags);

class LinuxNetwork : public NetworkService {
 public:
  explicit LinuxNetwork(LogSink* log = nullptr);
  ~LinuxNetwork() override;
  LinuxNetwork(const LinuxNetwork&) = delete;
  LinuxNetwork& operator=(const LinuxNetwork&) = delete;

  bool canList() const override { return true; }
  // One entry per interface, in the kernel's order; empty when the list cannot be read.
  std::vector<NetworkInterface> interfaces() const override;
  void onChange(Callback<void()> fn) override { listeners_.push_back(std::move(fn)); }

  // Reads what the kernel reported since the last call, without waiting. Listeners run once
  // when the list of interfaces or their activity differs from what they last saw; address
  // churn that changes neither stays quiet.
  void poll();
  // False when no netlink socket could be had: the list still works, changes go unnoticed.
  bool watching() const { return socket_ >= 0; }

 private:
  bool drain();

  LogSink* log_;
  int socket_ = -1;
  std::vector<NetworkInterface> seen_;
  std::vector<Callback<void()>> listeners_;
};

}  // namespace mg::network
