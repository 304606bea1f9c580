// The command line behaves as its neighbours do: options of the program
// before or after the command, a misspelt command named with the nearest
// one, "-" for standard input and output, every error one line, every JSON
// output with its schema.

#include <algorithm>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "tests/app/CliRunner.h"

namespace {

using tests::Quote;
using tests::RunCli;

std::string ReplaceAll(std::string AText, const std::string& AFrom, const std::string& ATo) {
  for (std::size_t at = AText.find(AFrom); at != std::string::npos; at = AText.find(AFrom, at + ATo.size()))
    AText.replace(at, AFrom.size(), ATo);
  return AText;
}

std::string Example(const std::string& AName) { return std::string(NESTIO_SOURCE_DIR) + "/examples/" + AName; }

TEST(CommandLine, OptionsCommandsAndErrorsAsUsersTypeThem) {
  const std::string session = Quote(Example("session.nsd"));
  const struct {
    std::string Args;
    int ExitCode;
    const char* OutContains;
    const char* ErrContains;  // for an error: its one line
  } cases[] = {
      {"info " + session + " --strict --threads 2", 0, "(read by TNsdReader)", ""},
      {"info --threads 2 " + session + " --strict", 0, "(read by TNsdReader)", ""},
      {"inof " + session, 2, "", "nestio: \"inof\" is not a nestio command; did you mean \"info\"?\n"},
      {"--strict rendr x.nsd", 2, "", "nestio: \"rendr\" is not a nestio command; did you mean \"render\"?\n"},
      {"frobnicate", 2, "", "nestio: \"frobnicate\" is not a nestio command (\"nestio help\" lists them)\n"},
      {"-V", 0, "nestio 0.1.0\nplug-in nestio", ""},
      {"help", 0, "Usage: nestio [OPTIONS]", ""},
      {"help info", 0, "Usage: nestio info [OPTIONS] [FILE]", ""},
      {"help vrify", 2, "", "nestio: \"vrify\" is not a nestio command; did you mean \"verify\"?\n"},
      {"info", 2, "", "nestio: FILE is required (see \"nestio info --help\")\n"},
      {"info --bogus x.nsd", 2, "", "nestio: The following argument was not expected: --bogus (see \"nestio info --help\")\n"},
      {"-q -v info x.nsd", 2, "", "excludes"},
      {"info -", 2, "", "nestio: Standard input (\"-\") needs --format EXT to name the kind of document it holds\n"},
      {"convert " + session + " -", 2, "", "standard output (\"-\") needs --to EXT"},
      {"report " + session + " -o - --json", 2, "", "cannot share standard output"},
  };
  for (const auto& c : cases) {
    const auto r = RunCli(c.Args);
    EXPECT_EQ(r.ExitCode, c.ExitCode) << c.Args << "\n" << r.Err;
    EXPECT_NE(r.Out.find(c.OutContains), std::string::npos) << c.Args << "\n" << r.Out;
    if (c.ExitCode == 0) {
      EXPECT_EQ(r.Err, "") << c.Args;
    } else {
      EXPECT_EQ(std::count(r.Err.begin(), r.Err.end(), '\n'), 1) << c.Args << "\n" << r.Err;
      EXPECT_EQ(r.Err.rfind("nestio: ", 0), 0u) << c.Args << "\n" << r.Err;
      EXPECT_NE(r.Err.find(c.ErrContains), std::string::npos) << c.Args << "\n" << r.Err;
    }
  }
}

// -q keeps errors and drops warnings; -v adds notes; both in either place.
TEST(CommandLine, QuietAndVerbose) {
  const std::string dir = tests::MakeTempDir("cli-quiet");
  const std::string ticket = dir + "/t.qxjob";
  tests::WriteFile(ticket, R"({"Parts": {"A": {"PartName": "A", "Template": "Circle", "Diameter": 9, "Amount": 1},
    "B": {"PartName": "B", "Template": "NoSuchTemplate", "Amount": 1}},
    "Plates": {"S": {"PlateName": "S", "Width": 100, "Height": 50, "Amount": 1}}})");
  EXPECT_NE(RunCli("info " + Quote(ticket)).Err.find("warning: Job part \"B\""), std::string::npos);
  for (const std::string& args : {"-q info " + Quote(ticket), "info " + Quote(ticket) + " --quiet"}) {
    const auto r = RunCli(args);
    EXPECT_EQ(r.ExitCode, 0) << args;
    EXPECT_EQ(r.Err, "") << args;
  }
  EXPECT_EQ(RunCli("-q --strict info " + Quote(ticket)).ExitCode, 1);
  EXPECT_NE(RunCli("-q info /no/such.nsd").Err.find("nestio: "), std::string::npos);
  EXPECT_NE(RunCli("info " + Quote(ticket) + " -v").Err.find("nestio: plug-in: "), std::string::npos);
}

