// The planner's figures against values worked out by hand: a square with a
// round hole, an arc slot with a marking line, a mirrored L, on one sheet
// cut three times, with a remnant and a shared-edge pair.

#include <gtest/gtest.h>

#include <memory>

#include "host/model/Document.h"
#include "host/model/Figures.h"
#include "host/model/Materials.h"
#include "host/model/NestMirrorPart.h"
#include "host/model/NestedPart.h"
#include "host/shapes/ShapeTypes.h"

namespace host {
namespace {

std::unique_ptr<TGksPolyline> Poly(std::vector<TBulgeVertex> AVertices, bool AClosed = true) {
  auto p = std::make_unique<TGksPolyline>();
  p->Closed = AClosed;
  p->Vertices = std::move(AVertices);
  return p;
}

std::unique_ptr<TGksPolyline> Rect(double X0, double Y0, double X1, double Y1) {
  return Poly({{{X0, Y0}, 0}, {{X1, Y0}, 0}, {{X1, Y1}, 0}, {{X0, Y1}, 0}});
}

// 100 x 100 with a hole of radius 10: area 10000 - 100 pi, cut 400 + 20 pi, 2 pierces.
constexpr double SquareArea = 10000 - 100 * Pi;
constexpr double SquareCut = 400 + 20 * Pi;
// an obround 50 x 10 (half circles of radius 5 at both ends): area 400 + 25 pi, cut 80 + 10 pi;
// its marking line is 30 long
constexpr double SlotArea = 400 + 25 * Pi;
constexpr double SlotCut = 80 + 10 * Pi;
// an L of 60 x 40 with legs 20 wide: area 60*20 + 20*20 = 1600, cut 200
constexpr double LArea = 1600;
constexpr double LCut = 200;

struct TFixture {
  TCADNestDocument Doc;
  TGksNestOriginPart* Square = nullptr;
  TGksNestOriginPart* Slot = nullptr;
  TGksNestOriginPart* L = nullptr;
  TGksNestPlate* Plate = nullptr;

  TFixture() {
    Doc.Technical().SetMaterialName("S235JR");
    Doc.Technical().SetThickness(2.0);
    Square = AddPart("Square", 10);
    Square->GetShapes().Add(Rect(0, 0, 100, 100));
    Square->GetShapes().Add(std::make_unique<TGksCircle>(TPoint2D{50, 50}, 10.0));
    Slot = AddPart("Slot", 4);
    Slot->GetShapes().Add(Poly({{{5, 0}, 0}, {{45, 0}, 1}, {{45, 10}, 0}, {{5, 10}, 1}}));
    Slot->GetShapes().Add(std::make_unique<TGksLine>(TPoint2D{10, 5}, TPoint2D{40, 5}));
    L = AddPart("L", 2);
    L->GetShapes().Add(Poly({{{0, 0}, 0}, {{60, 0}, 0}, {{60, 20}, 0}, {{20, 20}, 0}, {{20, 40}, 0}, {{0, 40}, 0}}));

    auto plate = std::make_unique<TGksNestPlate>();
    plate->SetName("Plate 1000x500");
    plate->GetShapes().Add(Rect(0, 0, 1000, 500));
    Plate = Doc.NestPlates().Add(std::move(plate));
  }

  TGksNestOriginPart* AddPart(const char* AName, int AAmount) {
    auto part = std::make_unique<TGksNestOriginPart>();
    part->SetName(AName);
    part->SetAmount(AAmount);
    return static_cast<TGksNestOriginPart*>(Doc.NestParts().Add(std::move(part)));
  }

  static std::unique_ptr<TGksNestedPart> Place(TGksNestPart& APart, TPoint2D AAt, double ARadians = 0,
                                               double AScale = 1) {
    std::unique_ptr<TGksInsert> i = APart.CreateInstance(InsertClass<TGksNestedPart>(), AAt, ARadians, AScale, AScale);
    return std::unique_ptr<TGksNestedPart>(CheckedCast<TGksNestedPart>(i.release()));
  }

