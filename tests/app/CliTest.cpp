#include <algorithm>
#include <cstdio>
#include <fstream>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "app/documents/Console.h"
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
      {"--help", 0, "Usage", ""},
      {"info --help", 0, "Usage", ""},
      {"no-such-command", 2, "", ""},
      {"info", 2, "", "FILE"},
      {"info /no/such/file.nsd", 1, "", "nestio: "},
      {"info examples/unknown.xyz", 1, "", "No reader is registered for \".xyz\""},
      // a density is a finite number of kg/dm3 in a short, stated range
      {"info --density nan x.nsd", 2, "", "--density: \"nan\" is not a number: give kg/dm3 above 0 and at most 100"},
      {"info --density abc x.nsd", 2, "", "\"abc\" is not a number"},
      {"report --density inf x.nsd", 2, "", "\"inf\" is out of range"},
      {"info --density=-1 x.nsd", 2, "", "\"-1\" is out of range"},
      {"info --density 7850 x.nsd", 2, "", "\"7850\" is out of range"},
  };
  for (const TCliCase& c : cases) {
    const auto r = RunCli(c.Args);
    EXPECT_EQ(r.ExitCode, c.ExitCode) << c.Args << "\n" << r.Out << r.Err;
    EXPECT_NE(r.Out.find(c.OutContains), std::string::npos) << c.Args << "\n" << r.Out;
    EXPECT_NE(r.Err.find(c.ErrContains), std::string::npos) << c.Args << "\n" << r.Err;
    // what was asked for is printed once, where it was asked for
    if (std::string(c.Args).find("--help") != std::string::npos) {
      EXPECT_EQ(r.Err, "") << c.Args;
    }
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

// Names and messages from a file cannot break or forge a line of the info
// summary: a part and a plate named with line breaks and escape
// sequences, and the warning naming the part, come out with their control
// characters replaced, as the error lines do.
TEST(Cli, InfoTextKeepsNamesFromTheFileOnOneLine) {
  const std::string dir = tests::MakeTempDir("cli-one-line");
  const std::string ticket = dir + "/evil.qxjob";
  tests::WriteFile(ticket, R"({"Parts": {"P\u001b[2J": {"PartName": "P\u001b[2J\nparts:     99", "Template": "Circle", "Diameter": 9,
                              "Amount": 1},
              "Q\u0007": {"PartName": "Q\rgone", "Template": "NoSuchTemplate", "Amount": 1}},
    "Plates": {"S": {"PlateName": "S\u009b2J", "Width": 100, "Height": 50, "Amount": 1}}})");
  const auto r = RunCli("info " + tests::Quote(ticket));
  ASSERT_EQ(r.ExitCode, 0) << r.Err;
  EXPECT_TRUE(std::none_of(r.Out.begin(), r.Out.end(),
                           [](char c) { return c != '\n' && static_cast<unsigned char>(c) < 0x20; }))
      << r.Out;
  EXPECT_EQ(r.Out.find("\xc2\x9b"), std::string::npos) << r.Out;
  for (const char* shown : {"P\\x1b[2J\\x0aparts:     99", "S\\u009b2J",
                            "message:   Job part \"Q\\x0dgone\""})
    EXPECT_NE(r.Out.find(shown), std::string::npos) << shown << "\n" << r.Out;
}

TEST(Cli, OneLineEscapesWhatCouldForgeOrReorderALine) {
  const struct {
    const char* In;
    const char* Out;
  } cases[] = {
      {"plain \xc3\xa9", "plain \xc3\xa9"},
      {"a\nnestio: b", "a\\x0anestio: b"},
      {"\x1b[2J", "\\x1b[2J"},
      {"\xc2\x9b", "\\u009b"},
      {"x\xe2\x80\xae.svg", "x\\u202e.svg"},             // right-to-left override
      {"\xe2\x80\xaa\xe2\x80\xac", "\\u202a\\u202c"},  // embedding, pop
      {"\xe2\x81\xa6\xe2\x81\xa9", "\\u2066\\u2069"},  // isolates
      {"\xe2\x80\xa8\xe2\x80\xa9", "\\u2028\\u2029"},  // line, paragraph separator
      {"\xe2\x80\xa7\xe2\x80\xaf\xe2\x81\xa5", "\xe2\x80\xa7\xe2\x80\xaf\xe2\x81\xa5"},  // their neighbours stay
      {"\xff", "\xef\xbf\xbd"},
  };
  for (const auto& c : cases) EXPECT_EQ(app::OneLine(c.In), c.Out) << c.In;
}

