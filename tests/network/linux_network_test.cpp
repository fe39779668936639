/*
 * Checks which interface flags count as active, and how the network class lists interfaces and
 * reports changes when polled. The flag rule runs on fixed values, while listing and quiet polling
 * use the machine's real interfaces. Real changes are made in a forked child with a network
 * namespace of its own, and its exit code tells the parent whether to pass, skip or fail.
 */
#include <gtest/gtest.h>
#include <net/if.h>
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "platform/network/linux_network.h"

namespace mg::network {
namespace {

TEST(InterfaceFlags, ActiveMeansUpRunningAndNotLoopback) {
  struct Case {
    const char* what;
    unsigned flags;
    bool active;
  } cases[] = {
      {"nothing", 0, false},
      {"up only (no carrier)", IFF_UP, false},
      {"running but switched off", IFF_RUNNING, false},
      {"up and running", IFF_UP | IFF_RUNNING, true},
      {"wifi as it usually looks", IFF_UP | IFF_RUNNING | IFF_BROADCAST | IFF_MULTICAST, true},
      {"point-to-point tunnel", IFF_UP | IFF_RUNNING | IFF_POINTOPOINT | IFF_NOARP, true},
      {"loopback", IFF_UP | IFF_RUNNING | IFF_LOOPBACK, false},
      {"loopback down", IFF_LOOPBACK, false},
      {"dormant (up, not running)", IFF_UP | IFF_BROADCAST | IFF_MULTICAST, false},
  };
  for (const auto& c : cases) EXPECT_EQ(isActive(c.flags), c.active) << c.what;
}

TEST(LinuxNetwork, ListsEachInterfaceOnce) {
  LinuxNetwork net;
  auto list = net.interfaces();
  ASSERT_FALSE(list.empty()) << "every Linux machine has at least a loopback";
  for (std::size_t a = 0; a < list.size(); ++a) {
    for (std::size_t b = a + 1; b < list.size(); ++b) EXPECT_NE(list[a].name, list[b].name);
    // The loopback is normally up and running, yet it must be listed as inactive.
    if (list[a].name == "lo") {
      EXPECT_FALSE(list[a].active);
    }
  }
}

TEST(LinuxNetwork, PollingWithNoChangeNotifiesNothing) {
  LinuxNetwork net;
  EXPECT_TRUE(net.watching());
  int notified = 0;
  net.onChange([&] { ++notified; });
  for (int k = 0; k < 20; ++k) net.poll();
  EXPECT_EQ(notified, 0);
}

// In a network namespace of its own, a child brings a pair of virtual interfaces up and down
// and checks that polling reports the changes. Needs the rights to make a namespace and
// the `ip` tool; skipped where either is missing.
TEST(LinuxNetwork, PollingReportsRealChanges) {
  // Kept apart from 0 for success and from 10 to 14, which name the step that failed.
  constexpr int kSkip = 77;
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // This must come before the network object is made, so that it watches the new namespace. The
    // child leaves through _exit because returning would let a second copy of the test runner
    // carry on.
    if (unshare(CLONE_NEWNET) != 0) _exit(kSkip);
    if (std::system("ip link add mgv0 type veth peer name mgv1 >/dev/null 2>&1") != 0) _exit(kSkip);
    LinuxNetwork net;
    int notified = 0;
    net.onChange([&] { ++notified; });
    auto active = [&] {
      for (const auto& i : net.interfaces())
        if (i.active) return true;
      return false;
    };
    // Carrier news comes a moment after the command returns.
    auto pollUntil = [&](int want) {
      // Waits up to 300 times 10 ms, about three seconds, and stops as soon as enough
      // notifications have come.
      for (int k = 0; k < 300 && notified < want; ++k) {
        net.poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
      for (int k = 0; k < 10; ++k) net.poll();
      return notified;
    };
    if (active()) _exit(10);
    if (std::system("ip link set mgv0 up && ip link set mgv1 up") != 0) _exit(11);
    if (pollUntil(1) < 1 || !active()) _exit(12);
    if (std::system("ip link set mgv0 down && ip link set mgv1 down") != 0) _exit(13);
    int afterDown = pollUntil(2);
    if (afterDown < 2 || active()) _exit(14);
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  // The exit code means something only after a normal exit; a child killed by a signal fails here.
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == kSkip) GTEST_SKIP() << "no network namespace or no ip tool here";
  EXPECT_EQ(WEXITSTATUS(status), 0) << "step that failed: see the exit codes in the test";
}

}  // namespace
}  // namespace mg::network