  // Two squares (one turned a quarter), a slot at twice its size, a mirrored
  // L, a part of no table entry, a remnant; a pair of squares sharing an edge
  // in a group. Cut three times.
  TGksNestResult& AddSheet() {
    auto r = std::make_unique<TGksNestResult>();
    r->SetPlate(Plate);
    r->SetPlateAmount(3);
    r->GetShapes().Add(Place(*Square, {0, 0}));
    r->GetShapes().Add(Place(*Square, {300, 0}, Pi / 2));
    r->GetShapes().Add(Place(*Slot, {400, 0}, 0, 2.0));
    r->GetShapes().Add(Place(*L->GetMirrorPart(), {600, 0}));
    auto stray = std::make_unique<TGksNestedPart>();  // read back without its part
    stray->BlockName = "not in the table";
    r->GetShapes().Add(std::move(stray));
    auto remnant = Rect(800, 0, 1000, 500);
    remnant->LayerName = "Remnant";
    r->GetShapes().Add(std::move(remnant));

    auto group = std::make_unique<TGksNestedGroup>();
    TGksNestedPart* a = group->Add(Place(*Square, {0, 200}));
    TGksNestedPart* b = group->Add(Place(*Square, {100, 200}));
    r->AddCoedgeParts(std::move(group));
    r->GetCoedgeRecorder().AddRelation(a, b);
    return *Doc.NestResults().Add(std::move(r));
  }
};

TEST(FiguresTest, CutFiguresCountEveryClosedContourAndKeepMarkingApart) {
  TFixture f;
  const struct {
    const TGksNestPart* Part;
    double Cut;
    long long Pierces;
    double Mark;
  } cases[] = {{f.Square, SquareCut, 2, 0}, {f.Slot, SlotCut, 1, 30}, {f.L, LCut, 1, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Part->GetName());
    const TCutFigures cut = CutFigures(c.Part->GetShapes());
    EXPECT_NEAR(cut.CutLength, c.Cut, 1e-9);
    EXPECT_EQ(cut.Pierces, c.Pierces);
    EXPECT_NEAR(cut.MarkLength, c.Mark, 1e-9);
  }
  // placed at twice the size, mirrored and turned: lengths double, pierces stay
  TMatrix2D m;
  m.Scale(-2, 2);
  m.Rotate(0.3);
  const TCutFigures big = CutFigures(f.Square->GetShapes(), m);
  EXPECT_NEAR(big.CutLength, 2 * SquareCut, 1e-9);
  EXPECT_EQ(big.Pierces, 2);
}

TEST(FiguresTest, OneSheetCutThreeTimes) {
  TFixture f;
  f.AddSheet();
  const TDocumentFigures d = DocumentFigures(f.Doc);

  ASSERT_EQ(d.Sheets.size(), 1U);
  const TSheetFigures& s = d.Sheets[0];
  EXPECT_EQ(s.PlateIndex, 0);
  EXPECT_EQ(s.PlateName, "Plate 1000x500");
  EXPECT_EQ(s.PlateWidth, 1000);
  EXPECT_EQ(s.PlateHeight, 500);
  EXPECT_EQ(s.Plates, 3);
  EXPECT_EQ(s.PartCount, 7);
  // the stray part has no geometry of its own: it counts as placed, with no area
  const double parts = 4 * SquareArea + 4 * SlotArea + LArea;
  EXPECT_NEAR(s.PartArea, parts, 1e-6);
  EXPECT_NEAR(s.PlateArea, 500000, 1e-9);
  EXPECT_NEAR(s.Utilisation(), parts / 500000, 1e-12);
  ASSERT_EQ(s.Remnants.size(), 1U);
  EXPECT_EQ(s.Remnants[0].Width, 200);
  EXPECT_EQ(s.Remnants[0].Height, 500);
  EXPECT_NEAR(s.RemnantArea, 100000, 1e-9);
  EXPECT_NEAR(s.ScrapArea, 500000 - parts - 100000, 1e-6);
  EXPECT_NEAR(s.Cut.CutLength, 4 * SquareCut + 2 * SlotCut + LCut, 1e-6);
  EXPECT_EQ(s.Cut.Pierces, 4 * 2 + 1 + 1);
  EXPECT_NEAR(s.Cut.MarkLength, 60, 1e-9);
  EXPECT_NEAR(s.SharedEdgeLength, 100, 1e-9);

  // by origin part, in table order; the mirrored L counts for L, the stray comes last
  ASSERT_EQ(s.Parts.size(), 4U);
  const struct {
    int Index;
    const char* Name;
    int PerPlate;
  } counts[] = {{0, "Square", 4}, {1, "Slot", 1}, {2, "L", 1}, {-1, "not in the table", 1}};
  for (std::size_t i = 0; i < s.Parts.size(); ++i) {
    SCOPED_TRACE(counts[i].Name);
    EXPECT_EQ(s.Parts[i].PartIndex, counts[i].Index);
    EXPECT_EQ(s.Parts[i].Name, counts[i].Name);
    EXPECT_EQ(s.Parts[i].PerPlate, counts[i].PerPlate);
    EXPECT_EQ(s.Parts[i].Total, 3 * counts[i].PerPlate);
  }

  // the document: three plates of it
  EXPECT_EQ(d.SheetCount, 1);
  EXPECT_EQ(d.PlatesUsed, 3);
  EXPECT_EQ(d.Required, 16);
  EXPECT_EQ(d.Placed, 18);  // 12 squares, 3 slots, 3 Ls; the stray is of no part
  EXPECT_EQ(d.Parts[0].Placed, 12);
  EXPECT_EQ(d.Parts[2].Placed, 3);
  EXPECT_NEAR(d.Parts[0].Area, SquareArea, 1e-9);
  EXPECT_EQ(d.Parts[1].Cut.Pierces, 1);
  EXPECT_NEAR(d.PartArea, 3 * parts, 1e-6);
  EXPECT_NEAR(d.PlateArea, 1.5e6, 1e-6);
  EXPECT_NEAR(d.Utilisation(), parts / 500000, 1e-12);
  EXPECT_NEAR(d.ScrapArea, 3 * (400000 - parts), 1e-6);
  EXPECT_EQ(d.Cut.Pierces, 30);
  EXPECT_NEAR(d.SharedEdgeLength, 300, 1e-9);

  // S235JR is steel, 7.85 kg/dm3; 2 mm thick
  ASSERT_TRUE(d.Weight.has_value());
  EXPECT_EQ(d.Weight->Density, 7.85);
  EXPECT_NEAR(d.Weight->PartWeight, 3 * parts * 2 * 7.85e-6, 1e-9);
  EXPECT_NEAR(d.Weight->PlateWeight, 1.5e6 * 2 * 7.85e-6, 1e-9);  // 23.55 kg
}

TEST(FiguresTest, WeightNeedsADensityAndAThickness) {
  TFixture f;
  f.AddSheet();
  EXPECT_NEAR(DocumentFigures(f.Doc, {2.7}).Weight->PlateWeight, 1.5e6 * 2 * 2.7e-6, 1e-9);  // given: wins
  f.Doc.Technical().SetMaterialName("Unobtainium");
  EXPECT_FALSE(DocumentFigures(f.Doc).Weight.has_value());
  EXPECT_TRUE(DocumentFigures(f.Doc, {7.0}).Weight.has_value());
  f.Doc.Technical().SetThickness(0.0);
  EXPECT_FALSE(DocumentFigures(f.Doc, {7.0}).Weight.has_value());
}

TEST(FiguresTest, PlatesBelowOneAndSheetsWithoutAPlate) {
  TFixture f;
  TGksNestResult& r = f.AddSheet();
  r.SetPlateAmount(-2);  // a damaged file: cuts nothing
  r.SetPlate(nullptr);
  r.SetExtents({0, 0}, {800, 400});
  const TDocumentFigures d = DocumentFigures(f.Doc);
  EXPECT_EQ(d.Sheets[0].Plates, 0);
  EXPECT_EQ(d.Sheets[0].PlateIndex, -1);
  EXPECT_EQ(d.Sheets[0].PlateName, "(no plate)");
  EXPECT_EQ(d.Sheets[0].PlateWidth, 800);
  EXPECT_NEAR(d.Sheets[0].PlateArea, 320000, 1e-9);
  EXPECT_EQ(d.Sheets[0].Parts[0].Total, 0);
  EXPECT_EQ(d.Placed, 0);
  EXPECT_EQ(d.PlatesUsed, 0);
  EXPECT_EQ(d.Utilisation(), 0.0);
}

TEST(FiguresTest, AnEmptyLayoutUsesNoPlate) {
  TFixture f;
  auto empty = std::make_unique<TGksNestResult>();  // a plate the nest put nothing on
  empty->SetPlate(f.Plate);
  empty->SetPlateAmount(2);
  f.Doc.NestResults().Add(std::move(empty));
  const TDocumentFigures alone = DocumentFigures(f.Doc);
  ASSERT_EQ(alone.Sheets.size(), 1U);  // still listed, with its plate's size and area
  EXPECT_EQ(alone.Sheets[0].PlateArea, 500000);
  EXPECT_EQ(alone.Sheets[0].Plates, 0);
  EXPECT_EQ(alone.Sheets[0].ScrapArea, 0.0);
  EXPECT_EQ(alone.PlatesUsed, 0);
  EXPECT_EQ(alone.PlateArea, 0.0);
  EXPECT_EQ(alone.ScrapArea, 0.0);
  EXPECT_EQ(alone.Weight->PlateWeight, 0.0);

  f.AddSheet();  // beside a layout that places parts, only that one's plates count
  const TDocumentFigures d = DocumentFigures(f.Doc);
  EXPECT_EQ(d.SheetCount, 2);
  EXPECT_EQ(d.PlatesUsed, 3);
  EXPECT_NEAR(d.PlateArea, 1.5e6, 1e-6);
  EXPECT_NEAR(d.ScrapArea, 3 * (400000 - (4 * SquareArea + 4 * SlotArea + LArea)), 1e-6);
  EXPECT_NEAR(d.Weight->PlateWeight, 1.5e6 * 2 * 7.85e-6, 1e-9);
}

TEST(FiguresTest, PlacedQuantitiesCountMirrorsForTheirPartTimesPlateAmounts) {
  TCADNestDocument doc;
  auto* a = dynamic_cast<TGksNestOriginPart*>(doc.NestParts().Add(std::make_unique<TGksNestOriginPart>()));
  TGksNestPart* b = doc.NestParts().Add(std::make_unique<TGksNestOriginPart>());
  doc.NestParts().Add(std::make_unique<TGksNestOriginPart>());  // never placed
  TGksNestPart stranger;                                        // of no part of the table
  auto place = [](TGksNestPart* APart) {
    auto p = std::make_unique<TGksNestedPart>();
    p->SetOriginPart(APart);
    return p;
  };
  TGksNestResult* first = doc.NestResults().NewPlate(nullptr);
  first->SetPlateAmount(3);
  first->GetShapes().Add(place(a));
  first->GetShapes().Add(place(a->GetMirrorPart()));
  first->GetShapes().Add(place(&stranger));
  auto group = std::make_unique<TGksNestedGroup>();
  group->Add(place(b));
  first->AddCoedgeParts(std::move(group));
  TGksNestResult* second = doc.NestResults().NewPlate(nullptr);
  second->SetPlateAmount(2);
  second->GetShapes().Add(place(b));
  TGksNestResult* none = doc.NestResults().NewPlate(nullptr);
  none->SetPlateAmount(-4);  // a negative amount places nothing
  none->GetShapes().Add(place(b));

  const TDocumentFigures figures = DocumentFigures(doc);
  std::vector<long long> placed;
  for (const TPartFigures& p : figures.Parts) placed.push_back(p.Placed);
  EXPECT_EQ(placed, (std::vector<long long>{6, 5, 0}));
}

TEST(FiguresTest, MaterialDensitiesByName) {
  const struct {
    const char* Name;
    double Density;  // 0: not in the table
  } cases[] = {{"S235JR", 7.85},    {"s235 jr", 7.85},  {"S355J2+N", 7.85}, {"DC01", 7.85},
               {"1.4301", 7.90},    {"1.4404", 8.00},   {"Stainless steel", 7.90},
               {"AlMg3", 2.66},     {"AlMg3 H22", 2.66}, {"Al99.5", 2.70},  {"aluminium", 2.70},
               {"CuZn37", 8.50},    {"Cu-ETP", 8.94},   {"Titanium gr. 2", 4.51},
               {"", 0},             {"PMMA", 0},        {"  ", 0},
               // a symbol or code counts only as a whole word, the most specific one wins
               {"Alloy steel 42CrMo4", 7.85}, {"Tinplate", 0}, {"Cupro", 0}, {"3042", 0},
               {"ALLOY", 0},        {"AISI 304L", 7.90}, {"S235-JR", 7.85}, {"DX51D+Z", 7.85},
               {"AlMg5", 2.70},     {"Stainless 1.4404", 8.00}, {"Aluminium AlMg3", 2.66},
               {"Mild-Steel", 7.85}, {"Ti Grade 2", 4.51}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::optional<double> d = MaterialDensity(c.Name);
    if (c.Density == 0) EXPECT_FALSE(d.has_value());
    else EXPECT_EQ(d.value_or(0), c.Density);
  }
}

}  // namespace
}  // namespace host