// The commands that write drawings print the paths they wrote as every
// other line is printed: an output folder named with a line break, an
// escape sequence or a bidirectional override cannot forge a line.
TEST(Cli, DrawingCommandsPrintTheirOutputPathsEscaped) {
  const std::string dir = tests::MakeTempDir("cli-escaped-paths");
  const std::string evil = dir + "/o\x1b[2J\nnestio: forged\xe2\x80\xae";
  const std::string session = tests::Quote(std::string(NESTIO_SOURCE_DIR) + "/examples/session.nsd");
  for (const std::string& args : {"render " + session + " -o " + tests::Quote(evil),
                                  "export " + session + " -o " + tests::Quote(evil),
                                  "report " + session + " -o " + tests::Quote(evil + ".html")}) {
    const auto r = RunCli(args);
    ASSERT_EQ(r.ExitCode, 0) << args << "\n" << r.Err;
    EXPECT_EQ(r.Out.find("\nnestio: forged"), std::string::npos) << r.Out;
    EXPECT_EQ(r.Out.find('\x1b'), std::string::npos) << r.Out;
    EXPECT_EQ(r.Out.find("\xe2\x80\xae"), std::string::npos) << r.Out;
    EXPECT_NE(r.Out.find("o\\x1b[2J\\x0anestio: forged\\u202e"), std::string::npos) << r.Out;
  }
}

// info --allow-empty shows what a ticket carried that put no nest data in
// (a task, a material, the reader's messages), text and JSON, with the
// refusal turned into a warning that --strict still fails.
TEST(Cli, InfoAllowEmptyShowsADocumentWithoutNestData) {
  const std::string dir = tests::MakeTempDir("cli-allow-empty");
  const std::string ticket = dir + "/plain.qxjob";
  tests::WriteFile(ticket, R"({"TaskName": "Order 7", "MaterialName": "S235JR", "Thickness": 3,
    "Parts": {"A": {"PartName": "A", "Template": "NoSuchTemplate", "Amount": 1}}, "Plates": {}})");
  const std::string q = tests::Quote(ticket);
  const struct {
    std::string Args;
    int ExitCode;
    const char* OutContains;
  } cases[] = {
      {"info " + q, 1, ""},
      {"info --allow-empty " + q, 0, "task:      Order 7"},
      {"info --allow-empty --json " + q, 0, "\"S235JR\""},
      {"--strict info --allow-empty " + q, 1, "material:  S235JR 3 mm"},
  };
  for (const auto& c : cases) {
    const auto r = RunCli(c.Args);
    EXPECT_EQ(r.ExitCode, c.ExitCode) << c.Args << "\n" << r.Err;
    EXPECT_NE(r.Out.find(c.OutContains), std::string::npos) << c.Args << "\n" << r.Out;
    EXPECT_NE(r.Err.find("plain.qxjob holds no nest data"), std::string::npos) << c.Args << "\n" << r.Err;
    EXPECT_NE(r.Err.find("Job part \"A\""), std::string::npos) << c.Args << "\n" << r.Err;
    if (c.ExitCode == 0) {
      EXPECT_NE(r.Err.find("nestio: warning: " + ticket + " holds no nest data"), std::string::npos);
    }
  }
  const auto j = nlohmann::json::parse(RunCli("info --allow-empty --json " + q).Out);
  EXPECT_EQ(j.at("messages").size(), 1u);
}

// A plug-in that is missing, or a library that is no nestio plug-in (the
// host library itself: it carries no nestio version record), is refused.
TEST(Cli, MissingPluginIsReported) {
  for (const auto& [plugin, says] : {std::pair<std::string, std::string>{"/no/such/plugin.so", "Cannot load plug-in"},
                                     {NESTIO_HOST_LIBRARY_PATH, "\": not a nestio plug-in (no nestio version record"}}) {
    const auto r = RunCli("--plugin " + tests::Quote(plugin) + " formats", "", false);
    EXPECT_EQ(r.ExitCode, 1) << plugin;
    EXPECT_NE(r.Err.find(says), std::string::npos) << r.Err;
    EXPECT_EQ(r.Out, "") << plugin;
  }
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
