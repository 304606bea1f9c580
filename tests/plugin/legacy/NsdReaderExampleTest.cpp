// The example session opened by the nestio program through the built module,
// as a person opens it: every part and plate with the values read, the
// document level and the version notice.

#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "host/core/Texts.h"
#include "tests/app/CliRunner.h"

namespace {

TEST(NsdReaderExample, TheExampleSessionOpensWhole) {
  const tests::TCliResult r =
      tests::RunCli("info --json " + tests::Quote(std::string(NESTIO_SOURCE_DIR) + "/examples/session.nsd"));
  ASSERT_EQ(r.ExitCode, 0) << r.Err;
  const nlohmann::json out = nlohmann::json::parse(r.Out);
  EXPECT_EQ(out["reader"], "TNsdReader");
  EXPECT_EQ(out["parameters"]["LoadDocMsg"], host::SNsdVersionTooOld);

  const nlohmann::json& doc = out["document"];
  EXPECT_EQ(doc["guid"], "{D7B7E038-EA98-5843-89BC-2581E69C4BF1}");
  EXPECT_EQ(doc["defaultChannel"], 2);
  EXPECT_EQ(doc["handleSeed"], 2400);
  EXPECT_EQ(doc["header"]["docType"], "NestSession");
  EXPECT_EQ(doc["mainPortion"]["name"], "Job 2026-118 S235JR 3mm");
  EXPECT_EQ(doc["mainPortion"]["homeRef"]["enabled"], true);
  EXPECT_EQ(doc["mainPortion"]["homeRef"]["type"], 1);
  EXPECT_EQ(doc["technical"]["material"], "S235JR");
  EXPECT_EQ(doc["layers"].size(), 7U);
  EXPECT_EQ(doc["mainPortion"]["shapeCount"], 3);

  ASSERT_EQ(doc["parts"].size(), 14U);
  for (std::size_t i = 0; i < doc["parts"].size(); ++i) {
    const nlohmann::json& part = doc["parts"][i];
    EXPECT_EQ(part["handle"], 101 + static_cast<int>(i)) << part["name"];
    EXPECT_GT(part["shapeCount"].get<int>(), 0) << part["name"];
    EXPECT_EQ(part["basePoint"], (nlohmann::json{{"x", 0.0}, {"y", 0.0}})) << part["name"];
  }
  // a plate with holes drawn where it sat in the assembly: moved to its base point, which is kept
  const nlohmann::json& plate200 = doc["parts"][2];
  EXPECT_EQ(plate200["name"], "Mounting plate 200x150");
  EXPECT_EQ(plate200["amount"], 40);
  EXPECT_EQ(plate200["guid"], "{746C6C8A-6691-5D8D-938C-40AC5CB96F13}");
  EXPECT_EQ(plate200["colorIndex"], 5);
  EXPECT_EQ(plate200["infos"]["SourceBasePoint"], (nlohmann::json{{"x", 20.0}, {"y", 20.0}}));
  EXPECT_NEAR(plate200["bounds"]["min"]["x"].get<double>(), 0.0, 1e-9);
  EXPECT_NEAR(plate200["bounds"]["max"]["y"].get<double>(), 150.0, 1e-9);
  EXPECT_EQ(plate200["nestParam"]["priority"], 3);
  const nlohmann::json& disc = doc["parts"][9];
  EXPECT_EQ(disc["shapeClasses"], (nlohmann::json{"Circle"}));
  EXPECT_EQ(disc["color"], 255);
  EXPECT_EQ(disc["nestParam"]["canFreeRotate"], true);

  ASSERT_EQ(doc["plates"].size(), 3U);
  EXPECT_EQ(doc["plates"][0]["size"], (nlohmann::json{{"width", 3000.0}, {"height", 1500.0}}));
  EXPECT_EQ(doc["plates"][0]["margin"], 10.0);
  EXPECT_EQ(doc["plates"][2]["basePoint"], (nlohmann::json{{"x", 500.0}, {"y", 300.0}}));
  EXPECT_EQ(doc["plates"][2]["handle"], 203);
  // only the blocks the drawing still inserts are kept
  ASSERT_EQ(doc["blocks"].size(), 2U);
  EXPECT_EQ(doc["blocks"][0]["name"], "FLANGE-DN50");
}

}  // namespace
