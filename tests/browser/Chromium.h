#pragma once
// Headless Chromium, run with a time limit: a browser that hangs fails the
// test instead of holding up the run.

#include <string>
#include <vector>

namespace tests {

struct TBrowserRun {
  bool Finished = false;  // false: the time limit ended it
  int ExitCode = -1;
  std::string Out;  // what it printed on standard output
  std::string Err;
};

// Runs headless Chromium on the page AHtmlFile with AArgs added, with a fresh
// profile folder, and ends it and every process it started once
// ATimeoutSeconds have passed.
TBrowserRun RunChromium(const std::string& AHtmlFile, const std::vector<std::string>& AArgs,
                        int ATimeoutSeconds = 60);

}  // namespace tests
