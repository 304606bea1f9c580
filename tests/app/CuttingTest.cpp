// What cutting a sheet takes: the table of cutting parameters (its text form,
// its errors, finding a material and thickness), the cutting order and the
// time estimate, and the option that replaces the shipped table.

#include <gtest/gtest.h>

#include <string>

#include <nlohmann/json.hpp>

#include "app/cutting/CuttingOrder.h"
#include "app/cutting/CuttingTable.h"
#include "app/cutting/CuttingTime.h"
#include "host/core/Exceptions.h"
#include "host/model/Figures.h"
#include "tests/app/CliRunner.h"
#include "tests/app/SheetLayout.h"

namespace {

constexpr const char* Table = R"(# a comment
rapid 20000
material Steel S235 Mild_steel   # names
2   6000  0.2
4   3000  0.6
material Stainless 1.4301
3   4000  0.4
)";

TEST(CuttingTable, FindsTheRowOfAMaterialAndThickness) {
  const app::TCuttingTable table = app::ParseCuttingTable(Table, "t");
  const struct {
    const char* Material;
    double Thickness;
    double Speed, Pierce;  // 0: no parameters
    const char* Error;
  } cases[] = {
      {"S235JR", 2, 6000, 0.2, ""},
      {"S235JR", 3, 4500, 0.4, ""},       // between two rows: on the straight line
      {"mild steel", 1, 6000, 0.2, ""},   // thinner than every row: the thinnest
      {"X5CrNi 1.4301", 3, 4000, 0.4, ""},
      {"S235JR", 5, 0, 0, "the cutting table's rows for Steel end at 4 mm"},
      {"Copper", 2, 0, 0, "the cutting table has no row for Copper"},
      {"", 2, 0, 0, "the document names no material"},
      {"S235", 0, 0, 0, "the document gives no thickness"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.Material) + " " + std::to_string(c.Thickness));
    const app::TCuttingTable::TLookup found = table.Lookup(c.Material, c.Thickness);
    if (c.Speed == 0) {
      EXPECT_FALSE(found.Parameters);
      EXPECT_EQ(found.Error, c.Error);
      continue;
    }
    ASSERT_TRUE(found.Parameters) << found.Error;
    EXPECT_DOUBLE_EQ(found.Parameters->Speed, c.Speed);
    EXPECT_DOUBLE_EQ(found.Parameters->PierceTime, c.Pierce);
    EXPECT_DOUBLE_EQ(found.Parameters->RapidSpeed, 20000);
  }
  // the shipped table covers steels, stainless steels and aluminium
  for (const char* m : {"S235JR", "S355J2", "DC01", "1.4301", "AlMg3", "Aluminium 5754"})
    EXPECT_TRUE(app::DefaultCuttingTable().Lookup(m, 3).Parameters) << m;
}

TEST(CuttingTable, RefusesWhatItCannotReadNamingTheLine) {
  const struct {
    const char* Text;
    const char* Error;
  } cases[] = {
      {"rapid 1000\n3 4000 0.4\n", "t line 2: \"3\" is no keyword (rapid, material) and no row of a material"},
      {"rapid 1000\nmaterial S235\n3 4000\n", "t line 3: a row takes three numbers: thickness mm, cutting speed mm/min, pierce time s"},
      {"rapid 1000\nmaterial S235\n3 fast 0.4\n", "t line 3: cutting speed \"fast\" is no number above 0 and at most 1e+06"},
      {"rapid 1000\nmaterial S235\n3 -4000 0.4\n", "t line 3: cutting speed \"-4000\" is no number above 0 and at most 1e+06"},
      {"rapid 1000\nmaterial S235\n3 nan 0.4\n", "t line 3: cutting speed \"nan\" is no number above 0 and at most 1e+06"},
      {"rapid 1000\nmaterial S235\n3 4000 0.4\n2 5000 0.3\n", "t line 4: thickness 2 does not rise above the row before (3)"},
      {"rapid 1000\nmaterial S235\nmaterial S355\n3 4000 0.4\n", "t line 2: material S235 has no rows"},
      {"material S235\n3 4000 0.4\n", "t line 2: no \"rapid\" speed given"},
      {"rapid 1000\n", "t line 1: no material given"},
      {"rapid\n", "t line 1: \"rapid\" takes one speed in mm/min"},
  };
  for (const auto& c : cases) {
    try {
      app::ParseCuttingTable(c.Text, "t");
      ADD_FAILURE() << "accepted: " << c.Text;
    } catch (const host::EReadError& e) {
      EXPECT_EQ(std::string(e.what()), c.Error);
    }
  }
}

