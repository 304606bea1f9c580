// `nestio info --json` carries the planner's figures and, with --geometry,
// the contours of parts and plates: checked on tests/data/figures.nsd
// against values worked out by hand (a square with a round hole, an
// obround slot with a marking line, a mirrored L, three plates of one sheet).

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include <nlohmann/json.hpp>

#include "tests/app/CliRunner.h"

namespace {

using nlohmann::json;

constexpr double Pi = 3.14159265358979323846;
constexpr double SquareArea = 10000 - 100 * Pi, SquareCut = 400 + 20 * Pi;
constexpr double SlotArea = 400 + 25 * Pi, SlotCut = 80 + 10 * Pi;
constexpr double LArea = 1600, LCut = 200;
constexpr double PartsPerPlate = 4 * SquareArea + SlotArea + LArea;

std::string Fixture() { return tests::Quote(std::string(NESTIO_TEST_DATA) + "/figures.nsd"); }

json Info(const std::string& AFlags) {
  const tests::TCliResult r = tests::RunCli("info --json " + AFlags + " " + Fixture());
  EXPECT_EQ(r.ExitCode, 0) << r.Err;
  return json::parse(r.Out, nullptr, false);
}

TEST(InfoFigures, EverySheetPartAndTheDocumentCarryTheirFigures) {
  const json out = Info("");
  EXPECT_EQ(out["schema"], 1);
  // first, so a script can check it before it reads on
  const tests::TCliResult raw = tests::RunCli("info --json " + Fixture());
  EXPECT_EQ(nlohmann::ordered_json::parse(raw.Out).begin().key(), "schema");
  const json& doc = out["document"];

  const struct {
    double Area, Cut;
    long long Pierces, Required, Placed;
  } parts[] = {{SquareArea, SquareCut, 2, 10, 12}, {SlotArea, SlotCut, 1, 4, 3}, {LArea, LCut, 1, 2, 3}};
  ASSERT_EQ(doc["parts"].size(), 3U);
  for (std::size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(doc["parts"][i]["name"]);
    const json& f = doc["parts"][i]["figures"];
    EXPECT_NEAR(f["area"].get<double>(), parts[i].Area, 1e-6);
    EXPECT_NEAR(f["cutLength"].get<double>(), parts[i].Cut, 1e-6);
    EXPECT_EQ(f["pierces"], parts[i].Pierces);
    EXPECT_EQ(f["required"], parts[i].Required);
    EXPECT_EQ(f["placed"], parts[i].Placed);  // the mirrored L counts for L
    EXPECT_FALSE(doc["parts"][i].contains("geometry"));
  }

  const json& sheet = doc["results"][0]["figures"];
  EXPECT_EQ(sheet["plateSize"], (json{{"width", 1000.0}, {"height", 500.0}}));
  EXPECT_EQ(sheet["plates"], 3);
  EXPECT_EQ(sheet["partCount"], 6);
  EXPECT_EQ(sheet["parts"], (json{{{"partIndex", 0}, {"name", "Square"}, {"perPlate", 4}, {"total", 12}},
                                  {{"partIndex", 1}, {"name", "Slot"}, {"perPlate", 1}, {"total", 3}},
                                  {{"partIndex", 2}, {"name", "L"}, {"perPlate", 1}, {"total", 3}}}));
  EXPECT_NEAR(sheet["partArea"].get<double>(), PartsPerPlate, 1e-6);
  EXPECT_NEAR(sheet["utilisation"].get<double>(), PartsPerPlate / 500000, 1e-12);
  EXPECT_NEAR(sheet["scrapArea"].get<double>(), 400000 - PartsPerPlate, 1e-6);
  // the used length: the plate less the remnant that goes back to the rack
  EXPECT_NEAR(sheet["usedArea"].get<double>(), 400000, 1e-6);
  EXPECT_NEAR(sheet["usedUtilisation"].get<double>(), PartsPerPlate / 400000, 1e-12);
  EXPECT_EQ(sheet["cutUp"]["pierces"], 0);
  EXPECT_NEAR(sheet["cutLength"].get<double>(), 4 * SquareCut + SlotCut + LCut, 1e-6);
  EXPECT_EQ(sheet["pierces"], 10);
  EXPECT_EQ(sheet["markLength"], 30.0);
  EXPECT_NEAR(sheet["sharedEdgeLength"].get<double>(), 100, 1e-9);
  ASSERT_EQ(sheet["remnants"].size(), 1U);
  EXPECT_EQ(sheet["remnants"][0]["width"], 200.0);
  EXPECT_EQ(sheet["remnants"][0]["height"], 500.0);

  const json& totals = doc["figures"];
  EXPECT_EQ(totals["sheets"], 1);
  EXPECT_EQ(totals["platesUsed"], 3);
  EXPECT_EQ(totals["required"], 16);
  EXPECT_EQ(totals["placed"], 18);
  EXPECT_EQ(totals["pierces"], 30);
  EXPECT_NEAR(totals["cutLength"].get<double>(), 3 * (4 * SquareCut + SlotCut + LCut), 1e-6);
  EXPECT_EQ(totals["weight"]["density"], 7.85);  // S235JR
  EXPECT_NEAR(totals["weight"]["plates"].get<double>(), 1.5e6 * 2 * 7.85e-6, 1e-9);
  // a density given on the command line wins over the material's
  EXPECT_NEAR(Info("--density 2.7")["document"]["figures"]["weight"]["parts"].get<double>(),
              3 * PartsPerPlate * 2 * 2.7e-6, 1e-9);
  EXPECT_EQ(tests::RunCli("info --json --density -1 " + Fixture()).ExitCode, 2);
}

TEST(InfoFigures, GeometryGivesEveryContourAsVerticesWithBulges) {
  const json doc = Info("--geometry")["document"];
  const json& square = doc["parts"][0]["geometry"];
  ASSERT_EQ(square.size(), 2U);
  EXPECT_EQ(square[0]["class"], "Polyline");
  EXPECT_EQ(square[0]["closed"], true);
  ASSERT_EQ(square[0]["vertices"].size(), 4U);
  EXPECT_EQ(square[0]["vertices"][2], (json{{"x", 100.0}, {"y", 100.0}, {"bulge", 0.0}}));
  // the hole: two half circles
  EXPECT_EQ(square[1]["class"], "Circle");
  ASSERT_EQ(square[1]["vertices"].size(), 2U);
  for (const json& v : square[1]["vertices"]) EXPECT_NEAR(v["bulge"].get<double>(), 1.0, 1e-12);
  EXPECT_NEAR(square[1]["vertices"][0]["x"].get<double>() + square[1]["vertices"][1]["x"].get<double>(), 100, 1e-9);

  const json& slot = doc["parts"][1]["geometry"];
  ASSERT_EQ(slot.size(), 2U);
  EXPECT_NEAR(slot[0]["vertices"][1]["bulge"].get<double>(), 1.0, 1e-12);
  EXPECT_EQ(slot[1]["closed"], false);  // the marking line: both ends given
  EXPECT_EQ(slot[1]["vertices"],
            (json{{{"x", 10.0}, {"y", 5.0}, {"bulge", 0.0}}, {{"x", 40.0}, {"y", 5.0}, {"bulge", 0.0}}}));
  EXPECT_EQ(slot[1]["layer"], "Marking");

  ASSERT_EQ(doc["plates"][0]["geometry"].size(), 1U);
  EXPECT_EQ(doc["plates"][0]["geometry"][0]["vertices"].size(), 4U);
}

TEST(InfoFigures, TheTextFormGivesTheSameFigures) {
  const tests::TCliResult r = tests::RunCli("info " + Fixture());
  ASSERT_EQ(r.ExitCode, 0) << r.Err;
  char line[160];
  std::snprintf(line, sizeof line, "utilisation: %.1f %%", PartsPerPlate / 5000);
  EXPECT_NE(r.Out.find(line), std::string::npos) << r.Out;
  std::snprintf(line, sizeof line, "cutting:     %.1f cut length, 10 pierces per plate", 4 * SquareCut + SlotCut + LCut);
  EXPECT_NE(r.Out.find(line), std::string::npos) << r.Out;
  EXPECT_NE(r.Out.find("remnant:     200 x 500"), std::string::npos) << r.Out;
  EXPECT_NE(r.Out.find("placed:    18 of 16 required parts"), std::string::npos) << r.Out;
  EXPECT_NE(r.Out.find("1 sheet layout on 3 plates"), std::string::npos) << r.Out;
  EXPECT_NE(r.Out.find("kg/dm3"), std::string::npos) << r.Out;
}

}  // namespace
