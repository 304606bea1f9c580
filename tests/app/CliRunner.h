#pragma once
// Runs the nestio program and collects its exit code and output.

#include <string>

namespace tests {

struct TCliResult {
  int ExitCode = -1;
  std::string Out;
  std::string Err;
};

// Runs `nestio ARGS` (ARGS already shell-quoted), with the built plug-in
// unless AWithPlugin is false.
TCliResult RunCli(const std::string& AArgs, const std::string& AEnv = "", bool AWithPlugin = true);

// A fresh, empty folder under the test's temporary directory.
std::string MakeTempDir(const std::string& AName);

// The whole content of a file ("" when it cannot be read).
std::string ReadFile(const std::string& APath);

// Shell-quotes one argument.
std::string Quote(const std::string& AArg);

}  // namespace tests
