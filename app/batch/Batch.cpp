#include "app/batch/Batch.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <stdexcept>
#include <system_error>

#include <fcntl.h>
#include <poll.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fmt/core.h>

#include "host/core/AtomicFile.h"
#include "host/core/Parallel.h"

namespace app::inline batch {

namespace {

namespace fs = std::filesystem;
using TClock = std::chrono::steady_clock;

// What a child may send back as its message; the rest is dropped.
constexpr std::size_t MaxMessage = 16 * 1024;

// What a child sends on its pipe: records of one kind byte, a 4-byte length
// and that many bytes.
constexpr char RecordMessage = 'M';     // the conversion's message, once, at the end
constexpr char RecordWarning = 'W';     // one warning of the conversion, before its message
constexpr char RecordTempCreated = 'T';  // a temporary file was created at this path
constexpr char RecordTempEnded = 'E';    // that file was renamed into place or removed
constexpr std::size_t RecordHeader = 5;

// A conversion running in a child process.
struct TRunning {
  std::size_t Index = 0;
  pid_t Pid = -1;
  int Fd = -1;     // read end of the child's message pipe, -1 once it is at its end
  int PidFd = -1;  // readable once the child has ended; -1 where the kernel offers none
  TClock::time_point Deadline;
  std::string Received;                  // bytes of a record not yet complete
  std::string Message;
  std::vector<std::string> Temporaries;  // temporary files the child created and did not end
  std::vector<std::string> Warnings;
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

void SendRecord(int AFd, char AKind, const std::string& APayload) {
  std::string record(RecordHeader, AKind);
  const auto size = static_cast<std::uint32_t>(APayload.size());
  std::memcpy(record.data() + 1, &size, sizeof size);
  WriteAll(AFd, record + APayload);
}

// Runs in the child: converts the item, telling the parent of every
// temporary file as it is made, sends the message and ends the process
// without running the parent's exit handlers.
[[noreturn]] void RunChild(const TBatchItem& AItem, const TConvertItem& AConvert, int AFd) {
  host::SetTemporaryFileHook([AFd](const std::string& APath, bool ACreated) {
    SendRecord(AFd, ACreated ? RecordTempCreated : RecordTempEnded, APath);
  });
  int code = 0;
  std::string message;
  try {
    TConverted converted = AConvert(AItem);
    message = std::move(converted.Message);
    for (const std::string& w : converted.Warnings) SendRecord(AFd, RecordWarning, w.substr(0, MaxMessage));
  } catch (const std::exception& e) {
    message = e.what();
    code = 1;
  } catch (...) {
    message = "unknown error";
    code = 1;
  }
  SendRecord(AFd, RecordMessage, message.substr(0, MaxMessage));
  ::close(AFd);
  ::_exit(code);
}

// Takes every complete record out of ARun.Received.
void TakeRecords(TRunning& ARun) {
  std::size_t at = 0;
  while (ARun.Received.size() - at >= RecordHeader) {
    std::uint32_t size = 0;
    std::memcpy(&size, ARun.Received.data() + at + 1, sizeof size);
    if (ARun.Received.size() - at - RecordHeader < size) break;
    const char kind = ARun.Received[at];
    std::string payload = ARun.Received.substr(at + RecordHeader, size);
    at += RecordHeader + size;
    if (kind == RecordMessage) {
      ARun.Message = payload.substr(0, MaxMessage);
    } else if (kind == RecordWarning) {
      if (ARun.Warnings.size() < 1000) ARun.Warnings.push_back(std::move(payload));
    } else if (kind == RecordTempCreated) {
      ARun.Temporaries.push_back(std::move(payload));
    } else if (kind == RecordTempEnded) {
      ARun.Temporaries.erase(std::remove(ARun.Temporaries.begin(), ARun.Temporaries.end(), payload),
                             ARun.Temporaries.end());
    }
  }
  ARun.Received.erase(0, at);
}

// Reads what the child sent so far; closes the pipe at its end.
void ReadMessage(TRunning& ARun) {
  char buffer[4096];
  while (ARun.Fd >= 0) {
    const ssize_t n = ::read(ARun.Fd, buffer, sizeof buffer);
    if (n > 0) {
      // a child sends one message and a few paths: more than this is not ours
      if (ARun.Received.size() < 4 * MaxMessage) ARun.Received.append(buffer, static_cast<std::size_t>(n));
      TakeRecords(ARun);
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

// A descriptor that poll reports readable as soon as the child APid ends, so
// the batch wakes for it at once; -1 on a kernel without pidfd_open (before
// Linux 5.3), where the batch looks at its children at a fixed interval.
int OpenPidFd(pid_t APid) {
#ifdef SYS_pidfd_open
  const long fd = ::syscall(SYS_pidfd_open, APid, 0);
  if (fd >= 0) {
    ::fcntl(static_cast<int>(fd), F_SETFD, FD_CLOEXEC);
    return static_cast<int>(fd);
  }
#else
  (void)APid;
#endif
  return -1;
}

// Removes the temporary files a child made and did not end (it was killed or
// crashed in the middle of a save), and nothing else.
void RemoveTemporaryFiles(const TRunning& ARun) {
  for (const std::string& path : ARun.Temporaries) ::unlink(path.c_str());
}

TBatchOutcome Outcome(const TRunning& ARun, int AStatus, bool ATimedOut, double ATimeout) {
  if (ATimedOut) return {false, fmt::format("stopped after {:g} s without finishing", ATimeout), {}};
  if (WIFSIGNALED(AStatus)) {
    const int sig = WTERMSIG(AStatus);
    return {false, fmt::format("the conversion crashed (signal {}: {})", sig, ::strsignal(sig)), {}};
  }
  const int code = WIFEXITED(AStatus) ? WEXITSTATUS(AStatus) : -1;
  if (code == 0) return {true, ARun.Message, ARun.Warnings};
  if (code == 1 && !ARun.Message.empty()) return {false, ARun.Message, {}};
  return {false, fmt::format("the conversion ended with exit code {}{}{}", code, ARun.Message.empty() ? "" : ": ",
                             ARun.Message),
          {}};
}

// The path AName stands for, to compare with others.
std::string Resolved(const std::string& AName) {
  std::error_code ec;
  const fs::path path = fs::weakly_canonical(AName, ec);
  return (ec ? fs::absolute(AName, ec).lexically_normal() : path).string();
}

// Two conversions must never write one file, nor one write a file that
// another reads: refused before any starts, naming the files.
void CheckOutputsApart(const std::vector<TBatchItem>& AItems) {
  std::map<std::string, const TBatchItem*> outputs, inputs;
  for (const TBatchItem& item : AItems) inputs[Resolved(item.Input)] = &item;
  for (const TBatchItem& item : AItems) {
    const std::string out = Resolved(item.Output);
    if (const auto [at, added] = outputs.emplace(out, &item); !added)
      throw std::runtime_error(at->second->Input + " and " + item.Input + " would both be written to " + item.Output);
    if (const auto in = inputs.find(out); in != inputs.end() && in->second != &item)
      throw std::runtime_error("converting " + item.Input + " would replace " + in->second->Input +
                               ", an input of the same batch");
  }
}

}  // namespace

std::vector<TBatchItem> ListItems(const std::vector<std::string>& AInputs, const std::string& AOutDir,
                                  const std::string& AExt) {
  std::map<std::string, int> stems;
  for (const std::string& f : AInputs) ++stems[fs::path(f).stem().string()];
  std::vector<TBatchItem> items;
  for (const std::string& f : AInputs) {
    const fs::path path(f);
    const std::string base = stems[path.stem().string()] > 1 ? path.filename().string() : path.stem().string();
    items.push_back({f, (fs::path(AOutDir) / (base + AExt)).string()});
  }
  CheckOutputsApart(items);
  return items;
}

std::vector<TBatchItem> BatchItems(const std::string& AInDir, const std::string& AOutDir, const std::string& AExt) {
  std::vector<std::string> files;
  for (const fs::directory_entry& e : fs::directory_iterator(AInDir))
    if (e.is_regular_file()) files.push_back(e.path().string());
  std::sort(files.begin(), files.end());
  return ListItems(files, AOutDir, AExt);
}

std::vector<std::string> ReadFileList(const std::string& AList) {
  std::ifstream file;
  if (AList != "-") {
    file.open(AList);
    if (!file) throw std::runtime_error("cannot read the list " + AList + ": " + std::strerror(errno));
  }
  std::istream& in = AList == "-" ? std::cin : file;
  std::vector<std::string> names;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty()) names.push_back(line);
  }
  if (in.bad()) throw std::runtime_error("cannot read the list " + AList);
  return names;
}

bool OutputComplete(const TBatchItem& AItem) {
  std::error_code ec;
  const fs::file_status status = fs::status(AItem.Output, ec);
  if (ec || !fs::is_regular_file(status)) return false;
  const auto size = fs::file_size(AItem.Output, ec);
  if (ec || size == 0) return false;
  const auto written = fs::last_write_time(AItem.Output, ec);
  if (ec) return false;
  const auto input = fs::last_write_time(AItem.Input, ec);
  return !ec && written >= input;
}

int ChildThreadShare(int ACpus, int AJobs) {
  return std::clamp(ACpus / std::max(AJobs, 1), 1, host::MaxWorkerThreads);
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
    if (run.PidFd >= 0) ::close(run.PidFd);
    RemoveTemporaryFiles(run);
    outcomes[run.Index] = AOutcome;
    if (ADone) ADone(run.Index, AOutcome);
  };

