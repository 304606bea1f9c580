#include "tests/browser/Chromium.h"

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string_view>
#include <thread>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/app/CliRunner.h"

namespace tests {

TBrowserRun RunChromium(const std::string& AHtmlFile, const std::vector<std::string>& AArgs, int ATimeoutSeconds) {
  static int runs = 0;
  const std::string dir = MakeTempDir("chromium-" + std::to_string(++runs));
  const std::string out = dir + "/out", err = dir + "/err";
  std::vector<std::string> args = {NESTIO_CHROMIUM,
                                   "--headless",
                                   "--disable-gpu",
                                   "--no-first-run",
                                   "--disable-background-networking",
                                   "--disable-component-update",
                                   "--disable-sync",
                                   "--user-data-dir=" + dir + "/profile"};
  // the sandbox refuses to start as root; anyone else keeps it
  if (::geteuid() == 0) args.push_back("--no-sandbox");
  args.insert(args.end(), AArgs.begin(), AArgs.end());
  args.push_back("file://" + std::filesystem::absolute(AHtmlFile).string());
  // Without a runtime folder of its own the browser makes one in the
  // temporary folder and leaves it there.
  const std::string runtime = dir + "/runtime";
  std::filesystem::create_directories(runtime);
  std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
  std::vector<std::string> env = {"XDG_RUNTIME_DIR=" + runtime};
  for (char** e = environ; *e; ++e)
    if (std::string_view(*e).rfind("XDG_RUNTIME_DIR=", 0) != 0) env.emplace_back(*e);
  std::vector<char*> envp;
  for (std::string& v : env) envp.push_back(v.data());
  envp.push_back(nullptr);

  const pid_t pid = ::fork();
  if (pid == 0) {
    ::setpgid(0, 0);  // its own process group, so its helpers end with it
    const int in = ::open("/dev/null", O_RDONLY);
    const int o = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int e = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (in < 0 || o < 0 || e < 0) ::_exit(127);
    ::dup2(in, 0);
    ::dup2(o, 1);
    ::dup2(e, 2);
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    ::execve(argv[0], argv.data(), envp.data());
    ::_exit(127);
  }
  TBrowserRun run;
  if (pid < 0) return run;
  ::setpgid(pid, pid);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(ATimeoutSeconds);
  int status = 0;
  while (true) {
    const pid_t done = ::waitpid(pid, &status, WNOHANG);
    if (done == pid) {
      run.Finished = true;
      run.ExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      break;
    }
    if (std::chrono::steady_clock::now() >= deadline) {
      ::kill(-pid, SIGKILL);
      ::waitpid(pid, &status, 0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  ::kill(-pid, SIGKILL);  // helpers that outlived the browser
  run.Out = tests::ReadFile(out);
  run.Err = tests::ReadFile(err);
  std::filesystem::remove_all(dir);
  return run;
}

}  // namespace tests
