#pragma once
// Runs the nestio program and collects its exit code and output.

#include <string>

#include "tests/support/Files.h"

namespace tests {

struct TCliResult {
  int ExitCode = -1;
  std::string Out;
  std::string Err;
};

// Runs `nestio ARGS` (ARGS already shell-quoted), with the built plug-in
// unless AWithPlugin is false, standard input read from the file AStdin.
TCliResult RunCli(const std::string& AArgs, const std::string& AEnv = "", bool AWithPlugin = true,
                  const std::string& AStdin = "/dev/null");

// Shell-quotes one argument.
std::string Quote(const std::string& AArg);

}  // namespace tests