// "-" reads standard input (its kind from --format) and, where one file is
// written, writes standard output: a conversion piped into a verify.
TEST(CommandLine, StandardInputAndOutput) {
  const std::string dir = tests::MakeTempDir("cli-dash");
  const std::string session = Example("session.nsd");
  const auto info = RunCli("info - --format nsd", "", true, session);
  ASSERT_EQ(info.ExitCode, 0) << info.Err;
  EXPECT_EQ(info.Out, ReplaceAll(RunCli("info " + Quote(session)).Out, session, "-"));

  const auto converted = RunCli("convert - - --format .NSD --to .nsds", "", true, session);
  ASSERT_EQ(converted.ExitCode, 0) << converted.Err;
  EXPECT_EQ(converted.Out.rfind("PK", 0), 0u);
  const std::string package = dir + "/piped.nsds";
  tests::WriteFile(package, converted.Out);
  const auto verified = RunCli("verify - --format nsds", "", true, package);
  EXPECT_EQ(verified.ExitCode, 0) << verified.Err;
  EXPECT_EQ(verified.Out, "-: verified (every part)\n");

  const auto report = RunCli("report " + Quote(session) + " -o -");
  EXPECT_EQ(report.ExitCode, 0) << report.Err;
  EXPECT_EQ(report.Out.rfind("<!DOCTYPE html>", 0), 0u);
  EXPECT_FALSE(std::filesystem::exists("-"));

  // the reader's error names "-", never the private copy
  const auto broken = RunCli("info - --format nsd", "", true, dir + "/piped.nsds");
  EXPECT_EQ(broken.ExitCode, 1);
  EXPECT_EQ(broken.Err.rfind("nestio: -: ", 0), 0u) << broken.Err;
  EXPECT_EQ(broken.Err.find("stdin"), std::string::npos) << broken.Err;
}

// Every --json output carries its "schema", the commands that write files
// say what they wrote with its figures.
TEST(CommandLine, EveryJsonOutputHasItsSchema) {
  const std::string dir = tests::MakeTempDir("cli-json");
  const std::string session = Quote(Example("session.nsd"));
  const std::string package = Quote(dir + "/s.nsds");
  const struct {
    std::string Args;
    const char* Member;  // one member the object must have beside "schema"
  } cases[] = {
      {"formats --json", "formats"},
      {"info --json " + session, "document"},
      {"convert --json " + session + " " + package, "output"},
      {"verify --json " + package, "covers"},
      {"render --json " + session + " -o " + Quote(dir + "/svg"), "outputs"},
      {"export --json " + session + " -o " + Quote(dir + "/dxf"), "outputs"},
      {"report --json " + session + " -o " + Quote(dir + "/r.html"), "outputs"},
  };
  for (const auto& c : cases) {
    const auto r = RunCli(c.Args);
    ASSERT_EQ(r.ExitCode, 0) << c.Args << "\n" << r.Err;
    const auto j = nlohmann::json::parse(r.Out);
    EXPECT_EQ(j.at("schema"), 1) << c.Args;
    EXPECT_TRUE(j.contains(c.Member)) << c.Args << "\n" << r.Out;
    if (c.Member == std::string("outputs")) {
      for (const auto& o : j.at("outputs")) {
        EXPECT_TRUE(std::filesystem::exists(o.at("path").get<std::string>())) << o;
        EXPECT_GT(o.at("bytes").get<long long>(), 0) << o;
      }
      EXPECT_GT(j.at("figures").at("utilisation").get<double>(), 0.4) << r.Out;
    }
  }
}

}  // namespace

namespace {

// A save that cannot be signed is found out before the input is converted:
// one file or a folder, the reason and how to get a key, nothing written.
TEST(CommandLine, AMissingSigningKeyFailsBeforeTheWork) {
  const std::string dir = tests::MakeTempDir("cli-no-key");
  const std::string in = dir + "/in";
  std::filesystem::create_directories(in);
  std::filesystem::copy_file(Example("session.nsd"), in + "/a.nsd");
  for (const std::string& args : {"convert " + Quote(in + "/a.nsd") + " " + Quote(dir + "/a.nsds"),
                                  "convert --to .nsds " + Quote(in) + " " + Quote(dir + "/out")}) {
    const auto r = RunCli(args, "NESTIO_SIGNING_KEY=" + Quote(dir + "/no-such-key.pem"));
    EXPECT_EQ(r.ExitCode, 1) << args;
    EXPECT_NE(r.Err.find("cannot be saved"), std::string::npos) << r.Err;
    EXPECT_NE(r.Err.find("no-such-key.pem"), std::string::npos) << r.Err;
    EXPECT_FALSE(std::filesystem::exists(dir + "/a.nsds"));
    EXPECT_FALSE(std::filesystem::exists(dir + "/out/a.nsds"));
  }
}

}  // namespace
