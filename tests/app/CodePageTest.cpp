// Which code page a ticket that is not UTF-8 is read in: --code-page, then
// $NESTIO_JOB_CODEPAGE, then the codeset of the user's locale unless it is
// UTF-8, then CP1252.

#include <cstdlib>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "app/commands/Settings.h"
#include "tests/app/CliRunner.h"

namespace {

TEST(CodePage, TheFirstSourceThatNamesOneCounts) {
  struct Case {
    const char* Flag;
    const char* Environment;  // nullptr: not set
    const char* LocaleCodeset;
    const char* Expected;
  };
  const Case cases[] = {
      {"GBK", "BIG5", "EUC-JP", "GBK"},
      {"", "BIG5", "EUC-JP", "BIG5"},
      {"", "", "EUC-JP", "EUC-JP"},        // an empty variable names nothing
      {"", nullptr, "GBK", "GBK"},
      {"", nullptr, "UTF-8", "CP1252"},    // UTF-8 tickets are read as such anyway
      {"", nullptr, "utf8", "CP1252"},
      {"", nullptr, "ANSI_X3.4-1968", "CP1252"},  // the "C" locale names no code page
      {"", nullptr, "", "CP1252"},         // no locale the system has
  };
  for (const Case& c : cases)
    EXPECT_EQ(app::ChooseJobCodePage(c.Flag, c.Environment, c.LocaleCodeset), c.Expected)
        << c.Flag << " / " << (c.Environment ? c.Environment : "(unset)") << " / " << c.LocaleCodeset;
}

// A ticket whose task name "切割任务" is written in GBK, read by the shipped
// program with each way of naming the code page.
TEST(CodePage, TheProgramReadsTicketsInTheNamedCodePage) {
  const std::string dir = tests::MakeTempDir("code-page");
  const std::string ticket = dir + "/job.qxjob";
  // a plate, so that the ticket holds nest data and the program takes it
  tests::WriteFile(ticket, "{\"TaskName\": \"\xC7\xD0\xB8\xEE\xC8\xCE\xCE\xF1\", \"Parts\": {}, "
                           "\"Plates\": {\"P\": {\"Amount\": 1, \"Width\": 300, \"Height\": 150}}}");
  const std::string clean = "env -u NESTIO_JOB_CODEPAGE -u LC_ALL -u LC_CTYPE LANG=C.UTF-8";
  struct Case {
    const char* Name;
    std::string Env;
    std::string Flag;
    const char* TaskName;
  };
  const Case cases[] = {
      {"default", clean, "", "\u00C7\u00D0\u00B8\u00EE\u00C8\u00CE\u00CE\u00F1"},  // CP1252
      {"flag", clean, "--code-page GBK", "切割任务"},
      {"variable", clean + " NESTIO_JOB_CODEPAGE=GBK", "", "切割任务"},
      {"flag before variable", clean + " NESTIO_JOB_CODEPAGE=CP1252", "--code-page CP936", "切割任务"},
      // the codeset a locale name spells counts whether or not the locale is installed
      {"locale", clean + " LC_ALL=zh_CN.GBK", "", "切割任务"},
      {"LC_CTYPE before LANG", clean + " LC_CTYPE=ru_RU.KOI8-R LANG=zh_CN.GBK", "",
       "\u0433\u043F\u2566\u041D\u0445\u043D\u043D\u042F"},
      {"variable before locale", clean + " LC_ALL=zh_CN.GBK NESTIO_JOB_CODEPAGE=CP1252", "",
       "\u00C7\u00D0\u00B8\u00EE\u00C8\u00CE\u00CE\u00F1"},
      {"UTF-8 locale", clean + " LC_ALL=zh_CN.UTF-8", "", "\u00C7\u00D0\u00B8\u00EE\u00C8\u00CE\u00CE\u00F1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    const auto r = tests::RunCli("info --json " + c.Flag + " " + tests::Quote(ticket), c.Env);
    ASSERT_EQ(r.ExitCode, 0) << r.Err;
    const auto j = nlohmann::json::parse(r.Out);
    EXPECT_EQ(j.at("document").at("technical").at("taskName"), c.TaskName);
  }
}

TEST(CodePage, EveryCommandThatOpensDocumentsTakesTheFlag) {
  for (const char* command : {"info", "render", "report", "export", "convert", "verify"}) {
    const auto r = tests::RunCli(std::string(command) + " --help");
    EXPECT_NE(r.Out.find("--code-page"), std::string::npos) << command << "\n" << r.Out;
  }
}

// A page iconv does not know, or a name iconv would take options from
// ("//IGNORE" drops what it cannot decode), is a usage error.
TEST(CodePage, AnUnknownCodePageIsAUsageError) {
  const std::string dir = tests::MakeTempDir("code-page-unknown");
  const std::string ticket = dir + "/job.qxjob";
  tests::WriteFile(ticket, "{}");
  for (const std::string page : {"NO-SUCH-PAGE", "UTF-8//IGNORE", "GBK//TRANSLIT", "CP1252 ", "/etc/passwd"}) {
    const auto flag = tests::RunCli("info --code-page " + tests::Quote(page) + " " + tests::Quote(ticket));
    EXPECT_EQ(flag.ExitCode, 2) << page;
    EXPECT_NE(flag.Err.find("\"" + page + "\""), std::string::npos) << flag.Err;
  }
  const auto variable = tests::RunCli("info " + tests::Quote(ticket), "NESTIO_JOB_CODEPAGE=UTF-8//IGNORE");
  EXPECT_EQ(variable.ExitCode, 2);
  EXPECT_NE(variable.Err.find("NESTIO_JOB_CODEPAGE"), std::string::npos) << variable.Err;
}

}  // namespace
