// The same input gives the same bytes when asked for (--reproducible, or
// SOURCE_DATE_EPOCH set), for one file and for a folder, and fresh
// identifiers otherwise.

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "tests/app/CliRunner.h"

namespace {

using tests::Quote;
using tests::RunCli;

TEST(Reproducible, ConvertingTwiceGivesTheSameBytes) {
  const std::string examples = std::string(NESTIO_SOURCE_DIR) + "/examples";
  const std::string templates = "NESTIO_TEMPLATE_DIR=" + Quote(examples + "/templates");
  const struct {
    std::string Flag, Env;
    bool Same;
  } modes[] = {
      {"--reproducible", templates, true},
      {"", templates + " SOURCE_DATE_EPOCH=1700000000", true},
      {"", templates, false},
  };
  for (const char* input : {"session.nsd", "job.qxjob"})
    for (const auto& m : modes) {
      const std::string dir = tests::MakeTempDir("reproducible");
      std::string bytes[2];
      for (int run = 0; run < 2; ++run) {
        const std::string out = dir + "/out" + std::to_string(run) + ".nsds";
        const auto r = RunCli(m.Flag + " convert " + Quote(examples + "/" + input) + " " + Quote(out), m.Env);
        ASSERT_EQ(r.ExitCode, 0) << r.Err;
        bytes[run] = tests::ReadFile(out);
      }
      EXPECT_EQ(bytes[0] == bytes[1], m.Same) << input << " " << m.Flag << " " << m.Env;
    }
}

TEST(Reproducible, AFolderConvertsToTheSameBytes) {
  const std::string in = tests::MakeTempDir("reproducible-in");
  std::filesystem::copy_file(std::string(NESTIO_SOURCE_DIR) + "/examples/session.nsd", in + "/a.nsd");
  std::filesystem::copy_file(std::string(NESTIO_SOURCE_DIR) + "/examples/session.nsd", in + "/b.nsd");
  std::string bytes[2];
  for (int run = 0; run < 2; ++run) {
    const std::string out = tests::MakeTempDir("reproducible-out") + "/o";
    ASSERT_EQ(RunCli("convert --reproducible -j 2 --to .nsds " + Quote(in) + " " + Quote(out)).ExitCode, 0);
    bytes[run] = tests::ReadFile(out + "/a.nsds") + tests::ReadFile(out + "/b.nsds");
  }
  EXPECT_EQ(bytes[0], bytes[1]);
}

// A nest bounded by its attempts, not its time, gives the same layouts, and
// with --reproducible the same identifiers too.
TEST(Reproducible, NestingTwiceGivesTheSameBytes) {
  const std::string dir = tests::MakeTempDir("reproducible-nest");
  const std::string job = dir + "/job.json";
  tests::WriteFile(job, R"({"Parts": {"A": {"Template": "Rect", "Width": 100, "Height": 50, "Amount": 3}},
                           "Plates": {"P": {"Width": 500, "Height": 300, "Amount": 1, "GapDist": 5}}})");
  for (const bool reproducible : {true, false}) {
    std::string bytes[2];
    for (int run = 0; run < 2; ++run) {
      const std::string out = dir + "/out" + std::to_string(run) + ".nsds";
      const auto r = RunCli(std::string(reproducible ? "--reproducible " : "") + "nest " + Quote(job) + " -o " +
                            Quote(out) + " --attempts 1");
      ASSERT_EQ(r.ExitCode, 0) << r.Err;
      bytes[run] = tests::ReadFile(out);
    }
    EXPECT_EQ(bytes[0] == bytes[1], reproducible);
  }
}

}  // namespace