  while (next < AItems.size() || !running.empty()) {
    while (running.size() < jobs && next < AItems.size()) {
      const std::size_t index = next++;
      int fds[2];
      if (::pipe2(fds, O_CLOEXEC) != 0) {
        outcomes[index] = {false, fmt::format("cannot start the conversion: {}", std::strerror(errno)), {}};
        if (ADone) ADone(index, outcomes[index]);
        continue;
      }
      std::fflush(nullptr);  // the child must not write out what the parent buffered
      const pid_t pid = ::fork();
      if (pid == 0) {
        ::close(fds[0]);
        for (const TRunning& r : running) {
          if (r.Fd >= 0) ::close(r.Fd);
          if (r.PidFd >= 0) ::close(r.PidFd);
        }
        RunChild(AItems[index], AConvert, fds[1]);
      }
      ::close(fds[1]);
      if (pid < 0) {
        ::close(fds[0]);
        outcomes[index] = {false, fmt::format("cannot start the conversion: {}", std::strerror(errno)), {}};
        if (ADone) ADone(index, outcomes[index]);
        continue;
      }
      ::fcntl(fds[0], F_SETFL, ::fcntl(fds[0], F_GETFL) | O_NONBLOCK);
      running.push_back({index, pid, fds[0], OpenPidFd(pid), TClock::now() + limit, {}, {}, {}, {}});
    }
    if (running.empty()) continue;

    // wait for a message, a child's end or the next deadline; a child
    // without a pidfd is looked at every 100 ms (its pipe may stay open after
    // it ended, and its end wakes nothing)
    std::vector<pollfd> polls;
    bool blind = false;
    for (const TRunning& r : running) {
      if (r.Fd >= 0) polls.push_back({r.Fd, POLLIN, 0});
      if (r.PidFd >= 0) polls.push_back({r.PidFd, POLLIN, 0});
      blind = blind || r.PidFd < 0;
    }
    auto wait = std::chrono::milliseconds(blind ? 100 : 60 * 60 * 1000);
    for (const TRunning& r : running)
      wait = std::min(wait, std::chrono::ceil<std::chrono::milliseconds>(r.Deadline - TClock::now()));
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

}  // namespace app::batch