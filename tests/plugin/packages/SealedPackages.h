#pragma once
// The fixture of the command-line package tests: packages written by
// `nestio convert` from the examples, sealed with the build's key.

#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "tests/app/CliRunner.h"
#include "tests/plugin/packages/PackageFixture.h"

namespace tests {

class TSealedPackages : public ::testing::Test {
 protected:
  using TBytes = std::vector<std::uint8_t>;

  // Ours: the example session; Other: the example job, both as ".nsds".
  static void SetUpTestSuite() {
    if (SigningKeyFile().empty()) return;
    Dir = MakeTempDir("sealed");
    const std::string examples = std::string(NESTIO_SOURCE_DIR) + "/examples/";
    for (const auto& [in, out] : {std::pair{"session.nsd", "/ours.nsds"}, std::pair{"job.qxjob", "/other.nsds"}}) {
      const auto r = RunCli("convert " + Quote(examples + in) + " " + Quote(Dir + out),
                            "NESTIO_TEMPLATE_DIR=" + Quote(examples + "templates"));
      ASSERT_EQ(r.ExitCode, 0) << r.Err;
    }
    const std::string ours = ReadFile(Dir + "/ours.nsds"), other = ReadFile(Dir + "/other.nsds");
    Ours.assign(ours.begin(), ours.end());
    Other.assign(other.begin(), other.end());
  }
  void SetUp() override {
    if (SigningKeyFile().empty()) GTEST_SKIP() << "configured with an external key: nothing to sign with";
  }

  // Writes ABytes as Dir/AName and returns the path.
  static std::string Put(const std::string& AName, const TBytes& ABytes) {
    const std::string path = Dir + "/" + AName;
    WriteFile(path, std::string(ABytes.begin(), ABytes.end()));
    return path;
  }

  static inline std::string Dir;
  static inline TBytes Ours, Other;
};

}  // namespace tests
