// A session whose placed parts share one block's geometry: 300 placements
// of a panel with 500 holes (scripts/gen-perforated-session.py), a file of
// about 110 KB whose parts hold 150,300 shapes between them. It opens, shows
// its figures, draws, and keeps everything through its package.

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "tests/app/CliRunner.h"

namespace {

using nlohmann::json;
using tests::Quote;
using tests::RunCli;

constexpr double Pi = 3.14159265358979323846;

json InfoJson(const std::string& AFile) {
  const tests::TCliResult r = RunCli("info --json " + Quote(AFile));
  EXPECT_EQ(r.ExitCode, 0) << r.Err;
  return json::parse(r.Out, nullptr, false);
}

TEST(PerforatedSession, OpensDrawsAndKeepsItsPartsThroughItsPackage) {
  const std::string dir = tests::MakeTempDir("perforated");
  const std::string session = dir + "/perforated.nsd";
  const std::string generate = "python3 " + Quote(std::string(NESTIO_SOURCE_DIR) + "/scripts/gen-perforated-session.py") +
                               " " + Quote(session);
  ASSERT_EQ(std::system(generate.c_str()), 0);

  const json info = InfoJson(session);
  const json& figures = info["document"]["figures"];
  EXPECT_EQ(figures["placed"], 300);
  EXPECT_EQ(figures["pierces"], 300 * 501);
  // a 240 x 240 panel less 500 holes of radius 3, 300 times
  EXPECT_NEAR(figures["partArea"].get<double>(), 300 * (240.0 * 240.0 - 500 * 9 * Pi), 1e-3);

  const tests::TCliResult render = RunCli("render " + Quote(session) + " -o " + Quote(dir + "/svg"));
  ASSERT_EQ(render.ExitCode, 0) << render.Err;
  EXPECT_TRUE(std::filesystem::exists(dir + "/svg/perforated-sheet-1.svg"));

  const std::string package = dir + "/perforated.nsds";
  const tests::TCliResult convert = RunCli("convert " + Quote(session) + " " + Quote(package));
  ASSERT_EQ(convert.ExitCode, 0) << convert.Err;
  // the package holds every placed part and its shapes (identifiers aside:
  // the generated session has none, so each load makes its own)
  json back = InfoJson(package)["document"], source = info["document"];
  for (json* doc : {&back, &source}) (*doc)["results"][0].erase("guid");
  EXPECT_TRUE(back["results"] == source["results"]);
  EXPECT_TRUE(back["figures"] == source["figures"]);
}

}  // namespace
