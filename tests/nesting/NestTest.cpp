// Nests made in-process: every one goes through the independent layout
// check; then what the plan promises beyond that (every copy placed or
// reported, plate amounts, orientations, compensation, remnants, merged
// sheets, the same result for the same options).

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/nesting/Nest.h"
#include "host/core/Exceptions.h"
#include "host/model/NestedPart.h"
#include "host/shapes/ShapeTypes.h"
#include "app/nesting/LayoutCheck.h"
#include "tools/gen-job/JobGenerator.h"
#include "tools/gen-job/StripJob.h"

namespace {

using app::nesting::TNestOptions;
using app::nesting::TNestOutcome;
using host::TPoint2D;

host::TGksNestPart* AddRect(host::TCADNestDocument& ADoc, const std::string& AName, double W, double H, int AAmount) {
  auto part = std::make_unique<host::TGksNestOriginPart>();
  part->SetName(AName);
  part->GetShapes().Add(tools::ClosedPolyline({{{0, 0}, 0}, {{W, 0}, 0}, {{W, H}, 0}, {{0, H}, 0}}));
  part->SetAmount(AAmount);
  return ADoc.NestParts().Add(std::move(part));
}

host::TGksNestPart* AddRing(host::TCADNestDocument& ADoc, double D, double AHole, int AAmount) {
  auto part = std::make_unique<host::TGksNestOriginPart>();
  part->SetName("Ring");
  part->GetShapes().Add(std::make_unique<host::TGksCircle>(TPoint2D{D / 2, D / 2}, D / 2));
  part->GetShapes().Add(std::make_unique<host::TGksCircle>(TPoint2D{D / 2, D / 2}, AHole / 2));
  part->SetAmount(AAmount);
  return ADoc.NestParts().Add(std::move(part));
}

// A flange: a disc with a centre hole and four bolt holes.
host::TGksNestPart* AddFlange(host::TCADNestDocument& ADoc, double D, double AHole, int AAmount) {
  host::TGksNestPart* part = AddRing(ADoc, D, AHole, AAmount);
  part->SetName("Flange");
  for (int i = 0; i < 4; ++i) {
    const double a = host::Pi / 2 * i, r = (D + AHole) / 4;
    part->GetShapes().Add(std::make_unique<host::TGksCircle>(TPoint2D{D / 2 + r * std::cos(a), D / 2 + r * std::sin(a)}, 9.0));
  }
  return part;
}

// A disc with a centre hole and ABolts bolt holes, as the job generator draws them.
host::TGksNestPart* AddDisc(host::TCADNestDocument& ADoc, double D, int ABolts, int AAmount) {
  host::TGksNestPart* part = AddRing(ADoc, D, 0.35 * D, AAmount);
  part->SetName("Disc");
  for (int i = 0; i < ABolts; ++i) {
    const double a = host::TwoPi * i / ABolts, r = (D / 2 + 0.35 * D / 2) / 2;
    part->GetShapes().Add(std::make_unique<host::TGksCircle>(TPoint2D{D / 2 + r * std::cos(a), D / 2 + r * std::sin(a)}, D / 30));
  }
  return part;
}

host::TGksNestPlate* AddPlate(host::TCADNestDocument& ADoc, double W, double H, int AAmount, double AGap,
                              double AMargin) {
  host::TGksNestPlate* plate = ADoc.NestPlates().AddRect(W, H, AAmount, "Sheet " + std::to_string(int(W)), AMargin);
  plate->SetGapDist(AGap);
  return plate;
}

TNestOptions Quick(int ARotations = 4, int AAttempts = 2) {
  TNestOptions o;
  o.Seconds = 300.0;  // a bound that small jobs never reach, also under the sanitizers on a loaded machine
  o.Rotations = ARotations;
  o.Attempts = AAttempts;
  o.Threads = 1;
  return o;
}

// A generated job of AParts copies, at half or a bit more of the full part sizes.
std::unique_ptr<host::TCADNestDocument> SmallJob(int AParts, unsigned ASeed, double AWidth, double AHeight,
                                                 double AScale) {
  tools::TJobSpec spec;
  spec.Parts = AParts;
  spec.Seed = ASeed;
  spec.PlateWidth = AWidth;
  spec.PlateHeight = AHeight;
  spec.Scale = AScale;
  return tools::GenerateJob(spec);
}

int Required(const host::TCADNestDocument& ADoc) {
  int n = 0;
  for (const auto& p : ADoc.NestParts()) n += p->GetAmount();
  return n;
}

// Nests ADoc and runs the layout check on the result.
TNestOutcome NestAndCheck(host::TCADNestDocument& ADoc, const TNestOptions& AOptions,
                          double ARemnantShare = app::nesting::DefaultRemnantShare) {
  TNestOutcome outcome = app::nesting::NestDocument(ADoc, AOptions, ARemnantShare);
  const app::nesting::TLayoutCheck check = app::nesting::CheckLayouts(ADoc);
  for (const std::string& f : check.Faults) ADD_FAILURE() << f;
  int unplaced = 0;
  for (const auto& u : outcome.Plan.Unplaced) unplaced += u.Count;
  EXPECT_EQ(check.Placed + unplaced, Required(ADoc)) << "every copy is placed or reported";
  return outcome;
}

std::vector<const host::TGksNestedPart*> Placed(const host::TGksNestResult& AResult) {
  std::vector<const host::TGksNestedPart*> out;
  for (const auto& s : AResult.GetShapes())
    if (const auto* p = dynamic_cast<const host::TGksNestedPart*>(s.get())) out.push_back(p);
  return out;
}

int ShapesOnLayer(const host::TGksNestResult& AResult, const std::string& ALayer) {
  int n = 0;
  for (const auto& s : AResult.GetShapes()) n += s->LayerName == ALayer ? 1 : 0;
  return n;
}

// Jobs of every kind of footprint the nester meets, each checked.
struct TJobCase {
  const char* Name;
  std::function<void(host::TCADNestDocument&)> Build;
  int Rotations;
};

void PrintTo(const TJobCase& ACase, std::ostream* AOut) { *AOut << ACase.Name; }

class NestJobs : public ::testing::TestWithParam<TJobCase> {};

TEST_P(NestJobs, LayoutsHoldAndEveryCopyIsPlaced) {
  host::TCADNestDocument doc;
  GetParam().Build(doc);
  const TNestOutcome outcome = NestAndCheck(doc, Quick(GetParam().Rotations));
  EXPECT_TRUE(outcome.Plan.Unplaced.empty()) << outcome.Plan.Unplaced.front().Reason;
  EXPECT_FALSE(doc.NestResults().Empty());
}

INSTANTIATE_TEST_SUITE_P(
    Footprints, NestJobs,
    ::testing::Values(
        TJobCase{"Rectangles",
                 [](host::TCADNestDocument& d) {
                   AddRect(d, "A", 120, 40, 6);
                   AddRect(d, "B", 35, 35, 9);
                   AddPlate(d, 400, 200, 2, 4.0, 5.0);
                 },
                 4},
        TJobCase{"RingsWithHolesAsDrawn",
                 [](host::TCADNestDocument& d) {
                   AddRing(d, 60, 30, 7);
                   AddPlate(d, 300, 150, 1, 3.0, 0.0);
                 },
                 1},
        TJobCase{"FlangesAndShimsBesideThem",
                 [](host::TCADNestDocument& d) {
                   AddFlange(d, 165, 61, 4);
                   AddRect(d, "Shim", 50, 50, 12);
                   AddPlate(d, 600, 300, 1, 5.0, 0.0);
                 },
                 4},
        TJobCase{"GeneratedMixOfShapes",
                 [](host::TCADNestDocument& d) {
                   tools::TJobSpec spec;
                   spec.Parts = 24;
                   spec.Seed = 7;
                   spec.PlateWidth = 1500;
                   spec.PlateHeight = 800;
                   spec.Scale = 0.5;
                   tools::AddGeneratedJob(d, spec);
                 },
                 4},
        TJobCase{"SmallDiscsBesideLargeOnesWithBoltHoles",
                 [](host::TCADNestDocument& d) {
                   AddDisc(d, 191.33, 6, 2);
                   AddDisc(d, 47.19, 0, 12);
                   AddPlate(d, 440, 240, 2, 5.0, 10.0);
                 },
                 4},
        TJobCase{"PartGapLargerThanPlateGap",
                 [](host::TCADNestDocument& d) {
                   host::TGksNestPart* p = AddRect(d, "Wide gap", 50, 30, 6);
                   host::TNestParam param = p->GetNestParam();
                   param.Gap = 12.0;
                   p->SetNestParam(param);
                   AddRect(d, "Narrow", 50, 30, 6);
                   AddPlate(d, 300, 200, 1, 2.0, 1.0);
                 },
                 2},
        TJobCase{"CompensationGrowsTheFootprint",
                 [](host::TCADNestDocument& d) {
                   AddRect(d, "Kerf", 40, 40, 8)->SetCompensationStyle(1.5, 0.5, 1, 1);
                   AddPlate(d, 200, 100, 1, 2.0, 0.0);
                 },
                 1}),
    [](const ::testing::TestParamInfo<TJobCase>& AInfo) { return std::string(AInfo.param.Name); });

TEST(NestTest, SmallPartsGoIntoTheHolesOfLargeOnes) {
  host::TCADNestDocument doc;
  AddRing(doc, 100, 80, 1);
  AddRect(doc, "Tab", 20, 20, 4);  // no room beside the ring: only its hole holds them
  AddPlate(doc, 106, 106, 1, 2.0, 0.0);
  const TNestOutcome outcome = NestAndCheck(doc, Quick(4, 1));
  EXPECT_TRUE(outcome.Plan.Unplaced.empty());
  ASSERT_EQ(doc.NestResults().GetCount(), 1);
  EXPECT_EQ(Placed(*doc.NestResults().GetResult(0)).size(), 5u);
}

TEST(NestTest, HostileValuesGiveAClearErrorOrASafeNest) {
  {  // more copies than a nest places
    host::TCADNestDocument doc;
    AddRect(doc, "Many", 10, 10, 2'000'000'000);
    AddPlate(doc, 100, 100, 1, 2.0, 0.0);
    EXPECT_THROW(app::nesting::NestDocument(doc, Quick()), host::EParamError);
  }
  {  // gaps and margins that are no number count as none
    host::TCADNestDocument doc;
    AddRect(doc, "Plain", 40, 40, 2)->SetCompensationStyle(std::nan(""), 0.0, 1, 1);
    AddPlate(doc, 100, 100, 1, std::nan(""), -5.0);
    const TNestOutcome outcome = NestAndCheck(doc, Quick(1, 1));
    EXPECT_TRUE(outcome.Plan.Unplaced.empty());
  }
  {  // a wavy outline of 4,000 vertices nests as its hull, quickly
    host::TCADNestDocument doc;
    std::vector<host::TBulgeVertex> v;
    for (int i = 0; i < 4000; ++i) {
      const double a = host::TwoPi * i / 4000, r = 30 + 3 * std::sin(40 * a);
      v.push_back({{40 + r * std::cos(a), 40 + r * std::sin(a)}, 0.0});
    }
    auto part = std::make_unique<host::TGksNestOriginPart>();
    part->SetName("Wavy");
    part->GetShapes().Add(tools::ClosedPolyline(std::move(v)));
    part->SetAmount(3);
    doc.NestParts().Add(std::move(part));
    AddPlate(doc, 300, 100, 1, 2.0, 0.0);
    const TNestOutcome outcome = NestAndCheck(doc, Quick(2, 1));
    EXPECT_TRUE(outcome.Plan.Unplaced.empty());
    EXPECT_LT(outcome.Plan.Seconds, 10.0);
  }
}

host::TGksNestPart* AddPolygon(host::TCADNestDocument& ADoc, const std::string& AName, std::vector<TPoint2D> APoints,
                               int AAmount) {
  std::vector<host::TBulgeVertex> v;
  for (const TPoint2D& p : APoints) v.push_back({p, 0.0});
  auto part = std::make_unique<host::TGksNestOriginPart>();
  part->SetName(AName);
  part->GetShapes().Add(tools::ClosedPolyline(std::move(v)));
  part->SetAmount(AAmount);
  return ADoc.NestParts().Add(std::move(part));
}

// A star of AVertices vertices, its points AOuter and its notches AInner from the centre.
std::vector<TPoint2D> Star(int AVertices, double AOuter, double AInner) {
  std::vector<TPoint2D> v;
  for (int i = 0; i < AVertices; ++i) {
    const double a = host::TwoPi * i / AVertices, r = i % 2 ? AOuter : AInner;
    v.push_back({AOuter + r * std::cos(a), AOuter + r * std::sin(a)});
  }
  return v;
}

// Inputs that once crashed, overlapped, ran past the bound or reached the
// engine out of range, each with the verdict it must get: every copy
// placed, some reported with a reason, or the document refused.
struct TVerdictCase {
  const char* Name;
  std::function<void(host::TCADNestDocument&)> Build;
  std::function<void(TNestOptions&)> Options;
  const char* Unplaced;  // the reason of the copies left, or "" when all are placed
  const char* Refused;   // the error, or "" when the nest runs
};

void PrintTo(const TVerdictCase& ACase, std::ostream* AOut) { *AOut << ACase.Name; }

class NestVerdicts : public ::testing::TestWithParam<TVerdictCase> {};

TEST_P(NestVerdicts, EachInputGetsItsVerdict) {
  const TVerdictCase& c = GetParam();
  host::TCADNestDocument doc;
  c.Build(doc);
  TNestOptions o = Quick(4, 1);
  if (c.Options) c.Options(o);
  if (*c.Refused) {
    try {
      app::nesting::NestDocument(doc, o);
      ADD_FAILURE() << "not refused";
    } catch (const host::EParamError& e) {
      EXPECT_NE(std::string(e.what()).find(c.Refused), std::string::npos) << e.what();
    }
    return;
  }
  const TNestOutcome outcome = NestAndCheck(doc, o);
  if (!*c.Unplaced) {
    EXPECT_TRUE(outcome.Plan.Unplaced.empty()) << outcome.Plan.Unplaced.front().Reason;
    return;
  }
  ASSERT_FALSE(outcome.Plan.Unplaced.empty());
  for (const auto& u : outcome.Plan.Unplaced) EXPECT_NE(u.Reason.find(c.Unplaced), std::string::npos) << u.Reason;
}

const char* const NoUsableArea = "no usable area";

INSTANTIATE_TEST_SUITE_P(
    Hostile, NestVerdicts,
    ::testing::Values(
        TVerdictCase{"TinyDisc",
                     [](host::TCADNestDocument& d) {
                       d.NestParts().Add(std::make_unique<host::TGksNestOriginPart>())->SetName("Dot");
                       d.NestParts().GetPart(0)->GetShapes().Add(
                           std::make_unique<host::TGksCircle>(TPoint2D{1, 1}, 0.5e-6));
                       d.NestParts().GetPart(0)->SetAmount(2);
                       AddPlate(d, 200, 100, 1, 2.0, 0.0);
                     },
                     nullptr, NoUsableArea, ""},
        TVerdictCase{"HairlineRectangle",
                     [](host::TCADNestDocument& d) {
                       AddRect(d, "Hair", 1000, 1e-6, 1);
                       AddPlate(d, 2000, 100, 1, 2.0, 0.0);
                     },
                     nullptr, NoUsableArea, ""},
        TVerdictCase{"TinyRing",
                     [](host::TCADNestDocument& d) {
                       AddRing(d, 2e-6, 1e-6, 3);
                       AddPlate(d, 200, 100, 1, 2.0, 0.0);
                     },
                     nullptr, NoUsableArea, ""},
        TVerdictCase{"HairlineSlotInAPlate",  // the slot is too narrow to matter: the plate nests whole
                     [](host::TCADNestDocument& d) {
                       host::TGksNestPart* p = AddRect(d, "Slotted", 60, 40, 2);
                       p->GetShapes().Add(tools::ClosedPolyline(
                           {{{10, 20}, 0}, {{50, 20}, 0}, {{50, 20 + 1e-6}, 0}, {{10, 20 + 1e-6}, 0}}));
                       AddPlate(d, 200, 100, 1, 2.0, 0.0);
                     },
                     nullptr, "", ""},
        TVerdictCase{"NegativePlateGap",
                     [](host::TCADNestDocument& d) {
                       AddRect(d, "Block", 30, 20, 4);
                       AddPlate(d, 200, 100, 1, -5.0, -1.0);
                     },
                     nullptr, "", ""},
        TVerdictCase{"SlowOutlinesKeepTheTimeBound",  // the no-fit polygon of two stars is cut short
                     [](host::TCADNestDocument& d) {
                       AddPolygon(d, "Star A", Star(500, 100, 60), 1);
                       AddPolygon(d, "Star B", Star(500, 101, 61), 1);
                       AddPlate(d, 1000, 500, 1, 2.0, 0.0);
                     },
                     [](TNestOptions& o) {
                       o.Seconds = 2.0;
                       o.Attempts = 0;
                     },
                     "time limit", ""},
        TVerdictCase{"HugePlate",
                     [](host::TCADNestDocument& d) {
                       AddRect(d, "Block", 30, 20, 2);
                       AddPlate(d, 2e16, 100, 1, 2.0, 0.0);
                     },
                     nullptr, "", "a nest takes plates of at most"},
        TVerdictCase{"PartFarFromItsOrigin",
                     [](host::TCADNestDocument& d) {
                       AddPolygon(d, "Far", {{1e12, 0}, {1e12 + 10, 0}, {1e12 + 10, 10}}, 1);
                       AddPlate(d, 200, 100, 1, 2.0, 0.0);
                     },
                     nullptr, "", "reaches 1e+12 from its origin"},
        TVerdictCase{"NonFiniteCoordinates",
                     [](host::TCADNestDocument& d) {
                       AddPolygon(d, "Broken", {{0, 0}, {10, 0}, {std::nan(""), 10}, {0, 10}}, 1);
                       AddPlate(d, 200, 100, 1, 2.0, 0.0);
                     },
                     nullptr, "", "Part \"Broken\" has coordinates that are no finite number"},
        TVerdictCase{"StripInstanceCutTurnedByHalfTurns",  // copies turned by 180 degrees beside each other
                     [](host::TCADNestDocument& d) {
                       double area = 0.0;
                       const tools::TStrip strip =
                           tools::ReadStrip(NESTIO_SOURCE_DIR "/tests/nesting/data/swim-cut.txt");
                       auto job = tools::StripJob(strip, 1000.0 / strip.Height, area);
                       for (const auto& p : job->NestParts()) d.NestParts().AddPart(*p, p->GetAmount());
                       for (const auto& p : job->NestPlates()) {
                         AddPlate(d, p->GetShapes().GetBounds().Width(), 1000.0, 1, 0.0, 0.0);
                       }
                     },
                     [](TNestOptions& o) {
                       o.Rotations = 2;
                       o.Attempts = 9;
                     },
                     "", ""}),
    [](const ::testing::TestParamInfo<TVerdictCase>& AInfo) { return std::string(AInfo.param.Name); });

TEST(NestTest, AWindowMovingOverTheSheetKeepsEveryPartClear) {
  // a sheet of about 90 parts seen through a window of 6: the window moves
  // again and again, leaving parts behind and cutting the ones on its edge
  auto doc = SmallJob(90, 5, 1500, 700, 0.45);
  TNestOptions o = Quick(4, 1);
  o.WindowItems = 6;
  const TNestOutcome outcome = NestAndCheck(*doc, o);
  EXPECT_TRUE(outcome.Plan.Unplaced.empty());
  EXPECT_EQ(outcome.Plan.Sheets.size(), 1u);
}

TEST(NestTest, APartLargerThanThePlateHoldsUpNoOther) {
  // a part that finds no room on a sheet keeps parts of about its area off
  // it, but not when it could never fit the sheet at all
  host::TCADNestDocument doc;
  AddRect(doc, "Base", 120, 90, 1);
  AddRect(doc, "Too long", 560, 20, 1);
  AddRect(doc, "Like sized", 108, 103, 1);  // a little smaller: placed after it
  AddPlate(doc, 300, 120, 1, 2.0, 0.0);
  const TNestOutcome outcome = NestAndCheck(doc, Quick(1, 1));
  ASSERT_EQ(outcome.Plan.Unplaced.size(), 1u);
  EXPECT_EQ(outcome.Job.Parts[static_cast<std::size_t>(outcome.Plan.Unplaced[0].Part)].Part->GetName(), "Too long");
}

TEST(NestTest, PlatesAreUsedInOrderUpToTheirAmount) {
  host::TCADNestDocument doc;
  AddRect(doc, "Block", 90, 90, 10);  // four fit a 200 x 200 sheet
  host::TGksNestPlate* first = AddPlate(doc, 200, 200, 1, 2.0, 0.0);
  host::TGksNestPlate* second = AddPlate(doc, 200, 200, 1, 2.0, 0.0);
  const TNestOutcome outcome = NestAndCheck(doc, Quick(1, 1));
  ASSERT_EQ(doc.NestResults().GetCount(), 2);
  EXPECT_EQ(doc.NestResults().GetResult(0)->GetPlate(), first);
  EXPECT_EQ(doc.NestResults().GetResult(1)->GetPlate(), second);
  ASSERT_EQ(outcome.Plan.Unplaced.size(), 1u);
  EXPECT_EQ(outcome.Plan.Unplaced[0].Count, 2);
  EXPECT_NE(outcome.Plan.Unplaced[0].Reason.find("no room left"), std::string::npos);
}

TEST(NestTest, BestPlatesTakeTheLeastMaterialOrderKeepsTheTable) {
  for (const auto plates : {app::nesting::TPlateChoice::Best, app::nesting::TPlateChoice::Order}) {
    host::TCADNestDocument doc;
    AddRect(doc, "Block", 90, 90, 8);  // one 400 x 200 sheet holds all eight
    host::TGksNestPlate* large = AddPlate(doc, 1200, 600, 1, 2.0, 0.0);
    host::TGksNestPlate* small = AddPlate(doc, 400, 200, 2, 2.0, 0.0);
    TNestOptions o = Quick(1, 1);
    o.Plates = plates;
    const TNestOutcome outcome = NestAndCheck(doc, o);
    ASSERT_EQ(doc.NestResults().GetCount(), 1);
    const bool best = plates == app::nesting::TPlateChoice::Best;
    EXPECT_EQ(doc.NestResults().GetResult(0)->GetPlate(), best ? small : large);
    ASSERT_FALSE(outcome.Plan.PlateReasons.empty());
    EXPECT_NE(outcome.Plan.PlateReasons[0].find(best ? "the least plate" : "the first in the table"), std::string::npos)
        << outcome.Plan.PlateReasons[0];
  }
}

TEST(NestTest, WhatFitsNowhereIsReportedWithItsReason) {
  host::TCADNestDocument doc;
  AddRect(doc, "Too long", 500, 20, 2);
  AddRect(doc, "Fits", 50, 20, 1);
  auto open = std::make_unique<host::TGksNestOriginPart>();
  open->SetName("Open lines");
  open->GetShapes().Add(std::make_unique<host::TGksLine>(TPoint2D{0, 0}, TPoint2D{10, 0}));
  doc.NestParts().Add(std::move(open));
  // an outline of four lines with a gap at one corner: no closed contour
  auto gap = std::make_unique<host::TGksNestOriginPart>();
  gap->SetName("Open square");
  gap->GetShapes().Add(std::make_unique<host::TGksLine>(TPoint2D{0.5, 0}, TPoint2D{40, 0}));
  gap->GetShapes().Add(std::make_unique<host::TGksLine>(TPoint2D{40, 0}, TPoint2D{40, 40}));
  gap->GetShapes().Add(std::make_unique<host::TGksLine>(TPoint2D{40, 40}, TPoint2D{0, 40}));
  gap->GetShapes().Add(std::make_unique<host::TGksLine>(TPoint2D{0, 40}, TPoint2D{0, 0}));
  doc.NestParts().Add(std::move(gap));
  AddPlate(doc, 200, 100, 3, 2.0, 0.0);
  const TNestOutcome outcome = NestAndCheck(doc, Quick(4, 1));
  ASSERT_EQ(outcome.Plan.Unplaced.size(), 3u);
  EXPECT_EQ(outcome.Job.Parts[static_cast<std::size_t>(outcome.Plan.Unplaced[0].Part)].Part->GetName(), "Too long");
  EXPECT_NE(outcome.Plan.Unplaced[0].Reason.find("larger than every plate"), std::string::npos);
  EXPECT_NE(outcome.Plan.Unplaced[1].Reason.find("enclose no area"), std::string::npos);
  EXPECT_EQ(outcome.Job.Parts[static_cast<std::size_t>(outcome.Plan.Unplaced[2].Part)].Part->GetName(), "Open square");
  EXPECT_NE(outcome.Plan.Unplaced[2].Reason.find("enclose no area"), std::string::npos);
  EXPECT_EQ(outcome.Plan.PlacedCount(), 1);
}

TEST(NestTest, NothingToSearchCostsNoTime) {
  for (const bool withPlate : {true, false}) {
    host::TCADNestDocument doc;
    auto open = std::make_unique<host::TGksNestOriginPart>();
    open->SetName("Open lines");
    open->GetShapes().Add(std::make_unique<host::TGksLine>(TPoint2D{0, 0}, TPoint2D{10, 0}));
    open->GetShapes().Add(std::make_unique<host::TGksLine>(TPoint2D{10, 0}, TPoint2D{10, 10}));
    doc.NestParts().Add(std::move(open));
    if (withPlate) AddPlate(doc, 200, 100, 1, 2.0, 0.0);
    else AddRect(doc, "Block", 10, 10, 1);
    TNestOptions o = Quick();
    o.Seconds = 30.0;
    o.Attempts = 0;
    const TNestOutcome outcome = app::nesting::NestDocument(doc, o);
    EXPECT_EQ(outcome.Plan.PlacedCount(), 0) << withPlate;
    EXPECT_FALSE(outcome.Plan.TimedOut) << withPlate;
    EXPECT_EQ(outcome.Plan.Attempts, 1) << withPlate;
    EXPECT_LT(outcome.Plan.Seconds, 5.0) << withPlate;
  }
}

TEST(NestTest, PartsPackTowardOneEdgeAndTheRestBecomesARemnant) {
  host::TCADNestDocument doc;
  AddRect(doc, "Small", 40, 30, 6);
  AddPlate(doc, 1000, 500, 2, 5.0, 10.0);
  NestAndCheck(doc, Quick());
  ASSERT_EQ(doc.NestResults().GetCount(), 1);
  const host::TGksNestResult& sheet = *doc.NestResults().GetResult(0);
  double right = 0.0;
  for (const host::TGksNestedPart* p : Placed(sheet)) right = std::max(right, p->GetBounds().Max.X);
  EXPECT_LT(right, 200.0) << "six small parts stay near the left edge";
  ASSERT_EQ(ShapesOnLayer(sheet, "Remnant"), 1);
  ASSERT_EQ(ShapesOnLayer(sheet, "PlateCutUpLine"), 1);
  for (const auto& s : sheet.GetShapes())
    if (s->LayerName == "PlateCutUpLine") {
      const host::TRect2D b = s->GetBounds();
      EXPECT_GE(b.Min.X, right + 5.0 - 1e-6) << "the cut keeps the gap from the parts";
      EXPECT_DOUBLE_EQ(b.Min.Y, 0.0);
      EXPECT_DOUBLE_EQ(b.Max.Y, 500.0);
    }
}

TEST(NestTest, NoRemnantBelowTheShareOrWhenTheSheetIsFull) {
  host::TCADNestDocument doc;
  AddRect(doc, "Small", 40, 30, 6);
  AddPlate(doc, 1000, 500, 1, 5.0, 10.0);
  NestAndCheck(doc, Quick(), 0.99);
  EXPECT_EQ(ShapesOnLayer(*doc.NestResults().GetResult(0), "Remnant"), 0);
}

TEST(NestTest, IdenticalSheetsAreMergedIntoOneLayout) {
  host::TCADNestDocument doc;
  AddRect(doc, "Quarter", 46, 46, 12);  // four to a 100 x 100 sheet, nothing left over
  AddPlate(doc, 100, 100, 5, 2.0, 0.0);
  NestAndCheck(doc, Quick(1, 1));
  ASSERT_EQ(doc.NestResults().GetCount(), 1);
  EXPECT_EQ(doc.NestResults().GetResult(0)->GetPlateAmount(), 3);
  EXPECT_EQ(Placed(*doc.NestResults().GetResult(0)).size(), 4u);
}

TEST(NestTest, TheFirstPartOfASheetIsTurnedWhereThatFitsMore) {
  // three fit a sheet turned by 90 degrees, two as drawn
  for (const auto& [rotations, sheets] : {std::pair{4, 4u}, std::pair{2, 5u}, std::pair{1, 5u}}) {
    host::TCADNestDocument doc;
    AddRect(doc, "Panel", 400, 300, 10);
    AddPlate(doc, 1000, 500, 10, 2.0, 0.0);
    const TNestOutcome outcome = NestAndCheck(doc, Quick(rotations, 1));
    EXPECT_TRUE(outcome.Plan.Unplaced.empty());
    EXPECT_EQ(outcome.Plan.Sheets.size(), sheets) << rotations << " rotations";
  }
}

TEST(NestTest, RotationsAreEvenlySpaced) {
  host::TCADNestDocument doc;
  AddRect(doc, "Bar", 80, 10, 12);
  AddPlate(doc, 100, 100, 1, 2.0, 0.0);
  NestAndCheck(doc, Quick(3, 1));
  for (const host::TGksNestedPart* p : Placed(*doc.NestResults().GetResult(0))) {
    const double steps = p->Rotation / (host::TwoPi / 3);
    EXPECT_NEAR(steps, std::round(steps), 1e-9) << p->Rotation;
  }
}

TEST(NestTest, TheSameOptionsGiveTheSameLayouts) {
  auto layouts = [](int AThreads) {
    auto doc = SmallJob(30, 3, 1200, 600, 0.5);
    TNestOptions o = Quick(2, 13);  // past the fixed orders, into the search from the best
    o.Threads = AThreads;
    o.Seed = 9;
    NestAndCheck(*doc, o);
    std::vector<std::tuple<int, double, double, double>> out;
    for (const auto& r : doc->NestResults())
      for (const host::TGksNestedPart* p : Placed(*r))
        out.emplace_back(r->GetPlateAmount(), p->Rotation, p->InsertPoint.X, p->InsertPoint.Y);
    return out;
  };
  const auto once = layouts(2);
  EXPECT_EQ(once, layouts(2));
  EXPECT_EQ(once, layouts(1)) << "rounds of a fixed size: the thread count only changes the speed";
  EXPECT_EQ(once, layouts(3));
}

TEST(NestTest, LaterAttemptsNeverMakeItWorse) {
  auto one = SmallJob(40, 11, 1000, 500, 0.6);
  auto six = SmallJob(40, 11, 1000, 500, 0.6);
  const TNestOutcome a = NestAndCheck(*one, Quick(2, 1));
  const TNestOutcome b = NestAndCheck(*six, Quick(2, 6));
  EXPECT_LE(b.Plan.Sheets.size(), a.Plan.Sheets.size());
  EXPECT_EQ(b.Plan.Attempts, 6);
}

TEST(NestTest, TheSearchEndsWhenNothingCouldDoBetter) {
  struct TRect {
    const char* Name;
    double W, H;
    int Amount;
  };
  const struct {
    const char* Case;
    std::vector<TRect> Parts;  // on one 400 x 100 plate
    int Attempts;
  } cases[] = {
      {"only a part larger than the plate", {{"Huge", 500, 20, 2}}, 1},
      {"one copy that fits beside two that cannot", {{"Huge", 500, 20, 2}, {"Small", 30, 20, 1}}, 1},
      {"copies whose pile could still be shorter", {{"A", 70, 30, 3}, {"B", 25, 45, 4}}, 8},
  };
  for (const auto& c : cases) {
    host::TCADNestDocument doc;
    for (const TRect& r : c.Parts) AddRect(doc, r.Name, r.W, r.H, r.Amount);
    AddPlate(doc, 400, 100, 1, 2.0, 0.0);
    const TNestOutcome outcome = NestAndCheck(doc, Quick(4, 8));
    EXPECT_EQ(outcome.Plan.Attempts, c.Attempts) << c.Case;
  }
}

TEST(NestTest, ATimeBoundOfZeroStillEndsWithAReport) {
  auto doc = SmallJob(40, 1, 3000, 1500, 1.0);
  TNestOptions o = Quick();
  o.Seconds = 0.0;
  o.Attempts = 0;
  const TNestOutcome outcome = NestAndCheck(*doc, o);
  EXPECT_TRUE(outcome.Plan.TimedOut);
  EXPECT_EQ(outcome.Plan.Attempts, 1) << "the attempt cut short counts";
  for (const auto& u : outcome.Plan.Unplaced) EXPECT_NE(u.Reason.find("time limit"), std::string::npos);
}

}  // namespace
