// The round trip of the shop floor: part drawings that an independent writer
// (ezdxf) made, taken into a job as templates, exported again as DXF part
// by part, give the same geometry, as ezdxf measures it.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "host/jobs/DxfShapes.h"
#include "tests/app/CliRunner.h"
#include "tests/support/Ezdxf.h"

namespace {

// The drawings of the template tests (tests/host/jobs/make_dxf_templates.py),
// written by ezdxf into ADir/templates; that folder, or "" when ezdxf failed.
std::string WriteDrawings(const std::string& ADir) {
  const std::string templates = ADir + "/templates";
  std::filesystem::create_directories(templates);
  int status = 0;
  tests::RunEzdxfScript(NESTIO_SOURCE_DIR "/tests/host/jobs/make_dxf_templates.py", tests::Quote(templates), status);
  return status == 0 ? templates : "";
}

TEST(DxfRoundTrip, JobPartsFromDxfTemplatesExportAsTheSameGeometry) {
  const std::string dir = tests::MakeTempDir("dxf-round-trip");
  const std::string templates = WriteDrawings(dir);
  ASSERT_FALSE(templates.empty()) << "ezdxf did not write the drawings";
  int status = 0;

  // one part per drawing, named as the drawing, found by name without ".dxf"
  const std::vector<std::string> drawings = {"lines",    "slotted", "polylines", "splines",
                                             "ellipses", "blocks",  "inches"};
  std::string parts;
  for (const std::string& d : drawings)
    parts += (parts.empty() ? "" : ", ") + std::string("\"") + d + "\": {\"Template\": \"" + d + "\", \"Amount\": 2}";
  tests::WriteFile(dir + "/job.json", "{\"TaskName\": \"round trip\", \"Parts\": {" + parts +
                                          "}, \"Plates\": {\"P\": {\"Width\": 1000, \"Height\": 500, \"Amount\": 1}}}");
  const tests::TCliResult r = tests::RunCli("export --parts " + tests::Quote(dir + "/job.json") + " -o " +
                                                tests::Quote(dir + "/out"),
                                            "NESTIO_TEMPLATE_DIR=" + tests::Quote(templates));
  ASSERT_EQ(r.ExitCode, 0) << r.Err;

  std::string pairs;
  for (std::size_t i = 0; i < drawings.size(); ++i) {
    const std::string exported = dir + "/out/job-part-" + std::to_string(i + 1) + "-" + drawings[i] + ".dxf";
    EXPECT_NE(r.Out.find(exported), std::string::npos) << r.Out;
    pairs += tests::Quote(templates + "/" + drawings[i] + ".dxf") + " " + tests::Quote(exported) + " ";
  }
  const std::string out = tests::RunEzdxfScript(NESTIO_SOURCE_DIR "/tests/app/dxf_same_geometry.py", pairs, status);
  ASSERT_EQ(status, 0) << out;
  const nlohmann::json compared = nlohmann::json::parse(out, nullptr, false);
  ASSERT_TRUE(compared.is_array() && compared.size() == drawings.size()) << out;
  EXPECT_EQ(r.Err, "") << "these drawings hold nothing a template cannot use";
  // splines and ellipses come back as polylines within the chord tolerance;
  // everything else exactly, but for the gap of 0.004 that the slot's pieces
  // were joined across
  for (std::size_t i = 0; i < drawings.size(); ++i) {
    SCOPED_TRACE(drawings[i]);
    EXPECT_LE(compared[i]["a_to_b"].get<double>(), host::jobs::DxfChordTolerance + 1e-9);
    EXPECT_LE(compared[i]["b_to_a"].get<double>(), host::jobs::DxfChordTolerance + 1e-9);
  }
}

TEST(DxfRoundTrip, WhatADrawingCannotGiveIsAWarningAndFailsUnderStrict) {
  const std::string dir = tests::MakeTempDir("dxf-strict");
  const std::string templates = WriteDrawings(dir);
  ASSERT_FALSE(templates.empty()) << "ezdxf did not write the drawings";
  tests::WriteFile(dir + "/job.json", R"({"TaskName": "t", "Parts": {"u": {"Template": "unsupported", "Amount": 1}},
                                          "Plates": {"P": {"Width": 100, "Height": 100, "Amount": 1}}})");
  const std::string env = "NESTIO_TEMPLATE_DIR=" + tests::Quote(templates);
  const std::string args = "export --parts " + tests::Quote(dir + "/job.json") + " -o " + tests::Quote(dir + "/out");
  const tests::TCliResult lenient = tests::RunCli(args, env);
  EXPECT_EQ(lenient.ExitCode, 0) << lenient.Err;
  for (const char* type : {"HATCH", "MTEXT", "POINT"})
    EXPECT_NE(lenient.Err.find(std::string("Job template \"unsupported\": DXF ") + type), std::string::npos) << lenient.Err;
  EXPECT_NE(lenient.Out.find("job-part-1-u.dxf"), std::string::npos) << "the part is made of what could be used";
  const tests::TCliResult strict = tests::RunCli("--strict " + args, env);
  EXPECT_EQ(strict.ExitCode, 1) << strict.Err;
}

}  // namespace
