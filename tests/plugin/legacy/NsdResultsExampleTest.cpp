// The sheet layouts of the example session as `nestio info --json` shows
// them: placed parts in both forms, a mirrored part, shared-edge groups with
// their relations, remnants and cut-up lines (positions as
// scripts/example_session_results.py places them).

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

  // the number of parts a layout places alone: they come first, the groups' members after them
  const auto alone = [](const json& AParts) {
    std::size_t n = 0;
    for (const json& p : AParts) n += p["group"].is_null() ? 1U : 0U;
    return n;
  };

  // by handle: two flanges through their block and a mirrored bracket first, then the rest alone,
  // then a row of three shims and a pair of mounting plates in groups
  const json& byHandle = results[0];
  EXPECT_EQ(byHandle["guid"], "{5E1D2A57-3C0B-4B8E-9A61-0F2C4D8E7B11}");
  EXPECT_EQ(byHandle["plate"]["name"], "Sheet 3000x1500");
  EXPECT_EQ(byHandle["plateAmount"], 2);
  EXPECT_EQ(byHandle["gapDist"], 3.0);
  const json& parts = byHandle["nestedParts"];
  ASSERT_EQ(parts.size(), 176U);
  const std::size_t first = alone(parts);
  ASSERT_EQ(first, 171U);
  EXPECT_EQ(parts[0]["originPart"]["name"], "Flange DN50");
  ExpectBounds(parts[0]["bounds"], 2193, 10, 2358, 175);  // centred on the entity's insert point
  EXPECT_EQ(parts[0]["insertPoint"], (json{{"x", 2275.5}, {"y", 92.5}}));
  ExpectBounds(parts[1]["shapeBounds"], 2361, 10, 2526, 175);  // the block seen at base (0, 0)
  EXPECT_EQ(parts[2]["mirrored"], true);
  EXPECT_EQ(parts[2]["originPart"]["index"], 1);
  ExpectBounds(parts[2]["bounds"], 2927, 780, 2987, 820);
  ExpectBounds(parts[2]["shapeBounds"], 2927, 780, 2987, 820);
  for (std::size_t i = 3; i < first; ++i) EXPECT_EQ(parts[i]["mirrored"], false) << i;
  const json& groups = byHandle["groups"];
  ASSERT_EQ(groups.size(), 2U);
  EXPECT_EQ(groups[0]["members"], (json{first, first + 1, first + 2}));
  ExpectBounds(groups[0]["pathBounds"], 1035, 780, 1185, 830);
  EXPECT_EQ(parts[first]["originPart"]["name"], "Shim 50x50");
  EXPECT_EQ(groups[1]["members"], (json{first + 3, first + 4}));
  EXPECT_EQ(parts[first + 4]["angle"], 90.0);
  ExpectBounds(parts[first + 3]["bounds"], 10, 10, 210, 160);
  ExpectBounds(parts[first + 4]["bounds"], 210, 10, 360, 210);  // turned, sharing the edge x = 210
  EXPECT_EQ(byHandle["coedgeRelations"],
            (json{{{"first", first}, {"second", first + 1}, {"stretches", 1}},
                  {{"first", first + 1}, {"second", first + 2}, {"stretches", 1}},
                  {{"first", first + 3}, {"second", first + 4}, {"stretches", 1}}}));
  ASSERT_EQ(byHandle["shapes"].size(), 2U);
  EXPECT_EQ(byHandle["shapes"][0]["layer"], "Remnant");
  ExpectBounds(byHandle["shapes"][0]["bounds"], 0, 1002, 3000, 1500);
  EXPECT_EQ(byHandle["shapes"][1]["layer"], "PlateCutUpLine");

  // by the NestedInfo table: a disc, a mounting plate from a moved block, the rest, then a stack of strips
  const json& byTable = results[1];
  EXPECT_EQ(byTable["homeRef"]["type"], 4099);
  ASSERT_EQ(byTable["nestedParts"].size(), 132U);
  EXPECT_EQ(byTable["nestedParts"][0]["originPart"]["name"], "Cover disc D180");
  ExpectBounds(byTable["nestedParts"][0]["bounds"], 163, 10, 343, 190);
  EXPECT_EQ(byTable["nestedParts"][1]["originPart"]["name"], "Mounting plate 200x150");
  ExpectBounds(byTable["nestedParts"][1]["bounds"], 10, 10, 160, 210);
  const std::size_t tableFirst = alone(byTable["nestedParts"]);
  EXPECT_EQ(byTable["groups"][0]["members"], (json{tableFirst, tableFirst + 1, tableFirst + 2}));
  ExpectBounds(byTable["groups"][0]["pathBounds"], 416, 381, 816, 501);
  EXPECT_EQ(byTable["coedgeRelations"].size(), 2U);
  EXPECT_EQ(byTable["shapes"][0]["layer"], "ClosedRemnant");

  // the remnant plate, found through its plate entity
  EXPECT_EQ(results[2]["plate"]["name"], "Remnant 1200x800");
  EXPECT_EQ(results[2]["nestedParts"].size(), 50U);
  EXPECT_EQ(results[2]["nestedParts"][0]["originPart"]["name"], "Cover disc D180");
}

}  // namespace
