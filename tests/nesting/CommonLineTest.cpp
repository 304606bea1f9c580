// Common-line cutting: copies of a rectangle placed edge to edge as one
// group of the layout, its shared edges recorded, the gap kept everywhere
// else; the layout check that allows touching exactly along recorded shared
// edges; and the nest command's --common-line.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/nesting/LayoutCheck.h"
#include "app/nesting/Nest.h"
#include "host/model/Figures.h"
#include "host/model/NestedPart.h"
#include "host/shapes/Coedge.h"
#include "host/shapes/ShapeTypes.h"
#include "tests/app/CliRunner.h"
#include "tools/gen-job/JobGenerator.h"

namespace {

using app::nesting::TNestOptions;
using app::nesting::TNestOutcome;
using host::TPoint2D;

struct TRectSpec {
  std::string Name;
  double W = 0.0, H = 0.0;
  int Amount = 1;
  bool DisableCoedge = false;
  double Compensation = 0.0;  // outer, style 1
};

host::TGksNestPart* AddPart(host::TCADNestDocument& ADoc, const TRectSpec& ASpec) {
  auto part = std::make_unique<host::TGksNestOriginPart>();
  part->SetName(ASpec.Name);
  const double w = ASpec.W, h = ASpec.H;
  part->GetShapes().Add(tools::ClosedPolyline({{{0, 0}, 0}, {{w, 0}, 0}, {{w, h}, 0}, {{0, h}, 0}}));
  part->SetAmount(ASpec.Amount);
  host::TNestParam param = part->GetNestParam();
  param.DisableCoedge = ASpec.DisableCoedge;
  part->SetNestParam(param);
  part->SetCompensationStyle(ASpec.Compensation, 0.0, 1, -1);
  return ADoc.NestParts().Add(std::move(part));
}

host::TGksNestPlate* AddPlate(host::TCADNestDocument& ADoc, double W, double H, double AGap) {
  host::TGksNestPlate* plate = ADoc.NestPlates().AddRect(W, H, 5, "Sheet", 0.0);
  plate->SetGapDist(AGap);
  return plate;
}

TNestOptions Options(bool ACommonLine) {
  TNestOptions o;
  o.Seconds = 300.0;  // the attempts bound the work
  o.Attempts = 1;
  o.Threads = 1;
  o.CommonLine = ACommonLine;
  return o;
}

TNestOutcome NestAndCheck(host::TCADNestDocument& ADoc, bool ACommonLine) {
  TNestOutcome outcome = app::nesting::NestDocument(ADoc, Options(ACommonLine));
  const app::nesting::TLayoutCheck check = app::nesting::CheckLayouts(ADoc);
  for (const std::string& f : check.Faults) ADD_FAILURE() << f;
  int required = 0;
  for (const auto& p : ADoc.NestParts()) required += p->GetAmount();
  EXPECT_EQ(check.Placed, required);
  EXPECT_TRUE(outcome.Plan.Unplaced.empty());
  return outcome;
}

// Every placed part of the document as (sheet, part name, rotation, x, y, in a group).
using TPlacement = std::tuple<int, std::string, double, double, double, bool>;
std::vector<TPlacement> Placements(const host::TCADNestDocument& ADoc) {
  std::vector<TPlacement> out;
  for (int i = 0; i < ADoc.NestResults().GetCount(); ++i) {
    const host::TGksNestResult& r = *ADoc.NestResults().GetResult(i);
    for (const host::TGksNestedPart* p : host::PlacedPartsOf(r)) {
      bool grouped = false;
      for (const auto& g : r.GetGroups())
        for (const auto& m : *g) grouped = grouped || m.get() == p;
      out.emplace_back(i, p->GetOriginPart()->GetName(), p->Rotation, p->InsertPoint.X, p->InsertPoint.Y, grouped);
    }
  }
  std::sort(out.begin(), out.end());
  return out;
}

TEST(CommonLineTest, FourRectanglesGoInPairsSharingTheirLongEdges) {
  host::TCADNestDocument doc;
  AddPart(doc, {"Strip", 100, 50, 4});
  AddPlate(doc, 1000, 500, 5.0);
  NestAndCheck(doc, true);
  ASSERT_EQ(doc.NestResults().GetCount(), 1);
  const host::TGksNestResult& sheet = *doc.NestResults().GetResult(0);
  ASSERT_EQ(sheet.GetGroups().GetCount(), 2);
  EXPECT_EQ(host::PlacedPartsOf(sheet).size(), 4u) << "no copy is left alone";

  // each pair shares its 100 long edge: no gap between the two, their long
  // sides on one line, and the one shared edge recorded once
  for (const auto& group : sheet.GetGroups()) {
    ASSERT_EQ(group->GetCount(), 2);
    host::TRect2D a = group->GetItem(0)->GetBounds(), b = group->GetItem(1)->GetBounds();
    const bool stacked = a.Width() > a.Height();
    if (stacked ? b.Min.Y < a.Min.Y : b.Min.X < a.Min.X) std::swap(a, b);
    EXPECT_NEAR(stacked ? b.Min.Y - a.Max.Y : b.Min.X - a.Max.X, 0.0, 1e-9);
    EXPECT_NEAR(stacked ? b.Min.X - a.Min.X : b.Min.Y - a.Min.Y, 0.0, 1e-9);
    EXPECT_NEAR(std::max(a.Width(), a.Height()), 100.0, 1e-9);
    EXPECT_TRUE(sheet.GetCoedgeRecorder().Related(group->GetItem(0), group->GetItem(1)));
  }
  const auto& relations = sheet.GetCoedgeRecorder().GetRelations();
  ASSERT_EQ(relations.size(), 2u);
  for (const auto& r : relations) EXPECT_EQ(r.Count, 1);

  host::TCADNestDocument plain;
  AddPart(plain, {"Strip", 100, 50, 4});
  AddPlate(plain, 1000, 500, 5.0);
  NestAndCheck(plain, false);
  const host::TDocumentFigures shared = host::DocumentFigures(doc), apart = host::DocumentFigures(plain);
  EXPECT_NEAR(shared.SharedEdgeLength, 200.0, 1e-9);
  EXPECT_EQ(apart.SharedEdgeLength, 0.0);
  EXPECT_NEAR(shared.Cut.CutLength, apart.Cut.CutLength, 1e-9) << "every contour is still drawn whole";
}

// Parts that may not or cannot share edges: the nest is the one made
// without --common-line, placement for placement.
struct TKeepCase {
  const char* Name;
  TRectSpec Part;
  bool Noted;  // the run says why the part keeps its gap
};

void PrintTo(const TKeepCase& ACase, std::ostream* AOut) { *AOut << ACase.Name; }

class KeepsItsGap : public ::testing::TestWithParam<TKeepCase> {};

TEST_P(KeepsItsGap, AndTheNestIsTheOneWithoutCommonLine) {
  auto nest = [&](bool ACommonLine, host::TCADNestDocument& ADoc) {
    AddPart(ADoc, GetParam().Part);
    AddPart(ADoc, {"Other", 70, 35, 1});  // one copy: nothing to join it with
    AddPlate(ADoc, 600, 300, 5.0);
    return NestAndCheck(ADoc, ACommonLine);
  };
  host::TCADNestDocument with, without;
  const TNestOutcome outcome = nest(true, with);
  nest(false, without);
  EXPECT_EQ(Placements(with), Placements(without));
  for (const auto& r : with.NestResults()) EXPECT_TRUE(r->GetCoedgeRecorder().GetRelations().empty());
  EXPECT_EQ(outcome.Notes.size(), GetParam().Noted ? 1u : 0u);
  if (GetParam().Noted) {
    EXPECT_NE(outcome.Notes[0].find(GetParam().Part.Name), std::string::npos) << outcome.Notes[0];
  }
}

INSTANTIATE_TEST_SUITE_P(
    Parts, KeepsItsGap,
    ::testing::Values(TKeepCase{"DisabledByItsParameters", {"Fixed", 100, 50, 4, true}, false},
                      TKeepCase{"OuterCompensation", {"Kerf", 100, 50, 4, false, 0.15}, true},
                      TKeepCase{"NoPairFitsThePlate", {"Wide", 400, 200, 2}, true},
                      TKeepCase{"OneCopy", {"Single", 100, 50, 1}, false}));

TEST(CommonLineTest, CopiesOfDifferentPartsPairOnSidesOfOneLength) {
  // three of A: a pair of A and one left over, which pairs with B (drawn
  // standing, so turned a quarter to lie on A's long side); C matches no side
  for (const auto& [rotations, groups] : {std::pair{4, 2}, std::pair{1, 1}}) {
    host::TCADNestDocument doc;
    AddPart(doc, {"A", 100, 50, 3});
    AddPart(doc, {"B", 30, 100, 1});
    AddPart(doc, {"C", 70, 45, 1});
    AddPlate(doc, 600, 300, 5.0);
    TNestOptions o = Options(true);
    o.Rotations = rotations;
    app::nesting::NestDocument(doc, o);
    const app::nesting::TLayoutCheck check = app::nesting::CheckLayouts(doc);
    for (const std::string& f : check.Faults) ADD_FAILURE() << f;
    EXPECT_EQ(check.Placed, 5);
    ASSERT_EQ(doc.NestResults().GetCount(), 1);
    const host::TGksNestResult& sheet = *doc.NestResults().GetResult(0);
    ASSERT_EQ(sheet.GetGroups().GetCount(), groups) << rotations << " rotations";
    std::vector<std::string> names;
    for (const auto& g : sheet.GetGroups())
      for (const auto& m : *g) {
        names.push_back(m->GetOriginPart()->GetName());
        const double steps = m->Rotation / (host::TwoPi / rotations);
        EXPECT_NEAR(steps, std::round(steps), 1e-9) << "a copy turns only as the nest may turn it";
      }
    std::sort(names.begin(), names.end());
    const std::vector<std::string> expected =
        rotations == 4 ? std::vector<std::string>{"A", "A", "A", "B"} : std::vector<std::string>{"A", "A"};
    EXPECT_EQ(names, expected);
    EXPECT_NEAR(host::DocumentFigures(doc).SharedEdgeLength, 100.0 * groups, 1e-9);
  }
}

TEST(CommonLineTest, NotARectangleKeepsItsGap) {
  host::TCADNestDocument doc;
  auto part = std::make_unique<host::TGksNestOriginPart>();
  part->SetName("Angle");
  part->GetShapes().Add(tools::ClosedPolyline({{{0, 0}, 0}, {{80, 0}, 0}, {{80, 20}, 0}, {{20, 20}, 0}, {{20, 60}, 0},
                                               {{0, 60}, 0}}));
  part->SetAmount(4);
  doc.NestParts().Add(std::move(part));
  AddPlate(doc, 600, 300, 5.0);
  const TNestOutcome outcome = NestAndCheck(doc, true);
  EXPECT_EQ(doc.NestResults().GetResult(0)->GetGroups().GetCount(), 0);
  ASSERT_EQ(outcome.Notes.size(), 1u);
  EXPECT_EQ(outcome.Notes[0], "1 part keeps its gap on every edge, as only rectangles are placed edge to edge: "
                              "\"Angle\"");
}

TEST(CommonLineTest, AMixedJobKeepsTheGapBetweenGroupsAndOtherParts) {
  host::TCADNestDocument doc, plain;
  for (host::TCADNestDocument* d : {&doc, &plain}) {
    AddPart(*d, {"Panel", 120, 40, 9});
    AddPart(*d, {"Fixed", 45, 45, 5, true});
    AddPart(*d, {"Tab", 30, 20, 11});
    AddPlate(*d, 500, 300, 4.0);
  }
  const TNestOutcome shared = NestAndCheck(doc, true);
  const TNestOutcome apart = NestAndCheck(plain, false);
  EXPECT_LE(shared.Plan.Sheets.size(), apart.Plan.Sheets.size());
  int grouped = 0;
  for (const auto& r : doc.NestResults())
    for (const auto& g : r->GetGroups())
      for (const auto& m : *g) {
        EXPECT_NE(m->GetOriginPart()->GetName(), "Fixed");
        ++grouped;
      }
  EXPECT_EQ(grouped, 8 + 10) << "the copies in pairs, one of each part alone";
  EXPECT_GT(host::DocumentFigures(doc).SharedEdgeLength, 0.0);
}

// Layouts made by hand, held to the check: touching is allowed only along
// edges that members of one group share and the layout records, between
// parts whose parameters allow it, and nowhere else.
struct TCheckCase {
  const char* Name;
  std::vector<std::pair<double, double>> Corners;  // lower-left corners of 100 x 50 copies
  bool Grouped;
  bool Recorded;
  bool Disabled;
  const char* Fault;  // "" when the layout holds
};

void PrintTo(const TCheckCase& ACase, std::ostream* AOut) { *AOut << ACase.Name; }

class SharedEdgeCheck : public ::testing::TestWithParam<TCheckCase> {};

TEST_P(SharedEdgeCheck, AllowsTouchingOnlyAlongRecordedSharedEdges) {
  const TCheckCase& c = GetParam();
  host::TCADNestDocument doc;
  host::TGksNestPart* part = AddPart(doc, {"Strip", 100, 50, 3, c.Disabled});
  host::TGksNestPlate* plate = AddPlate(doc, 1000, 500, 5.0);
  host::TGksNestResult& result = *doc.NestResults().NewPlate(plate);
  result.SetPlateAmount(1);
  auto group = std::make_unique<host::TGksNestedGroup>(0);
  std::vector<host::TGksShape*> members;
  for (const auto& [x, y] : c.Corners) {
    std::unique_ptr<host::TGksInsert> insert =
        part->CreateInstance(host::InsertClass<host::TGksNestedPart>(), {x, y}, 0.0, 1.0, 1.0);
    if (c.Grouped) {
      members.push_back(group->Add(std::unique_ptr<host::TGksNestedPart>(
          &dynamic_cast<host::TGksNestedPart&>(*insert.release()))));
    } else {
      result.GetShapes().Add(std::move(insert));
    }
  }
  if (c.Grouped) {
    result.AddCoedgeParts(std::move(group));
    if (c.Recorded)
      for (const host::TCoedgeLineResult& line : host::TCoedgeCollector::AmongGroup(members, 0.0))
        result.GetCoedgeRecorder().AddRelation(static_cast<host::TGksNestedPart*>(line.First),
                                               static_cast<host::TGksNestedPart*>(line.Second));
  }
  const app::nesting::TLayoutCheck check = app::nesting::CheckLayouts(doc);
  EXPECT_EQ(check.Placed, static_cast<int>(c.Corners.size()));
  if (std::string(c.Fault).empty()) {
    for (const std::string& f : check.Faults) ADD_FAILURE() << f;
    return;
  }
  ASSERT_FALSE(check.Faults.empty());
  EXPECT_NE(check.Faults[0].find(c.Fault), std::string::npos) << check.Faults[0];
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, SharedEdgeCheck,
    ::testing::Values(
        TCheckCase{"AGroupAbuttingOnARecordedEdge", {{20, 20}, {120, 20}}, true, true, false, ""},
        TCheckCase{"ABlockOfFourTouchingAtItsCentre", {{20, 20}, {120, 20}, {20, 70}, {120, 70}}, true, true, false, ""},
        TCheckCase{"AShiftedRowSharingPartOfAnEdge", {{20, 20}, {120, 40}}, true, true, false, ""},
        TCheckCase{"TheSharedEdgeIsNotRecorded", {{20, 20}, {120, 20}}, true, false, false, "does not record"},
        TCheckCase{"TouchingPartsPlacedAlone", {{20, 20}, {120, 20}}, false, false, false, "overlap"},
        TCheckCase{"APartThatMayNotShare", {{20, 20}, {120, 20}}, true, true, true, "overlap"},
        TCheckCase{"MembersOverlapping", {{20, 20}, {119, 20}}, true, true, false, "overlap"},
        TCheckCase{"AMemberCloseAwayFromTheSharedEdge", {{20, 20}, {120, 20}, {20, 72}}, true, true, false,
                   "away from the edges they share"}));

TEST(CommonLineTest, NestCommandSharesEdgesOnlyWhenAsked) {
  const std::string dir = tests::MakeTempDir("nest-common-line");
  const std::string job = dir + "/four.json";
  tests::WriteFile(job, R"({"Parts": {"A": {"Template": "Rect", "Width": 100, "Height": 50, "Amount": 4}},
                           "Plates": {"P": {"Width": 1000, "Height": 500, "Amount": 1, "GapDist": 5}}})");
  auto nest = [&](const std::string& AOut, const std::string& AFlags) {
    const tests::TCliResult r =
        tests::RunCli("nest " + tests::Quote(job) + " -o " + tests::Quote(AOut) + " --attempts 1 --json " + AFlags);
    EXPECT_EQ(r.ExitCode, 0) << r.Err;
    return nlohmann::json::parse(r.Out);
  };
  const nlohmann::json apart = nest(dir + "/apart.nsds", "");
  const nlohmann::json shared = nest(dir + "/shared.nsds", "--common-line");
  EXPECT_EQ(apart["sharedEdgeLength"], 0.0);
  EXPECT_EQ(apart["commonLineCutLength"], apart["cutLength"]);
  EXPECT_EQ(shared["placed"], 4);
  EXPECT_EQ(shared["cutLength"], apart["cutLength"]);
  EXPECT_NEAR(shared["sharedEdgeLength"].get<double>(), 200.0, 1e-9);
  EXPECT_NEAR(shared["commonLineCutLength"].get<double>(), apart["cutLength"].get<double>() - 200.0, 1e-9);
  EXPECT_NEAR(shared["layouts"][0]["commonLineCutLength"].get<double>(),
              shared["layouts"][0]["cutLength"].get<double>() - 200.0, 1e-9);

