// A save must never lose the file it replaces. The save runs as its own
// process (save_driver) under strace, which makes the N-th call of one system
// call fail, or kills the process with SIGKILL as it enters that call, for
// every N the save reaches. After each run the target is byte-identical to
// the old file or is the complete new one, and a save that reported a
// failure leaves no temporary file behind.

#include <gtest/gtest.h>

#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "tests/support/Files.h"

namespace {

namespace fs = std::filesystem;

std::string Pattern(std::size_t ASize, char ASeed) {
  std::string text(ASize, ' ');
  for (std::size_t i = 0; i < ASize; ++i) text[i] = static_cast<char>(ASeed + static_cast<char>(i % 23));
  return text;
}

std::string Quoted(const fs::path& APath) { return "'" + APath.string() + "'"; }

// The exit code of a shell command; 128 + the signal when it was killed.
int Shell(const std::string& ACommand) {
  const int status = std::system(ACommand.c_str());
  if (status == -1) return -1;
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return WEXITSTATUS(status);
}

// The leak checker of a sanitizer build stops the world through ptrace,
// which strace already holds, so it is off in traced runs.
constexpr const char* kStrace = "strace -f -qq -E ASAN_OPTIONS=detect_leaks=0 ";
// Every system call a save makes on its own files.
constexpr const char* kSaveCalls = "write,fsync,rename,openat,close,fchmod,newfstatat,read,lseek";

bool HaveStrace() { return Shell("strace -V >/dev/null 2>&1") == 0; }

class AtomicSaveFault : public ::testing::Test {
 protected:
  void SetUp() override {
    FRoot = fs::temp_directory_path() / ("nestio-save-" + std::to_string(::getpid()) + "-" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(FRoot);
    fs::create_directories(FRoot / "doc");
    fs::permissions(FRoot, fs::perms(0755));
    fs::permissions(FRoot / "doc", fs::perms(0755));
    FOld = Pattern(3000, 'a');
    FNew = Pattern(5000, 'A');
    FContent = FRoot / "content.bin";
    tests::WriteFile(FContent, FNew);
    fs::permissions(FContent, fs::perms(0644));
    UseFolder(FRoot / "doc");
  }
  void TearDown() override {
    if (!FMounted.empty()) ::umount2(FMounted.c_str(), MNT_DETACH);
    std::error_code ec;
    fs::remove_all(FRoot, ec);
  }

  void UseFolder(const fs::path& AFolder) {
    FFolder = AFolder;
    FTarget = AFolder / "doc.nsds";
  }
  void ResetTarget() {
    for (const auto& e : fs::directory_iterator(FFolder)) fs::remove(e.path());
    tests::WriteFile(FTarget, FOld);
    fs::permissions(FTarget, fs::perms(0640));
  }
  std::string Driver(const std::string& AExtra = "") const {
    return std::string(SAVE_DRIVER_PATH) + " " + Quoted(FTarget) + " " + Quoted(FContent) + AExtra;
  }
  std::vector<fs::path> Leftovers() const {
    std::vector<fs::path> found;
    for (const auto& e : fs::directory_iterator(FFolder))
      if (e.path() != FTarget) found.push_back(e.path());
    return found;
  }

  // Checks the outcome of one save run and clears what a killed save may leave.
  void ExpectSafe(int ACode, const std::string& AWhat) {
    const std::string now = tests::ReadFile(FTarget.string());
    if (ACode == 0) {
      EXPECT_TRUE(now == FNew) << AWhat << ": reported success but the target holds " << now.size() << " bytes";
      EXPECT_TRUE(Leftovers().empty()) << AWhat << ": temporary file left after success";
      struct stat st {};
      if (::stat(FTarget.c_str(), &st) == 0) {
        EXPECT_EQ(st.st_mode & 07777, 0640u) << AWhat;
      }
    } else if (ACode == 1) {
      EXPECT_TRUE(now == FOld) << AWhat << ": reported failure but the target holds " << now.size() << " bytes";
      EXPECT_TRUE(Leftovers().empty()) << AWhat << ": temporary file left after a reported failure";
    } else {
      EXPECT_TRUE(now == FOld || now == FNew) << AWhat << ": killed save (code " << ACode
                                              << ") left a target of " << now.size() << " bytes";
    }
  }

  // For each traced call, the ordinals (as strace's "when" counts them) of
  // the calls that work on the save's own files: opening or looking up
  // anything in the folder (the old file's mode), and setting the mode of,
  // writing, syncing, reading back (the check), seeking in or closing what
  // was opened there, and the rename. Calls on other files (libraries,
  // stderr, a sanitizer runtime's own pipes) are not the save's.
  std::map<std::string, std::vector<int>> SaveCalls() {
    const fs::path log = FRoot / "calls.log";
    Shell(std::string(kStrace) + "-o " + Quoted(log) + " -e trace=" + kSaveCalls + " " + Driver() + " >/dev/null 2>&1");
    std::map<std::string, int> seen;
    std::map<std::string, std::vector<int>> ours;
    std::set<std::string> fds;
    std::ifstream in(log);
    // lines read "PID name(arguments) = result"
    for (std::string line; std::getline(in, line);) {
      const std::size_t start = line.find_first_not_of("0123456789 ");
      const std::size_t paren = line.find('(', start);
      if (start == 0 || start == std::string::npos || paren == std::string::npos) continue;
      const std::string name = line.substr(start, paren - start);
      const int ordinal = ++seen[name];
      const std::string args = line.substr(paren + 1);
      const std::string fd = args.substr(0, args.find_first_of(",)"));
      const std::size_t equals = line.rfind(") = ");
      bool save = false;
      if (name == "openat" || (name == "newfstatat" && fd == "AT_FDCWD")) {
        save = args.find(FFolder.string()) != std::string::npos;
        if (name == "newfstatat") {
          if (save) ours[name].push_back(ordinal);
          continue;
        }
        if (save && equals != std::string::npos) fds.insert(line.substr(equals + 4, line.find(' ', equals + 4) - equals - 4));
      } else if (name == "rename") {
        save = true;
      } else {
        save = fds.count(fd) > 0;
        if (name == "close") fds.erase(fd);
      }
      if (save) ours[name].push_back(ordinal);
    }
    return ours;
  }

  fs::path FRoot, FFolder, FTarget, FContent, FMounted;
  std::string FOld, FNew;
};

TEST_F(AtomicSaveFault, EveryInjectedErrorAndKillLeavesTheOldOrTheNewFile) {
  if (!HaveStrace()) GTEST_SKIP() << "strace is not installed";
  ResetTarget();
  const std::map<std::string, std::vector<int>> calls = SaveCalls();
  ASSERT_EQ(tests::ReadFile(FTarget.string()), FNew) << "the save itself does not work under strace";
  ASSERT_EQ(calls.count("rename"), 1u) << "strace saw no rename: the call log is not usable";

  // what each call does instead: fail with an error, or (retval) claim to
  // have written fewer bytes than asked (without writing them) or none
  struct TFault {
    const char* Call;
    const char* Injection;
  };
  const TFault faults[] = {
      {"write", "error=ENOSPC"}, {"write", "error=EINTR"},      {"write", "error=EIO"},      {"write", "retval=1"},
      {"write", "retval=0"},     {"fsync", "error=EIO"},        {"rename", "error=ENOSPC"},  {"openat", "error=ENOSPC"},
      {"openat", "error=EMFILE"}, {"close", "error=EIO"},       {"fchmod", "error=EPERM"},   {"fchmod", "error=EIO"},
      {"newfstatat", "error=EIO"}, {"newfstatat", "error=EACCES"}, {"read", "error=EIO"},  {"read", "error=EINTR"},
      {"read", "retval=0"},      {"lseek", "error=EIO"}};
  int points = 0, failures = 0, kills = 0;
  std::set<std::string> calledAt;
  const auto inject = [&](const std::string& ACall, const std::string& AWhat, int AWhen) {
    return Shell(std::string(kStrace) + "-o /dev/null -e trace=" + ACall + " -e inject=" + ACall + ":" + AWhat +
                 ":when=" + std::to_string(AWhen) + " " + Driver() + " 2>/dev/null");
  };
  for (const TFault& f : faults) {
    if (!calls.count(f.Call)) continue;
    for (const int n : calls.at(f.Call)) {
      const std::string at = std::string(f.Call) + " #" + std::to_string(n);
      ResetTarget();
      const int code = inject(f.Call, f.Injection, n);
      ExpectSafe(code, at + " " + f.Injection);
      failures += code == 1;
      ++points;
      // and once per call, killed as it enters it
      if (!calledAt.insert(at).second) continue;
      ResetTarget();
      const int killed = inject(f.Call, "signal=SIGKILL", n);
      ExpectSafe(killed, at + " killed");
      kills += killed != 0 && killed != 1;
      ++points;
    }
  }
  for (const char* call : {"fchmod", "newfstatat", "read", "lseek"})
    EXPECT_TRUE(calls.count(call)) << "the save makes no " << call << " on its files: the call log is not usable";
  std::printf("fault injection: %d points covered (%d reported failures, %d kills) over %zu calls\n", points, failures,
              kills, calledAt.size());
  RecordProperty("injection_points", points);
  EXPECT_GT(failures, 0);
  EXPECT_GT(kills, 0);
}

// Permission checks do not apply to root, so root saves as nobody.
TEST_F(AtomicSaveFault, AReadOnlyFolderIsReportedAndTheFileKept) {
  ResetTarget();
  fs::permissions(FTarget, fs::perms(0644));
  fs::permissions(FFolder, fs::perms(0555));
  std::string prefix;
  if (::geteuid() == 0) {
    if (Shell("setpriv --version >/dev/null 2>&1") != 0) GTEST_SKIP() << "running as root without setpriv";
    prefix = "setpriv --reuid=65534 --regid=65534 --clear-groups ";
    if (Shell(prefix + SAVE_DRIVER_PATH + " >/dev/null 2>&1") != 2) {
      fs::permissions(FFolder, fs::perms(0755));
      GTEST_SKIP() << "the save driver cannot run as nobody from this build folder";
    }
  }
  const int code = Shell(prefix + Driver() + " 2>/dev/null");
  fs::permissions(FFolder, fs::perms(0755));
  EXPECT_EQ(code, 1);
  EXPECT_EQ(tests::ReadFile(FTarget.string()), FOld);
  EXPECT_TRUE(Leftovers().empty());
}

TEST_F(AtomicSaveFault, AFullFileSystemIsReportedAndTheFileKept) {
  const fs::path mount = FRoot / "small";
  fs::create_directories(mount);
  if (::mount("tmpfs", mount.c_str(), "tmpfs", 0, "size=16k") != 0)
    GTEST_SKIP() << "cannot mount a small tmpfs here: " << std::strerror(errno);
  FMounted = mount;
  UseFolder(mount);
  FNew = Pattern(64 * 1024, 'A');
  tests::WriteFile(FContent, FNew);
  ResetTarget();
  EXPECT_EQ(Shell(Driver() + " 2>/dev/null"), 1);
  EXPECT_EQ(tests::ReadFile(FTarget.string()), FOld);
  EXPECT_TRUE(Leftovers().empty());
}

// Past the file size limit a write raises SIGXFSZ, which would end the host;
// the save reports it instead.
TEST_F(AtomicSaveFault, TheFileSizeLimitIsReportedAndTheFileKept) {
  ResetTarget();
  FNew = Pattern(64 * 1024, 'A');
  tests::WriteFile(FContent, FNew);
  EXPECT_EQ(Shell("bash -c 'ulimit -f 16; exec " + Driver() + "' 2>/dev/null"), 1);
  EXPECT_EQ(tests::ReadFile(FTarget.string()), FOld);
  EXPECT_TRUE(Leftovers().empty());
}

// A write that takes no byte is an error, not a reason to try again (a file
// that takes nothing would be retried for ever): the N-th write of the save
// returns 0, and the save fails, keeping the old file.
TEST_F(AtomicSaveFault, AWriteThatTakesNothingFailsTheSave) {
  if (!HaveStrace()) GTEST_SKIP() << "strace is not installed";
  ResetTarget();
  const std::map<std::string, std::vector<int>> calls = SaveCalls();
  ASSERT_TRUE(calls.count("write"));
  for (const int n : calls.at("write")) {
    ResetTarget();
    const int code = Shell("timeout 20 " + std::string(kStrace) + "-o /dev/null -e trace=write -e inject=write:retval=0:when=" +
                           std::to_string(n) + " " + Driver() + " 2>/dev/null");
    EXPECT_EQ(code, 1) << "write #" << n;
    ExpectSafe(code, "write #" + std::to_string(n) + " taking nothing");
  }
}

// Saving to a symbolic link replaces the file it leads to, in that file's
// folder, with that file's mode, and the link stays a link.
TEST_F(AtomicSaveFault, ASaveThroughALinkReplacesTheFileItLeadsTo) {
  ResetTarget();
  const fs::path elsewhere = FRoot / "elsewhere";
  fs::create_directories(elsewhere);
  const fs::path real = elsewhere / "real.nsds";
  fs::rename(FTarget, real);
  fs::create_symlink(fs::relative(real, FFolder), FTarget);
  EXPECT_EQ(Shell(Driver() + " 2>/dev/null"), 0);
  EXPECT_TRUE(fs::is_symlink(FTarget));
  EXPECT_EQ(tests::ReadFile(real.string()), FNew);
  EXPECT_EQ(fs::status(real).permissions() & fs::perms::mask, fs::perms(0640));
  EXPECT_EQ(std::distance(fs::directory_iterator(elsewhere), {}), 1);  // no temporary file left
}

}  // namespace