TEST(CuttingOrder, HolesBeforeTheirOutlineNearestNextCutUpLast) {
  tests::TLayout layout;
  const app::TCuttingOrder order = app::CuttingOrder(layout.Doc, *layout.Result);
  // five parts: three holed ones (hole and outline), two tabs; then the cut-up line
  ASSERT_EQ(order.Steps.size(), 3u * 2 + 2 + 1);
  EXPECT_EQ(order.Steps.back().Part, -1);
  for (std::size_t i = 0; i + 1 < order.Steps.size(); ++i) {
    const app::TCutStep& s = order.Steps[i];
    if (!s.Inner) continue;
    bool outlineLater = false;
    for (std::size_t j = i + 1; j < order.Steps.size(); ++j)
      outlineLater = outlineLater || (order.Steps[j].Part == s.Part && !order.Steps[j].Inner);
    EXPECT_TRUE(outlineLater) << "the hole of part " << s.Part << " is cut after its outline";
  }
  // the head starts at the plate's corner and every move is counted
  EXPECT_EQ(order.Home, (host::TPoint2D{0, 0}));
  double rapid = 0;
  host::TPoint2D at = order.Home;
  for (const app::TCutStep& s : order.Steps) {
    rapid += host::Distance(at, s.Pierce);
    at = s.End;
  }
  EXPECT_NEAR(order.RapidLength, rapid, 1e-9);

  // the estimate: cut length at the speed, the pierces, the rapid moves, per plate and times the plates
  const host::TDocumentFigures figures = host::DocumentFigures(layout.Doc);
  app::TCuttingTable table = app::ParseCuttingTable("rapid 6000\nmaterial Steel\n1 600 0.5\n", "t");
  layout.Doc.Technical().SetMaterialName("Steel");
  layout.Doc.Technical().SetThickness(1);
  const app::TCuttingEstimate estimate = app::EstimateCutting(layout.Doc, figures, table);
  ASSERT_TRUE(estimate.Parameters) << estimate.Error;
  const host::TSheetFigures& f = figures.Sheets[0];
  const app::TCuttingTime& plate = estimate.PerPlate[0];
  EXPECT_NEAR(plate.CutSeconds, f.Cut.CutLength / 10.0, 1e-9);
  EXPECT_NEAR(plate.PierceSeconds, static_cast<double>(f.Cut.Pierces) * 0.5, 1e-9);
  EXPECT_NEAR(plate.RapidSeconds, order.RapidLength / 100.0, 1e-9);
  EXPECT_NEAR(estimate.Job.Seconds(), 3 * plate.Seconds(), 1e-9);
  EXPECT_EQ(f.CutUp.Pierces, 1);
  EXPECT_NEAR(f.CutUp.CutLength, 100, 1e-9);
}

TEST(CuttingTableOption, ReplacesTheShippedTableOrFailsNamingTheLine) {
  const std::string dir = tests::MakeTempDir("cutting-table");
  const std::string session = tests::Quote(std::string(NESTIO_SOURCE_DIR) + "/examples/session.nsd");
  tests::WriteFile(dir + "/slow.txt", "rapid 1000\nmaterial S235\n3 100 10\n");
  tests::WriteFile(dir + "/bad.txt", "rapid 1000\nmaterial S235\n3 100\n");
  const auto shipped = tests::RunCli("info --json " + session);
  const auto slow = tests::RunCli("info --json --cutting-table " + tests::Quote(dir + "/slow.txt") + " " + session);
  ASSERT_EQ(slow.ExitCode, 0) << slow.Err;
  const auto seconds = [](const tests::TCliResult& ARun) {
    return nlohmann::json::parse(ARun.Out)["document"]["figures"]["cuttingTime"]["seconds"].get<double>();
  };
  EXPECT_GT(seconds(slow), 10 * seconds(shipped));
  const auto bad = tests::RunCli("report --cutting-table " + tests::Quote(dir + "/bad.txt") + " -o " +
                                 tests::Quote(dir + "/r.html") + " " + session);
  EXPECT_EQ(bad.ExitCode, 1);
  EXPECT_NE(bad.Err.find(dir + "/bad.txt line 3: a row takes three numbers"), std::string::npos) << bad.Err;
}

}  // namespace
