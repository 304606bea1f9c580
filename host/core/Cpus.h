#pragma once
// How many CPUs this process may run on: its affinity mask and its control
// group's CPU quota (cgroup v2 "cpu.max", v1 "cpu.cfs_quota_us"), read from
// the system each time it is asked.

#include <optional>
#include <string_view>

namespace host::inline core {

// The CPUs of the affinity mask, fewer when the quota allows fewer; at least 1.
int CpusOfProcess();

// The CPUs a quota of AQuota microseconds in every APeriod allows, rounded
// up; nothing for no limit (a quota below 1 or a period below 1).
std::optional<int> CpusOfQuota(long long AQuota, long long APeriod);

// The quota a cgroup v2 "cpu.max" line gives ("max 100000", "150000 100000"),
// as CpusOfQuota; nothing for no limit or a line that is not of that form.
std::optional<int> CpusOfCpuMax(std::string_view ALine);

}  // namespace host::core
