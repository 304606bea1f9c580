#pragma once
// The independent DXF reader and writer of the drawing tests: Debian's
// python3-ezdxf, run once per test table (NESTIO_EZDXF_PYTHON, found by the
// build). Scripts live beside this file.

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/support/Files.h"

namespace tests {

// Shell-quotes one argument for /bin/sh.
inline std::string ShellQuote(const std::string& AArg) {
  std::string q = "'";
  for (const char c : AArg) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

// Runs the Python script AScript (a path) with the already quoted AArgs and
// returns what it printed on stdout; AStatus gets the exit status.
inline std::string RunEzdxfScript(const std::string& AScript, const std::string& AArgs, int& AStatus) {
  const std::string cmd = ShellQuote(NESTIO_EZDXF_PYTHON) + " " + ShellQuote(AScript) + " " + AArgs;
  std::string out;
  FILE* pipe = ::popen(cmd.c_str(), "r");
  if (!pipe) {
    AStatus = -1;
    return out;
  }
  char buffer[65536];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
  AStatus = ::pclose(pipe);
  return out;
}

// What ezdxf reads from each of AFiles (tests/support/ezdxf_read.py): an
// array of one object per file, in order; null when the script failed.
inline nlohmann::json EzdxfRead(const std::vector<std::string>& AFiles) {
  std::string args;
  for (const std::string& f : AFiles) args += ShellQuote(f) + " ";
  int status = 0;
  const std::string out = RunEzdxfScript(NESTIO_SOURCE_DIR "/tests/support/ezdxf_read.py", args, status);
  if (status != 0) return nullptr;
  return nlohmann::json::parse(out, nullptr, false);
}

}  // namespace tests
