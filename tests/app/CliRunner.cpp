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

TCliResult RunCli(const std::string& AArgs, const std::string& AEnv, bool AWithPlugin, const std::string& AStdin) {
  const std::string dir = MakeTempDir("cli-output");
  const std::string out = dir + "/out", err = dir + "/err";
  const std::string plugin = AWithPlugin ? " --plugin " + Quote(NESTIO_MODULE_PATH) : std::string();
  const std::string cmd = AEnv + " " + Quote(NESTIO_CLI_PATH) + plugin + " " +
                          AArgs + " >" + Quote(out) + " 2>" + Quote(err) + " <" + Quote(AStdin);
  const int status = std::system(cmd.c_str());
  TCliResult r;
  r.ExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  r.Out = ReadFile(out);
  r.Err = ReadFile(err);
  std::filesystem::remove_all(dir);
  return r;
}

}  // namespace tests
