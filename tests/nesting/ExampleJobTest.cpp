// The bundled example job nested in-process through the built module (its
// parts come from the example template folder), checked, and drawn; and the
// nest command as a person runs it.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

#include "app/documents/Documents.h"
#include "app/drawing/SheetDrawing.h"
#include "app/drawing/SvgDrawing.h"
#include "app/nesting/Nest.h"
#include "host/core/App.h"
#include "host/core/ModuleVersion.h"
#include "host/core/PluginModule.h"
#include "host/jobs/JobTemplateLoader.h"
#include "host/model/Figures.h"
#include "tests/app/CliRunner.h"
#include "app/nesting/LayoutCheck.h"

namespace {

const std::string Examples = std::string(NESTIO_SOURCE_DIR) + "/examples";

TEST(ExampleJobTest, NestsEveryPartAndDrawsTheSheets) {
  host::AppSys().SetSetting(host::settings::TemplateDir, Examples + "/templates");
  host::OfferJobTemplateLoader();
  host::TPluginModule module(NESTIO_MODULE_PATH);
  app::TOpenedDocument opened = app::OpenDocument(Examples + "/job.qxjob");
  host::TCADNestDocument& doc = *opened.Document;
  app::nesting::TNestOptions options;
  options.Seconds = 600.0;  // the attempts bound the work; the time only guards a hang (sanitizers, loaded CI)
  options.Attempts = 2;
  const app::nesting::TNestOutcome outcome = app::nesting::NestDocument(doc, options);
  EXPECT_TRUE(outcome.Plan.Unplaced.empty());
  const app::nesting::TLayoutCheck check = app::nesting::CheckLayouts(doc);
  for (const std::string& f : check.Faults) ADD_FAILURE() << f;
  long long required = 0;
  for (const auto& p : doc.NestParts()) required += p->GetAmount();
  EXPECT_EQ(check.Placed, required);
  ASSERT_EQ(doc.NestResults().GetCount(), 1);
  const host::TGksNestResult& sheet = *doc.NestResults().GetResult(0);
  const host::TDocumentFigures figures = host::DocumentFigures(doc);
  // of its two plate sizes the smaller, listed second, takes the job whole
  EXPECT_EQ(sheet.GetPlate(), doc.NestPlates().GetPlate(1));
  EXPECT_GT(figures.Sheets[0].Utilisation(), 0.35);
  ASSERT_EQ(figures.Sheets[0].Remnants.size(), 1u);
  EXPECT_GT(figures.Sheets[0].Remnants[0].Area, 0.3 * figures.Sheets[0].PlateArea);
  app::WriteSvgFile(std::string(NESTIO_TEST_BINARY_DIR) + "/example-job-sheet-1.svg", app::SheetSvg(doc, sheet, 0));
}

TEST(ExampleJobTest, NestCommand) {
  const std::string dir = tests::MakeTempDir("nest-command");
  const std::string out = dir + "/example-job-nested.nsds";
  const tests::TCliResult nested =
      tests::RunCli("nest " + tests::Quote(Examples + "/job.qxjob") + " -o " + tests::Quote(out) +
                        " --time 600 --attempts 2 --threads 2",
                    "NESTIO_TEMPLATE_DIR=" + tests::Quote(Examples + "/templates"));
  ASSERT_EQ(nested.ExitCode, 0) << nested.Err;
  EXPECT_NE(nested.Out.find("126 of 126 copies placed on 1 sheet in 1 layout ("), std::string::npos) << nested.Out;
  EXPECT_EQ(nested.Err.find("not placed"), std::string::npos) << nested.Err;
  EXPECT_NE(nested.Out.find("utilisation"), std::string::npos) << nested.Out;
  EXPECT_NE(nested.Err.find("nestio: nest: attempt 1 ("), std::string::npos) << "progress on stderr: " << nested.Err;
  {  // what the command wrote holds what the check promises
    host::TPluginModule module(NESTIO_MODULE_PATH);
    app::TOpenedDocument written = app::OpenDocument(out);
    const app::nesting::TLayoutCheck check = app::nesting::CheckLayouts(*written.Document);
    for (const std::string& f : check.Faults) ADD_FAILURE() << f;
    EXPECT_EQ(check.Placed, 126);
  }

  // a plate too small for the largest part, and a part whose template is
  // missing: an incomplete nest, a failure that writes nothing unless
  // --partial asks for it (and --strict fails that too)
  const std::string tiny = dir + "/tiny-plate.json";
  tests::WriteFile(tiny, R"({"Parts": {"A": {"Template": "Rect", "Width": 300, "Height": 20, "Amount": 2},
                                       "B": {"Template": "Rect", "Width": 30, "Height": 20, "Amount": 1},
                                       "C": {"Template": "No such template", "Amount": 3}},
                             "Plates": {"P": {"Width": 200, "Height": 100, "Amount": 1}}})");
  const auto nestTiny = [&](const std::string& AOut) {
    return "nest " + tests::Quote(tiny) + " -o " + tests::Quote(AOut) + " --time 5 --attempts 1";
  };
  const std::string tinyOut = dir + "/tiny.nsds";
  const std::string base = nestTiny(tinyOut);
  EXPECT_EQ(tests::RunCli(base + " --rotations 0").ExitCode, 2);

  // a time bound is a finite number of seconds above 0; a nest that places
  // nothing of a job with parts fails and writes nothing
  const std::string none = dir + "/none-fit.json";
  tests::WriteFile(none, R"({"Parts": {"A": {"Template": "Rect", "Width": 300, "Height": 20, "Amount": 2}},
                             "Plates": {"P": {"Width": 200, "Height": 100, "Amount": 1}}})");
  const std::string noneOut = dir + "/none.nsds";
  const std::string noParts = dir + "/no-parts.json";
  tests::WriteFile(noParts, R"({"Parts": {"A": {"Template": "Rect", "Width": 30, "Height": 20, "Amount": 0}},
                               "Plates": {"P": {"Width": 200, "Height": 100, "Amount": 1}}})");
  const std::string noPlates = dir + "/no-plates.json";
  tests::WriteFile(noPlates, R"({"Parts": {"A": {"Template": "Rect", "Width": 30, "Height": 20, "Amount": 2}}, "Plates": {}})");
  const std::string damaged = dir + "/damaged.nsd";
  tests::WriteFile(damaged, "<a>&undefined;</a>");
  const std::string ok = dir + "/ok.json";
  tests::WriteFile(ok, R"({"Parts": {"A": {"Template": "Rect", "Width": 30, "Height": 20, "Amount": 2}},
                           "Plates": {"P": {"Width": 200, "Height": 100, "Amount": 1}}})");
  const std::string huge = dir + "/huge-plate.json";
  tests::WriteFile(huge, R"({"Parts": {"A": {"Template": "Rect", "Width": 30, "Height": 20, "Amount": 2}},
                             "Plates": {"P": {"Width": 2e16, "Height": 100, "Amount": 1}}})");
  const std::string okBase = "nest " + tests::Quote(ok) + " -o " + tests::Quote(noneOut) + " --attempts 1";
  const struct {
    std::string Args;
    int ExitCode;
    const char* ErrContains;
  } cases[] = {
      {base, 1, "tiny-plate.json: 1 of 6 copies placed on 1 sheet"},
      {base, 1, "2 x \"A\" not placed: larger than every plate less its margin and gap; 3 copies not placed: left out"},
      {"--strict " + base + " --partial", 1, "1 of 6 copies placed"},
      {okBase + " --remnant nan", 2, "--remnant: \"nan\" is not a number"},
      {okBase + " --remnant 101", 2, "--remnant: \"101\" is out of range"},
      {"nest " + tests::Quote(huge) + " -o " + tests::Quote(noneOut), 1,
       "huge-plate.json: Plate \"P\" is 2e+16 x 100; a nest takes plates of at most 100000 a side"},
      // what would make the save fail is found before the search
      {okBase + " --key " + tests::Quote(dir + "/no-such-key.pem"), 1, "(signing key: "},
      {"nest " + tests::Quote(ok) + " -o " + tests::Quote(dir + "/no-such-folder/out.nsds"), 1, "cannot be saved"},
      {base + " --time 0", 2, "--time: \"0\" is out of range: give seconds above 0"},
      {base + " --time nan", 2, "\"nan\" is not a number"},
      {base + " --time inf", 2, "\"inf\" is out of range"},
      {base + " --time=-1", 2, "is out of range"},
      {base + " --rotations abc", 2, "--rotations: \"abc\" is not a whole number: give one from 1 to 360"},
      {base + " --threads 1e3", 2, "--threads: \"1e3\" is not a whole number"},
      {base + " --attempts 99999999999999999999", 2, "--attempts: \"99999999999999999999\" is out of range"},
      {base + " --seed -1", 2, "--seed: \"-1\" is out of range"},
      {"nest " + tests::Quote(none) + " -o " + tests::Quote(noneOut) + " --time 5", 1,
       "none-fit.json: no part could be nested: 2 x \"A\" not placed: larger than every plate"},
      {"nest " + tests::Quote(noPlates) + " -o " + tests::Quote(noneOut), 1,
       "no-plates.json: no part could be nested: 2 x \"A\" not placed: no plate to nest on"},
      {"nest " + tests::Quote(noParts) + " -o " + tests::Quote(noneOut), 1, "no-parts.json holds no part to nest"},
      // a format with no writer fails before the search, not after it
      {nestTiny(dir + "/out.nsd"), 1, "No writer is registered for \".nsd\" files"},
      // a document that cannot be read: the error names the file first
      {"nest " + tests::Quote(damaged) + " -o " + tests::Quote(noneOut), 1, "damaged.nsd: undefined entity"},
      {"nest " + tests::Quote(dir + "/missing.qxjob") + " -o " + tests::Quote(noneOut), 1, "missing.qxjob"},
  };
  for (const auto& c : cases) {
    const tests::TCliResult r = tests::RunCli(c.Args);
    EXPECT_EQ(r.ExitCode, c.ExitCode) << c.Args << "\n" << r.Out << r.Err;
    EXPECT_NE(r.Err.find(c.ErrContains), std::string::npos) << c.Args << "\n" << r.Err;
  }
  EXPECT_FALSE(std::filesystem::exists(noneOut));
  EXPECT_FALSE(std::filesystem::exists(tinyOut));

  // --partial writes an incomplete nest, with the same summary and warnings
  const tests::TCliResult partial = tests::RunCli(base + " --partial");
  EXPECT_EQ(partial.ExitCode, 0) << partial.Err;
  EXPECT_NE(partial.Out.find("1 of 6 copies placed on 1 sheet"), std::string::npos) << partial.Out;
  EXPECT_NE(partial.Err.find("warning: 2 x \"A\" not placed: larger than every plate"), std::string::npos) << partial.Err;
  EXPECT_TRUE(std::filesystem::exists(tinyOut));
  // -q: errors only, neither progress nor warnings
  const tests::TCliResult quiet = tests::RunCli("-q " + base + " --partial");
  EXPECT_EQ(quiet.ExitCode, 0) << quiet.Err;
  EXPECT_EQ(quiet.Err, "");

  // --json: the same result as one object
  const tests::TCliResult json = tests::RunCli(base + " --partial --json");
  EXPECT_EQ(json.ExitCode, 0) << json.Err;
  const auto result = nlohmann::json::parse(json.Out);
  EXPECT_EQ(result["schema"], 1);
  EXPECT_EQ(result["placed"], 1);
  EXPECT_EQ(result["required"], 6);
  EXPECT_EQ(result["written"], true);
  ASSERT_EQ(result["unplaced"].size(), 2u);
  EXPECT_EQ(result["unplaced"][0]["part"], "A");
  EXPECT_TRUE(result["unplaced"][1]["part"].is_null());
  ASSERT_EQ(result["layouts"].size(), 1u);
  EXPECT_GT(result["layouts"][0]["usedLengthUtilisation"].get<double>(), result["layouts"][0]["utilisation"].get<double>());

  // a format that holds no layouts is written, saying what it leaves out
  const tests::TCliResult drawing = tests::RunCli(nestTiny(dir + "/tiny.lxds") + " --partial");
  EXPECT_EQ(drawing.ExitCode, 0) << drawing.Err;
  EXPECT_NE(drawing.Err.find("1 sheet layout is not stored in .lxds"), std::string::npos) << drawing.Err;
  std::filesystem::remove_all(dir);
}

}  // namespace
