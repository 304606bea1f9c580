#include <cstdio>
#include <fstream>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "tests/app/CliRunner.h"

namespace {

using tests::RunCli;

struct TCliCase {
  const char* Args;
  int ExitCode;
  const char* OutContains;
  const char* ErrContains;
};

TEST(Cli, ExitCodesAndMessages) {
  const TCliCase cases[] = {
      {"--version", 0, "Nest Package Reader", ""},
      {"formats", 0, "registry", ""},
      {"info --empty", 0, "parts:     0", ""},
      {"", 2, "", "Usage"},
      {"no-such-command", 2, "", ""},
      {"info", 2, "", "FILE"},
      {"info /no/such/file.nsd", 1, "", "nestio: "},
      {"info examples/unknown.xyz", 1, "", "No reader is registered for \".xyz\""},
  };
  for (const TCliCase& c : cases) {
    const auto r = RunCli(c.Args);
    EXPECT_EQ(r.ExitCode, c.ExitCode) << c.Args << "\n" << r.Out << r.Err;
    EXPECT_NE(r.Out.find(c.OutContains), std::string::npos) << c.Args << "\n" << r.Out;
    EXPECT_NE(r.Err.find(c.ErrContains), std::string::npos) << c.Args << "\n" << r.Err;
  }
}

TEST(Cli, InfoJsonOfAnEmptyDocumentHasEverySection) {
  const auto r = RunCli("info --empty --json");
  ASSERT_EQ(r.ExitCode, 0) << r.Err;
  const auto j = nlohmann::json::parse(r.Out);
  const auto& doc = j.at("document");
  for (const char* key : {"guid", "handleSeed", "defaultChannel", "header", "mainPortion", "technical", "parts",
                          "plates", "results", "blocks", "layers"})
    EXPECT_TRUE(doc.contains(key)) << key;
  EXPECT_TRUE(j.at("messages").is_array());
  EXPECT_TRUE(j.at("parameters").is_object());
  EXPECT_EQ(doc.at("guid").get<std::string>().size(), 38u);
}

TEST(Cli, MissingPluginIsReported) {
  const auto r = RunCli("--plugin /no/such/plugin.so formats", "", false);
  EXPECT_EQ(r.ExitCode, 1);
  EXPECT_NE(r.Err.find("Cannot load plug-in"), std::string::npos) << r.Err;
}

}  // namespace

// A job ticket that does not parse is reported by its reader as a message and
// leaves the document empty: converting it must fail and write nothing,
// instead of saving an empty package and reporting success.
TEST(Cli, ConvertRefusesADocumentItsReaderLeftEmptyWithMessages) {
  const std::string dir = tests::MakeTempDir("convert-broken-ticket");
  const std::string in = dir + "/broken.qxjob";
  const std::string out = dir + "/broken.nsds";
  {
    std::FILE* f = std::fopen(in.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fputs("{\"Parts\": [", f);
    std::fclose(f);
  }
  const auto r = RunCli("convert " + tests::Quote(in) + " " + tests::Quote(out));
  EXPECT_EQ(r.ExitCode, 1) << r.Out << r.Err;
  EXPECT_NE(r.Err.find("Parse stream as Json failed!"), std::string::npos) << r.Err;
  EXPECT_FALSE(std::ifstream(out).good());
}
