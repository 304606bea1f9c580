#include "tests/app/CliRunner.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace tests {

std::string Quote(const std::string& AArg) {
  std::string q = "'";
  for (char c : AArg) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

namespace {

// The folders MakeTempDir made in this process, removed when it ends so that
// runs of the suite leave nothing behind in the temporary folder; set
// NESTIO_KEEP_TEST_FILES to keep them for a look after a failure.
struct TTempDirs {
  std::vector<std::filesystem::path> Dirs;
  ~TTempDirs() {
    if (std::getenv("NESTIO_KEEP_TEST_FILES")) return;
    std::error_code ignored;
    for (const auto& dir : Dirs) std::filesystem::remove_all(dir, ignored);
  }
};

TTempDirs& TempDirs() {
  static TTempDirs dirs;
  return dirs;
}

}  // namespace

std::string MakeTempDir(const std::string& AName) {
  const auto dir = std::filesystem::temp_directory_path() /
                   ("nestio-test-" + std::to_string(::getpid()) + "-" + AName);
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  TempDirs().Dirs.push_back(dir);
  return dir.string();
}

TCliResult RunCli(const std::string& AArgs, const std::string& AEnv, bool AWithPlugin) {
  const std::string dir = MakeTempDir("cli-output");
  const std::string out = dir + "/out", err = dir + "/err";
  const std::string plugin = AWithPlugin ? " --plugin " + Quote(NESTIO_MODULE_PATH) : std::string();
  const std::string cmd = AEnv + " " + Quote(NESTIO_CLI_PATH) + plugin + " " +
                          AArgs + " >" + Quote(out) + " 2>" + Quote(err) + " </dev/null";
  const int status = std::system(cmd.c_str());
  TCliResult r;
  r.ExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  r.Out = ReadFile(out);
  r.Err = ReadFile(err);
  std::filesystem::remove_all(dir);
  return r;
}

}  // namespace tests
