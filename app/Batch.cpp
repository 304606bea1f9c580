#include "app/Batch.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <map>
#include <system_error>

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fmt/core.h>

namespace app {

namespace {

namespace fs = std::filesystem;
using TClock = std::chrono::steady_clock;

// What a child may send back; the rest is dropped.
constexpr std::size_t MaxMessage = 16 * 1024;

// A conversion running in a child process.
struct TRunning {
  std::size_t Index = 0;
  pid_t Pid = -1;
  int Fd = -1;  // read end of the child's message pipe, -1 once it is at its end
  TClock::time_point Deadline;
  std::string Message;
};

void WriteAll(int AFd, const std::string& AText) {
  std::size_t done = 0;
  while (done < AText.size()) {
    const ssize_t n = ::write(AFd, AText.data() + done, AText.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    done += static_cast<std::size_t>(n);
  }
}

// Runs in the child: converts the item, sends the message and ends the
// process without running the parent's exit handlers.
[[noreturn]] void RunChild(const TBatchItem& AItem, const TConvertItem& AConvert, int AFd) {
  int code = 0;
  std::string message;
  try {
    message = AConvert(AItem);
  } catch (const std::exception& e) {
    message = e.what();
    code = 1;
  } catch (...) {
    message = "unknown error";
    code = 1;
  }
  WriteAll(AFd, message.substr(0, MaxMessage));
  ::close(AFd);
  ::_exit(code);
}

// Reads what the child sent so far; closes the pipe at its end.
void ReadMessage(TRunning& ARun) {
  char buffer[4096];
  while (ARun.Fd >= 0) {
    const ssize_t n = ::read(ARun.Fd, buffer, sizeof buffer);
    if (n > 0) {
      if (ARun.Message.size() < MaxMessage) ARun.Message.append(buffer, static_cast<std::size_t>(n));
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0 && errno == EAGAIN) {
      return;
    } else {
      ::close(ARun.Fd);
      ARun.Fd = -1;
    }
  }
}

// Temporary files an atomic save leaves beside AOutput when its process is
// killed before the rename: "<output>.XXXXXX".
void RemoveTemporaryFiles(const std::string& AOutput) {
  const fs::path target(AOutput);
  const std::string prefix = target.filename().string() + ".";
  std::error_code ec;
  for (const fs::directory_entry& e :
       fs::directory_iterator(target.parent_path().empty() ? "." : target.parent_path(), ec)) {
    const std::string name = e.path().filename().string();
    if (name.size() != prefix.size() + 6 || name.compare(0, prefix.size(), prefix) != 0) continue;
    if (std::all_of(name.begin() + static_cast<std::ptrdiff_t>(prefix.size()), name.end(),
                    [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; }))
      fs::remove(e.path(), ec);
  }
}

TBatchOutcome Outcome(const TRunning& ARun, int AStatus, bool ATimedOut, double ATimeout) {
  if (ATimedOut) return {false, fmt::format("stopped after {:g} s without finishing", ATimeout)};
  if (WIFSIGNALED(AStatus)) {
    const int sig = WTERMSIG(AStatus);
    return {false, fmt::format("the conversion crashed (signal {}: {})", sig, ::strsignal(sig))};
  }
  const int code = WIFEXITED(AStatus) ? WEXITSTATUS(AStatus) : -1;
  if (code == 0) return {true, ARun.Message};
  if (code == 1 && !ARun.Message.empty()) return {false, ARun.Message};
  return {false, fmt::format("the conversion ended with exit code {}{}{}", code, ARun.Message.empty() ? "" : ": ",
                             ARun.Message)};
}

}  // namespace

std::vector<TBatchItem> BatchItems(const std::string& AInDir, const std::string& AOutDir, const std::string& AExt) {
  std::vector<fs::path> files;
  for (const fs::directory_entry& e : fs::directory_iterator(AInDir))
    if (e.is_regular_file()) files.push_back(e.path());
  std::sort(files.begin(), files.end());
  std::map<std::string, int> stems;
  for (const fs::path& f : files) ++stems[f.stem().string()];
  std::vector<TBatchItem> items;
  for (const fs::path& f : files) {
    const std::string base = stems[f.stem().string()] > 1 ? f.filename().string() : f.stem().string();
    items.push_back({f.string(), (fs::path(AOutDir) / (base + AExt)).string()});
  }
  return items;
}

std::vector<TBatchOutcome> RunBatch(const std::vector<TBatchItem>& AItems, const TBatchOptions& AOptions,
                                    const TConvertItem& AConvert, const TBatchDone& ADone) {
  std::vector<TBatchOutcome> outcomes(AItems.size());
  std::vector<TRunning> running;
  const std::size_t jobs = static_cast<std::size_t>(std::max(AOptions.Jobs, 1));
  const auto limit =
      std::chrono::duration_cast<TClock::duration>(std::chrono::duration<double>(AOptions.TimeoutSeconds));
  std::size_t next = 0;

  auto finish = [&](std::size_t AAt, const TBatchOutcome& AOutcome) {
    const TRunning run = std::move(running[AAt]);
    running.erase(running.begin() + static_cast<std::ptrdiff_t>(AAt));
    if (run.Fd >= 0) ::close(run.Fd);
    if (!AOutcome.Converted) RemoveTemporaryFiles(AItems[run.Index].Output);
    outcomes[run.Index] = AOutcome;
    if (ADone) ADone(run.Index, AOutcome);
  };

  while (next < AItems.size() || !running.empty()) {
    while (running.size() < jobs && next < AItems.size()) {
      const std::size_t index = next++;
      int fds[2];
      if (::pipe2(fds, O_CLOEXEC) != 0) {
        outcomes[index] = {false, fmt::format("cannot start the conversion: {}", std::strerror(errno))};
        if (ADone) ADone(index, outcomes[index]);
        continue;
      }
      std::fflush(nullptr);  // the child must not write out what the parent buffered
      const pid_t pid = ::fork();
      if (pid == 0) {
        ::close(fds[0]);
        for (const TRunning& r : running)
          if (r.Fd >= 0) ::close(r.Fd);
        RunChild(AItems[index], AConvert, fds[1]);
      }
      ::close(fds[1]);
      if (pid < 0) {
        ::close(fds[0]);
        outcomes[index] = {false, fmt::format("cannot start the conversion: {}", std::strerror(errno))};
        if (ADone) ADone(index, outcomes[index]);
        continue;
      }
      ::fcntl(fds[0], F_SETFL, ::fcntl(fds[0], F_GETFL) | O_NONBLOCK);
      running.push_back({index, pid, fds[0], TClock::now() + limit, {}});
    }
    if (running.empty()) continue;

    // wait for a message or the next deadline, and look at the children at
    // least every 100 ms (a child's pipe may stay open after it ended)
    std::vector<pollfd> polls;
    for (const TRunning& r : running)
      if (r.Fd >= 0) polls.push_back({r.Fd, POLLIN, 0});
    auto wait = std::chrono::milliseconds(100);
    for (const TRunning& r : running)
      wait = std::min(wait, std::chrono::duration_cast<std::chrono::milliseconds>(r.Deadline - TClock::now()));
    ::poll(polls.data(), polls.size(), static_cast<int>(std::max<long long>(wait.count(), 0)));

    for (std::size_t i = 0; i < running.size();) {
      TRunning& r = running[i];
      ReadMessage(r);
      int status = 0;
      const pid_t done = ::waitpid(r.Pid, &status, WNOHANG);
      if (done == r.Pid) {
        ReadMessage(r);  // what it wrote just before it ended
        finish(i, Outcome(r, status, false, AOptions.TimeoutSeconds));
      } else if (TClock::now() >= r.Deadline) {
        ::kill(r.Pid, SIGKILL);
        ::waitpid(r.Pid, &status, 0);
        finish(i, Outcome(r, status, true, AOptions.TimeoutSeconds));
      } else {
        ++i;
      }
    }
  }
  return outcomes;
}

}  // namespace app