  // saved and read back, the group and its shared edges are still there
  const tests::TCliResult info = tests::RunCli("info --json " + tests::Quote(dir + "/shared.nsds"));
  ASSERT_EQ(info.ExitCode, 0) << info.Err;
  const nlohmann::json read = nlohmann::json::parse(info.Out)["document"];
  EXPECT_NEAR(read["figures"]["sharedEdgeLength"].get<double>(), 200.0, 1e-9);
  EXPECT_EQ(read["results"][0]["groups"].size(), 2u);
  EXPECT_EQ(read["results"][0]["coedgeRelations"].size(), 2u);

  // a job where nothing may share: the layouts written with the flag are
  // those written without it (the files differ only in their identifiers)
  const std::string kerf = dir + "/kerf.json";
  tests::WriteFile(kerf, R"({"AutoTech": {"OuterCompensation": 0.15},
                            "Parts": {"A": {"Template": "Rect", "Width": 100, "Height": 50, "Amount": 4}},
                            "Plates": {"P": {"Width": 1000, "Height": 500, "Amount": 1, "GapDist": 5}}})");
  auto layouts = [&](const std::string& AFlags, std::string& AErr) {
    const std::string out = dir + "/kerf.nsds";
    const tests::TCliResult r =
        tests::RunCli("nest " + tests::Quote(kerf) + " -o " + tests::Quote(out) + " --attempts 1" + AFlags);
    EXPECT_EQ(r.ExitCode, 0) << r.Err;
    AErr = r.Err;
    nlohmann::json results = nlohmann::json::parse(tests::RunCli("info --json " + tests::Quote(out)).Out)["document"]["results"];
    for (nlohmann::json& result : results) result.erase("guid");
    return results;
  };
  std::string plainErr, flagErr;
  const nlohmann::json plain = layouts("", plainErr);
  EXPECT_EQ(plain, layouts(" --common-line", flagErr));
  EXPECT_EQ(plain[0]["groups"].size(), 0u);
  EXPECT_NE(flagErr.find("nestio: nest: 1 part keeps its gap on every edge, as a shared cut would take the "
                         "outer compensation off both parts: \"A\" (0.15)"),
            std::string::npos)
      << flagErr;
}

}  // namespace
