// Where a ticket finds its template files: the folders named with
// --template-dir (in their order), then $NESTIO_TEMPLATE_DIR, then the
// ticket's own folder and its templates/ subfolder; the first that holds the
// file wins.

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "tests/app/CliRunner.h"

namespace {

namespace fs = std::filesystem;
using tests::Quote;
using tests::RunCli;

TEST(TemplateDirs, SearchedInTheirOrder) {
  const std::string root = tests::MakeTempDir("template-dirs");
  const std::string templates = std::string(NESTIO_SOURCE_DIR) + "/examples/templates";
  // "p.nsd" is the mounting plate (6 shapes) in one folder, the hinge leaf (3 shapes) in another
  const auto put = [&](const std::string& AFolder, const char* ATemplate) {
    fs::create_directories(root + "/" + AFolder);
    fs::copy_file(templates + "/" + ATemplate, root + "/" + AFolder + "/p.nsd", fs::copy_options::overwrite_existing);
    return Quote(root + "/" + AFolder);
  };
  const std::string six = put("six", "mounting-plate.nsd"), three = put("three", "brackets/hinge-leaf.nsd");
  fs::create_directories(root + "/job");
  tests::WriteFile(root + "/job/t.qxjob", R"({"Parts": {"P": {"PartName": "P", "Template": "p.nsd", "Amount": 1}},
    "Plates": {"S": {"PlateName": "S", "Width": 1000, "Height": 500, "Amount": 1}}})");
  const std::string ticket = Quote(root + "/job/t.qxjob");
  const struct {
    std::string Args, Env;
    const char* Shapes;  // what the part holds; "" when it is left out
  } cases[] = {
      {"info " + ticket, "", ""},
      {"info " + ticket + " --template-dir " + six, "", "6 shapes"},
      {"--template-dir " + three + " --template-dir " + six + " info " + ticket, "", "3 shapes"},
      {"--template-dir " + six + " info " + ticket + " --template-dir " + three, "", "6 shapes"},
      {"info " + ticket + " --template-dir " + three, "NESTIO_TEMPLATE_DIR=" + six, "3 shapes"},
      {"info " + ticket, "NESTIO_TEMPLATE_DIR=" + six, "6 shapes"},
      // standard input has no folder of its own
      {"info - --format qxjob", "", ""},
  };
  for (const auto& c : cases) {
    const auto r = RunCli(c.Args, "env -u NESTIO_TEMPLATE_DIR " + c.Env, true, root + "/job/t.qxjob");
    EXPECT_EQ(r.ExitCode, 0) << c.Args << "\n" << r.Err;
    if (*c.Shapes) {
      EXPECT_NE(r.Out.find(c.Shapes), std::string::npos) << c.Args << "\n" << r.Out;
    } else {
      EXPECT_NE(r.Err.find("Job part \"P\" is left out"), std::string::npos) << c.Args << "\n" << r.Err;
    }
  }
  // the ticket's own folder, then its templates/ subfolder
  put("job/templates", "brackets/hinge-leaf.nsd");
  EXPECT_NE(RunCli("info " + ticket, "env -u NESTIO_TEMPLATE_DIR").Out.find("3 shapes"), std::string::npos);
  put("job", "mounting-plate.nsd");
  EXPECT_NE(RunCli("info " + ticket, "env -u NESTIO_TEMPLATE_DIR").Out.find("6 shapes"), std::string::npos);
}

}  // namespace
