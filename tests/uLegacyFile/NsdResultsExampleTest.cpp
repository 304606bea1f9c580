// The sheet layouts of the example session as `nestio info --json` shows
// them: placed parts in both forms, a mirrored part, shared-edge groups with
// their relations, remnants and a cut-up line.

#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "tests/app/CliRunner.h"

namespace {

using nlohmann::json;

void ExpectBounds(const json& ABounds, double AMinX, double AMinY, double AMaxX, double AMaxY) {
  ASSERT_TRUE(ABounds.is_object()) << ABounds;
  EXPECT_NEAR(ABounds["min"]["x"].get<double>(), AMinX, 1e-6);
  EXPECT_NEAR(ABounds["min"]["y"].get<double>(), AMinY, 1e-6);
  EXPECT_NEAR(ABounds["max"]["x"].get<double>(), AMaxX, 1e-6);
  EXPECT_NEAR(ABounds["max"]["y"].get<double>(), AMaxY, 1e-6);
}

TEST(NsdResultsExample, EverySheetLayoutShowsItsPartsGroupsAndSharedEdges) {
  const tests::TCliResult r =
      tests::RunCli("info --json " + tests::Quote(std::string(NESTIO_SOURCE_DIR) + "/examples/session.nsd"));
  ASSERT_EQ(r.ExitCode, 0) << r.Err;
  const json results = json::parse(r.Out)["document"]["results"];
  ASSERT_EQ(results.size(), 3U);

  // by handle: two flanges and a mirrored bracket alone, a row of three shims, two mounting plates
  const json& byHandle = results[0];
  EXPECT_EQ(byHandle["guid"], "{5E1D2A57-3C0B-4B8E-9A61-0F2C4D8E7B11}");
  EXPECT_EQ(byHandle["plate"]["name"], "Sheet 3000x1500");
  EXPECT_EQ(byHandle["plateAmount"], 2);
  EXPECT_EQ(byHandle["gapDist"], 3.0);
  const json& parts = byHandle["nestedParts"];
  ASSERT_EQ(parts.size(), 8U);
  EXPECT_EQ(parts[0]["originPart"]["name"], "Flange DN50");
  ExpectBounds(parts[0]["bounds"], 217.5, 217.5, 382.5, 382.5);
  ExpectBounds(parts[1]["shapeBounds"], 417.5, 217.5, 582.5, 382.5);  // the block seen at base (0, 0)
  EXPECT_EQ(parts[2]["mirrored"], true);
  EXPECT_EQ(parts[2]["originPart"]["index"], 1);
  ExpectBounds(parts[2]["bounds"], 640, 100, 700, 140);
  ExpectBounds(parts[2]["shapeBounds"], 640, 100, 700, 140);
  EXPECT_EQ(parts[7]["angle"], 90.0);
  ExpectBounds(parts[7]["bounds"], 1700, 100, 1850, 300);
  const json& groups = byHandle["groups"];
  ASSERT_EQ(groups.size(), 2U);
  EXPECT_EQ(groups[0]["members"], (json{3, 4, 5}));
  ExpectBounds(groups[0]["pathBounds"], 1000, 100, 1150, 150);
  EXPECT_EQ(byHandle["coedgeRelations"],
            (json{{{"first", 3}, {"second", 4}, {"stretches", 1}},
                  {{"first", 4}, {"second", 5}, {"stretches", 1}},
                  {{"first", 6}, {"second", 7}, {"stretches", 1}}}));
  ASSERT_EQ(byHandle["shapes"].size(), 2U);
  EXPECT_EQ(byHandle["shapes"][0]["layer"], "Remnant");
  EXPECT_EQ(byHandle["shapes"][1]["layer"], "PlateCutUpLine");

  // by the NestedInfo table: a disc, a stack of three strips, a mounting plate from a moved block
  const json& byTable = results[1];
  EXPECT_EQ(byTable["homeRef"]["type"], 4099);
  ASSERT_EQ(byTable["nestedParts"].size(), 5U);
  EXPECT_EQ(byTable["nestedParts"][0]["originPart"]["name"], "Cover disc D180");
  ExpectBounds(byTable["nestedParts"][1]["bounds"], 990, 280, 1140, 480);
  EXPECT_EQ(byTable["groups"][0]["members"], (json{2, 3, 4}));
  EXPECT_EQ(byTable["coedgeRelations"].size(), 2U);
  EXPECT_EQ(byTable["shapes"][0]["layer"], "ClosedRemnant");

  // the remnant plate, found through its plate entity
  EXPECT_EQ(results[2]["plate"]["name"], "Remnant 1200x800");
  EXPECT_EQ(results[2]["nestedParts"][0]["originPart"]["name"], "Ring D120/90");
}

}  // namespace
