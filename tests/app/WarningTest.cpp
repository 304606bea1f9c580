// Warnings: what a command could not do is said on stderr, --strict makes it
// fail, and --json gives scripts the same as data.

#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "tests/app/CliRunner.h"

namespace {

using tests::Quote;
using tests::RunCli;

std::string Example(const std::string& AName) { return std::string(NESTIO_SOURCE_DIR) + "/examples/" + AName; }

TEST(Warnings, AreShownOnStderrAndFailUnderStrict) {
  const std::string dir = tests::MakeTempDir("warnings");
  const std::string noTemplates = "env -u NESTIO_TEMPLATE_DIR";
  // the ticket alone, away from the templates beside it
  const std::string lonelyJob = dir + "/job.qxjob";
  tests::WriteFile(lonelyJob, tests::ReadFile(Example("job.qxjob")));
  const struct {
    std::string Args;
    int ExitCode;
    std::vector<std::string> Err;
  } cases[] = {
      // without the template folder the two file templates cannot be made: one warning each
      {"info " + Quote(lonelyJob),
       0,
       {"nestio: warning: Job part \"Mounting plate 200x150\" is left out: template \"mounting-plate.nsd\" gives no "
        "shape (not a parametric template, nor a part file in the template folders \"" + dir + "\", \"" + dir +
            "/templates\")",
        "nestio: warning: Job part \"Hinge leaf 80x40\" is left out: template \"brackets/hinge-leaf.nsd\""}},
      {"--strict info " + Quote(lonelyJob), 1, {" warnings with --strict"}},
      {"--strict info " + Quote(Example("session.nsd")), 0, {}},
      // what the target cannot hold is named with its count
      {"convert " + Quote(Example("session.nsd")) + " " + Quote(dir + "/s.lxds"),
       0,
       {"nest parts are not stored in .lxds", "plates are not stored in .lxds",
        "sheet layouts are not stored in .lxds"}},
      {"--strict convert " + Quote(Example("session.nsd")) + " " + Quote(dir + "/s2.lxds"), 1, {"with --strict"}},
  };
  for (const auto& c : cases) {
    const auto r = RunCli(c.Args, noTemplates);
    EXPECT_EQ(r.ExitCode, c.ExitCode) << c.Args << "\n" << r.Err;
    for (const std::string& text : c.Err) EXPECT_NE(r.Err.find(text), std::string::npos) << c.Args << "\n" << r.Err;
    if (c.Err.empty()) {
      EXPECT_EQ(r.Err, "") << c.Args;
    }
  }
}

std::vector<nlohmann::json> JsonLines(const std::string& AText) {
  std::vector<nlohmann::json> lines;
  std::istringstream in(AText);
  for (std::string line; std::getline(in, line);) lines.push_back(nlohmann::json::parse(line));
  return lines;
}

TEST(Warnings, ConvertJsonGivesOneObjectPerFile) {
  const std::string dir = tests::MakeTempDir("warnings-json");
  // the ticket alone, away from the templates beside it
  const std::string job = dir + "/job.qxjob";
  tests::WriteFile(job, tests::ReadFile(Example("job.qxjob")));
  const auto one = RunCli("convert --json " + Quote(job) + " " + Quote(dir + "/job.lxds"), "env -u NESTIO_TEMPLATE_DIR");
  ASSERT_EQ(one.ExitCode, 0) << one.Err;
  const auto lines = JsonLines(one.Out);
  ASSERT_EQ(lines.size(), 1U) << one.Out;
  EXPECT_EQ(lines[0].at("file"), job);
  EXPECT_EQ(lines[0].at("outcome"), "converted");
  EXPECT_EQ(lines[0].at("output"), dir + "/job.lxds");
  // the parts left out for want of templates, then what .lxds does not hold
  std::string warnings;
  for (const auto& w : lines[0].at("warnings")) warnings += w.get<std::string>() + "\n";
  for (const char* text : {"Job part \"Mounting plate 200x150\" is left out", "nest parts are not stored in .lxds",
                           "1 sheet layout is not stored in .lxds"})
    EXPECT_NE(warnings.find(text), std::string::npos) << text << "\n" << warnings;

  const std::string in = tests::MakeTempDir("warnings-json-in");
  tests::WriteFile(in + "/good.nsd", tests::ReadFile(Example("session.nsd")));
  tests::WriteFile(in + "/bad.nsd", "<broken");
  const auto batch = RunCli("convert --json -j 2 --to .nsds " + Quote(in) + " " + Quote(dir + "/out"));
  EXPECT_EQ(batch.ExitCode, 1);
  const auto objects = JsonLines(batch.Out);
  ASSERT_EQ(objects.size(), 2U) << batch.Out;
  for (const auto& o : objects) {
    const bool good = o.at("file") == in + "/good.nsd";
    EXPECT_EQ(o.at("outcome"), good ? "converted" : "refused") << o;
    EXPECT_TRUE(o.at("warnings").is_array());
    EXPECT_FALSE(o.at("message").get<std::string>().empty());
  }
}

}  // namespace
