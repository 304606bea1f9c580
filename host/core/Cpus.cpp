#include "host/core/Cpus.h"

#include <sched.h>

#include <algorithm>
#include <charconv>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace host::inline core {

namespace {

std::optional<long long> Whole(std::string_view AText) {
  long long value = 0;
  const auto [end, error] = std::from_chars(AText.data(), AText.data() + AText.size(), value);
  if (error != std::errc() || end != AText.data() + AText.size()) return std::nullopt;
  return value;
}

std::string FirstLine(const std::string& AFile) {
  std::ifstream in(AFile);
  std::string line;
  std::getline(in, line);
  return line;
}

int AffinityCpus() {
  // a mask large enough for any machine this runs on; the CPUs beyond
  // CPU_SETSIZE of a larger one are not counted
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0) return std::max(CPU_COUNT(&set), 1);
  return std::max(static_cast<int>(std::thread::hardware_concurrency()), 1);
}

// The folders of this process's control group and of each group above it,
// under the mount AMount, for the hierarchy whose line in /proc/self/cgroup
// the test AWanted picks; the mount itself last (inside a container it is
// the container's own group).
template <class TWanted>
std::vector<std::string> GroupFolders(const std::string& AMount, TWanted AWanted) {
  std::vector<std::string> folders;
  std::ifstream in("/proc/self/cgroup");
  for (std::string line; std::getline(in, line);) {
    const std::size_t a = line.find(':'), b = a == std::string::npos ? a : line.find(':', a + 1);
    if (b == std::string::npos || !AWanted(std::string_view(line).substr(a + 1, b - a - 1))) continue;
    for (std::string path = line.substr(b + 1); path.size() > 1; path.erase(path.rfind('/')))
      folders.push_back(AMount + path);
  }
  folders.push_back(AMount);
  return folders;
}

std::optional<int> QuotaCpus() {
  std::optional<int> fewest;
  const auto keep = [&fewest](std::optional<int> ACpus) {
    if (ACpus && (!fewest || *ACpus < *fewest)) fewest = ACpus;
  };
  for (const std::string& folder :
       GroupFolders("/sys/fs/cgroup", [](std::string_view AControllers) { return AControllers.empty(); }))
    keep(CpusOfCpuMax(FirstLine(folder + "/cpu.max")));
  const auto v1 = [](std::string_view AControllers) {
    for (std::size_t at = 0; at <= AControllers.size();) {
      const std::size_t end = std::min(AControllers.find(',', at), AControllers.size());
      if (AControllers.substr(at, end - at) == "cpu") return true;
      at = end + 1;
    }
    return false;
  };
  for (const std::string& folder : GroupFolders("/sys/fs/cgroup/cpu", v1)) {
    const auto quota = Whole(FirstLine(folder + "/cpu.cfs_quota_us"));
    const auto period = Whole(FirstLine(folder + "/cpu.cfs_period_us"));
    if (quota && period) keep(CpusOfQuota(*quota, *period));
  }
  return fewest;
}

}  // namespace

std::optional<int> CpusOfQuota(long long AQuota, long long APeriod) {
  if (AQuota < 1 || APeriod < 1) return std::nullopt;
  const long long cpus = AQuota / APeriod + (AQuota % APeriod != 0 ? 1 : 0);
  return static_cast<int>(std::min<long long>(cpus, 1 << 20));
}

std::optional<int> CpusOfCpuMax(std::string_view ALine) {
  const std::size_t space = ALine.find(' ');
  if (space == std::string_view::npos) return std::nullopt;
  const auto quota = Whole(ALine.substr(0, space));
  const auto period = Whole(ALine.substr(space + 1));
  if (!quota || !period) return std::nullopt;  // "max": no limit
  return CpusOfQuota(*quota, *period);
}

int CpusOfProcess() {
  const int affinity = AffinityCpus();
  const std::optional<int> quota = QuotaCpus();
  return quota ? std::clamp(*quota, 1, affinity) : affinity;
}

}  // namespace host::core
