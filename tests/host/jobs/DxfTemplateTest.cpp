// Part templates drawn in DXF: drawings that an independent writer (ezdxf)
// made in the test, read into shapes: lines and arcs joined into contours,
// bulged polylines, splines and ellipses within the chord tolerance, blocks
// placed, layers kept, inches made millimetres, and one warning for each
// entity that cannot be used.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>
#include <unistd.h>

#include "host/core/App.h"
#include "host/core/Exceptions.h"
#include "host/jobs/ContourJoin.h"
#include "host/jobs/DxfReader.h"
#include "host/jobs/DxfShapes.h"
#include "host/jobs/DxfTemplate.h"
#include "host/jobs/JobTemplateLoader.h"
#include "host/shapes/ShapeTypes.h"
#include "host/text/Json.h"
#include "tests/support/Ezdxf.h"
#include "tests/support/Files.h"
#include "tests/support/Throws.h"

namespace host {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// The shapes of one kind in a list.
template <class T>
std::vector<const T*> All(const TGksShapes& AShapes) {
  std::vector<const T*> out;
  for (const auto& s : AShapes)
    if (const auto* t = dynamic_cast<const T*>(s.get())) out.push_back(t);
  return out;
}

// How far AP lies from the outline of AShape.
double DistanceTo(const TGksShape& AShape, const TPoint2D& AP) {
  std::vector<TPoint2D> points = AShape.Flatten(1e-4);
  if (AShape.IsClosed() && !points.empty()) points.push_back(points.front());
  double best = INFINITY;
  for (std::size_t i = 0; i + 1 < points.size(); ++i) {
    const TPoint2D d = points[i + 1] - points[i];
    const double len2 = Dot(d, d);
    const double t = len2 > 0 ? std::clamp(Dot(AP - points[i], d) / len2, 0.0, 1.0) : 0.0;
    best = std::min(best, Distance(AP, points[i] + d * t));
  }
  return best;
}

bool Near(const TPoint2D& AP, double AX, double AY, double ATol = 1e-6) {
  return std::fabs(AP.X - AX) <= ATol && std::fabs(AP.Y - AY) <= ATol;
}
TPoint2D At(const json& APoint) { return {APoint[0].get<double>(), APoint[1].get<double>()}; }

// The drawings of tests/host/jobs/make_dxf_templates.py, written once for the
// whole table, and what ezdxf computed of their curves.
class DxfTemplate : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    Folder = new fs::path(fs::temp_directory_path() / ("nestio-dxf-templates-" + std::to_string(::getpid())));
    fs::remove_all(*Folder);
    fs::create_directories(*Folder);
    int status = 0;
    const std::string out = tests::RunEzdxfScript(NESTIO_SOURCE_DIR "/tests/host/jobs/make_dxf_templates.py",
                                                  tests::ShellQuote(Folder->string()), status);
    Expect = new json(status == 0 ? json::parse(out, nullptr, false) : json());
  }
  static void TearDownTestSuite() {
    fs::remove_all(*Folder);
    delete Folder;
    delete Expect;
  }
  void SetUp() override { ASSERT_TRUE(Expect->is_object()) << "ezdxf did not write the drawings"; }

  // The shapes of drawing ACase; AWarnings gets the messages shown.
  static TGksShapes Load(const std::string& ACase, std::vector<TShownMessage>* AWarnings = nullptr) {
    AppSys().ClearMessages();
    TGksShapes shapes;
    jobs::LoadDxfTemplate(*Folder / (ACase + ".dxf"), ACase, shapes);
    if (AWarnings) *AWarnings = AppSys().Messages();
    return shapes;
  }

  static fs::path* Folder;
  static json* Expect;
};
fs::path* DxfTemplate::Folder = nullptr;
json* DxfTemplate::Expect = nullptr;

TEST_F(DxfTemplate, LinesAndArcsMeetingEndToEndBecomeContours) {
  std::vector<TShownMessage> warnings;
  const TGksShapes lines = Load("lines", &warnings);
  EXPECT_TRUE(warnings.empty());
  ASSERT_EQ(lines.GetCount(), 2);
  const auto outlines = All<TGksPolyline>(lines);
  ASSERT_EQ(outlines.size(), 1u);
  EXPECT_TRUE(outlines[0]->IsClosed());
  EXPECT_EQ(outlines[0]->Vertices.size(), 4u);
  EXPECT_NEAR(std::fabs(outlines[0]->Area()), 5000.0, 1e-9);
  EXPECT_EQ(outlines[0]->LayerName, "CUT");
  const auto holes = All<TGksCircle>(lines);
  ASSERT_EQ(holes.size(), 1u);
  EXPECT_TRUE(Near(holes[0]->Center, 20, 25));
  EXPECT_EQ(holes[0]->LayerName, "HOLES");

  // two lines, two half-round arcs, and a gap of 0.004 that still joins
  const TGksShapes slot = Load("slotted");
  ASSERT_EQ(slot.GetCount(), 1);
  const auto* s = dynamic_cast<const TGksPolyline*>(slot.GetShape(0));
  ASSERT_NE(s, nullptr);
  EXPECT_TRUE(s->IsClosed());
  EXPECT_NEAR(std::fabs(s->Area()), 80 * 20 + Pi * 100, 0.3);  // the gap slants the top line
  int halfTurns = 0;
  for (const TBulgeVertex& v : s->Vertices) halfTurns += std::fabs(std::fabs(v.Bulge) - 1.0) < 1e-9 ? 1 : 0;
  EXPECT_EQ(halfTurns, 2);

  // too far apart to join: what is drawn stays open, and a drawing without
  // any closed outline is a warning naming the widest gap between its ends
  const struct {
    const char* Case;
    std::size_t Lines, Polylines;
    const char* Said;
  } open[] = {
      {"gap", 2, 0, "; the largest gap between unjoined ends is 0.05 mm (ends join within 0.01 mm)"},
      {"open_square", 0, 1, "; the largest gap between unjoined ends is 0.5 mm (ends join within 0.01 mm)"},
      {"many_lines", 2100, 0, " among its 2100 shapes"},
  };
  for (const auto& c : open) {
    std::vector<TShownMessage> shown;
    const TGksShapes shapes = Load(c.Case, &shown);
    EXPECT_EQ(All<TGksLine>(shapes).size(), c.Lines) << c.Case;
    const auto polylines = All<TGksPolyline>(shapes);
    ASSERT_EQ(polylines.size(), c.Polylines) << c.Case;
    for (const TGksPolyline* p : polylines) EXPECT_FALSE(p->IsClosed()) << c.Case;
    ASSERT_EQ(shown.size(), 1u) << c.Case;
    EXPECT_EQ(shown[0].Kind, TMsgKind::Warning);
    EXPECT_EQ(shown[0].Text, std::string("Job template \"") + c.Case + "\": no closed outline" + c.Said);
  }
}

TEST_F(DxfTemplate, PolylinesKeepTheirBulges) {
  const TGksShapes shapes = Load("polylines");
  const auto polys = All<TGksPolyline>(shapes);
  ASSERT_EQ(polys.size(), 2u);
  EXPECT_TRUE(polys[0]->Closed);
  ASSERT_EQ(polys[0]->Vertices.size(), 8u);
  EXPECT_NEAR(polys[0]->Vertices[1].Bulge, std::tan(Pi / 8), 1e-9);
  EXPECT_NEAR(std::fabs(polys[0]->Area()), 60 * 40 - (4 - Pi) * 25, 1e-6);
  EXPECT_FALSE(polys[1]->IsClosed());
  ASSERT_EQ(polys[1]->Vertices.size(), 3u);
  EXPECT_DOUBLE_EQ(polys[1]->Vertices[0].Bulge, -0.5);
}

TEST_F(DxfTemplate, SplinesAndEllipsesWithinTheChordTolerance) {
  for (const char* kind : {"splines", "ellipses"}) {
    SCOPED_TRACE(kind);
    const TGksShapes shapes = Load(kind);
    const auto polys = All<TGksPolyline>(shapes);
    const json& curves = (*Expect)[kind];
    ASSERT_EQ(polys.size(), curves.size());
    for (std::size_t i = 0; i < polys.size(); ++i) {
      double worst = 0;
      for (const json& p : curves[i]) worst = std::max(worst, DistanceTo(*polys[i], At(p)));
      EXPECT_LE(worst, jobs::DxfChordTolerance) << "curve " << i;
      if (!polys[i]->IsClosed()) {
        const TPoint2D first = At(curves[i].front()), last = At(curves[i].back());
        EXPECT_TRUE(Near(polys[i]->Vertices.front().P, first.X, first.Y));
        EXPECT_TRUE(Near(polys[i]->Vertices.back().P, last.X, last.Y));
      }
    }
  }
  // the periodic spline and the full ellipse are contours; the others are open
  EXPECT_TRUE(All<TGksPolyline>(Load("splines"))[2]->IsClosed());
  EXPECT_FALSE(All<TGksPolyline>(Load("splines"))[0]->IsClosed());
  EXPECT_TRUE(All<TGksPolyline>(Load("ellipses"))[0]->IsClosed());
  EXPECT_FALSE(All<TGksPolyline>(Load("ellipses"))[1]->IsClosed());
}

TEST_F(DxfTemplate, BlocksArePlacedWithTheirInsertsLayer) {
  const TGksShapes shapes = Load("blocks");
  const auto circles = All<TGksCircle>(shapes);
  struct TCircle {
    double X, Y, R;
    const char* Layer;
  };
  const TCircle expected[] = {
      {50, 50, 4, "HOLES"},                                           // turned by 90 degrees, scaled by 2
      {100, 0, 2, "HOLES"},    {110, 0, 2, "HOLES"},                  // through a block that places the block
      {0, 100, 2, "0"},        {20, 100, 2, "0"}, {0, 130, 2, "0"}, {20, 130, 2, "0"},  // a 2 x 2 array
  };
  ASSERT_EQ(circles.size(), std::size(expected));
  for (const TCircle& c : expected) {
    const auto found = std::find_if(circles.begin(), circles.end(),
                                    [&](const TGksCircle* k) { return Near(k->Center, c.X, c.Y); });
    ASSERT_NE(found, circles.end()) << c.X << ", " << c.Y;
    EXPECT_NEAR((*found)->Radius, c.R, 1e-9);
    EXPECT_EQ((*found)->LayerName, c.Layer);
  }
  // the mark keeps its own layer, turned with the insert
  const auto marks = All<TGksLine>(shapes);
  ASSERT_EQ(marks.size(), 7u);
  EXPECT_TRUE(std::any_of(marks.begin(), marks.end(), [](const TGksLine* l) {
    return Near(l->Start, 50, 50) && Near(l->End, 50, 56) && l->LayerName == "MARK";
  }));
}

TEST_F(DxfTemplate, ABlockThatInsertsItselfIsLeftOutWithOneWarning) {
  std::vector<TShownMessage> shown;
  const TGksShapes shapes = Load("recursive", &shown);
  // the outline, and the circle of the block that only inserts a cyclic one
  EXPECT_EQ(All<TGksPolyline>(shapes).size(), 1u);
  const auto circles = All<TGksCircle>(shapes);
  ASSERT_EQ(circles.size(), 1u);
  EXPECT_TRUE(Near(circles[0]->Center, 60, 25));
  EXPECT_EQ(shapes.GetCount(), 2);
  // one warning per insert refused: SELF and A in the drawing, SELF in GOOD
  ASSERT_EQ(shown.size(), 3u);
  for (const char* name : {"\"SELF\"", "\"A\""}) {
    const auto found = std::find_if(shown.begin(), shown.end(), [&](const TShownMessage& m) {
      return m.Text.find("block " + std::string(name) + " inserts itself") != std::string::npos;
    });
    EXPECT_NE(found, shown.end()) << name;
  }
  for (const TShownMessage& m : shown) {
    EXPECT_EQ(m.Kind, TMsgKind::Warning);
    EXPECT_EQ(m.Text.rfind("Job template \"recursive\": DXF INSERT at line ", 0), 0u) << m.Text;
  }
}

TEST_F(DxfTemplate, InchesBecomeMillimetres) {
  const TGksShapes shapes = Load("inches");
  const TRect2D b = All<TGksPolyline>(shapes).at(0)->GetBounds();
  EXPECT_NEAR(b.Width(), 101.6, 1e-9);
  EXPECT_NEAR(b.Height(), 50.8, 1e-9);
  const TGksCircle* hole = All<TGksCircle>(shapes).at(0);
  EXPECT_TRUE(Near(hole->Center, 25.4, 25.4, 1e-9));
  EXPECT_NEAR(hole->Radius, 6.35, 1e-9);
  const TGksText* text = All<TGksText>(shapes).at(0);
  EXPECT_EQ(text->Text, "S235 \xC3\x9C");
  EXPECT_NEAR(text->Height, 5.08, 1e-9);
  EXPECT_NEAR(text->Rotation, Pi / 2, 1e-12);
  EXPECT_TRUE(Near(text->InsertPoint, 50.8, 25.4, 1e-9));
}

TEST_F(DxfTemplate, EachEntityThatCannotBeUsedIsAWarning) {
  std::vector<TShownMessage> warnings;
  const TGksShapes shapes = Load("unsupported", &warnings);
  EXPECT_EQ(All<TGksCircle>(shapes).size(), 1u);
  ASSERT_EQ(warnings.size(), 3u);
  for (const char* type : {"HATCH", "MTEXT", "POINT"}) {
    const auto found = std::find_if(warnings.begin(), warnings.end(),
                                    [&](const TShownMessage& m) { return m.Text.find(type) != std::string::npos; });
    ASSERT_NE(found, warnings.end()) << type;
    EXPECT_EQ(found->Text.rfind("Job template \"unsupported\": DXF ", 0), 0u) << found->Text;
    EXPECT_NE(found->Text.find("left out"), std::string::npos) << found->Text;
    EXPECT_EQ(found->Kind, TMsgKind::Warning);
  }
  // an arc of a mirrored drawing (extrusion 0, 0, -1) lies where ezdxf puts it
  const auto arcs = All<TGksArc>(shapes);
  ASSERT_EQ(arcs.size(), 1u);
  const json& mirrored = (*Expect)["mirrored_arc"];
  const TPoint2D a = At(mirrored[0]), b = At(mirrored[1]);
  const bool same = Near(arcs[0]->StartPoint(), a.X, a.Y) && Near(arcs[0]->EndPoint(), b.X, b.Y);
  const bool reversed = Near(arcs[0]->StartPoint(), b.X, b.Y) && Near(arcs[0]->EndPoint(), a.X, a.Y);
  EXPECT_TRUE(same || reversed);
  EXPECT_TRUE(Near(arcs[0]->Center, At(mirrored[2]).X, At(mirrored[2]).Y));
}

TEST_F(DxfTemplate, TheTemplateServiceFindsDrawingsByName) {
  const std::string saved = AppSys().GetSetting(settings::TemplateDir);
  AppSys().SetSetting(settings::TemplateDir, Folder->string());
  for (const char* name : {"lines", "lines.dxf"}) {
    TGksShapes shapes;
    TJobTemplateLoader().LoadTemplate(*Json(std::string("{\"Template\": \"") + name + "\"}"), shapes);
    EXPECT_EQ(shapes.GetCount(), 2) << name;
  }
  TGksShapes none;
  TJobTemplateLoader().LoadTemplate(*Json(R"({"Template": "no-such-drawing"})"), none);
  EXPECT_TRUE(none.Empty());
  AppSys().SetSetting(settings::TemplateDir, saved);
}

TEST(DxfTemplateFile, WhatIsNoDrawingIsRefusedWithItsLine) {
  const fs::path file = fs::temp_directory_path() / ("nestio-dxf-bad-" + std::to_string(::getpid()) + ".dxf");
  struct TCase {
    std::string Text, Reason;
  };
  const TCase cases[] = {
      {"  0\nSECTION\n  2\nENTITIES\nten\nLINE\n", "line 5: group code expected"},
      {"  0\nSECTION\n  2\nENTITIES\n  0\nLINE\n 10\nwide\n  0\nENDSEC\n  0\nEOF\n", "line 5: LINE: group 10 is not a finite number"},
      {"  0\nSECTION\n  2\nENTITIES\n  0\nLINE\n 10\n", "line 7: the file ends before the value"},
      {"  0\nSECTION\n  2\nENTITIES\n  0\nCIRCLE\n 40\n1\n", "ends inside section ENTITIES"},
      {std::string("AutoCAD Binary DXF\r\n\x1a\0\0\0SECT", 28), "binary DXF byte 24: the file ends inside a group"},
      {"  0\nSECTION\n  2\nHEADER\n  9\n$INSUNITS\n 70\n3\n  0\nENDSEC\n  0\nEOF\n", "no unit a part is drawn in"},
  };
  // blocks that each place the next ten times, eight deep: ten to the eighth entities to visit
  std::string bomb = "  0\nSECTION\n  2\nBLOCKS\n";
  for (int level = 0; level < 8; ++level) {
    bomb += "  0\nBLOCK\n  2\nB" + std::to_string(level) + "\n";
    for (int i = 0; i < 10; ++i) bomb += "  0\nINSERT\n  2\nB" + std::to_string(level + 1) + "\n";
    bomb += "  0\nENDBLK\n";
  }
  bomb += "  0\nBLOCK\n  2\nB8\n  0\nCIRCLE\n 40\n1\n  0\nENDBLK\n";
  bomb += "  0\nENDSEC\n  0\nSECTION\n  2\nENTITIES\n  0\nINSERT\n  2\nB0\n  0\nENDSEC\n  0\nEOF\n";
  std::vector<TCase> all(std::begin(cases), std::end(cases));
  all.push_back({bomb, "blocks place more than 1000000 entities"});
  for (const TCase& c : all) {
    SCOPED_TRACE(c.Reason);
    tests::WriteFile(file.string(), c.Text);
    TGksShapes shapes;
    EXPECT_THROW_MSG(jobs::LoadDxfTemplate(file, "bad", shapes), EZrApp,
                     testing::AllOf(testing::StartsWith("Job template \"bad\" cannot be read: "),
                                    testing::HasSubstr(c.Reason)));
  }
  fs::remove(file);
}

TEST(ContourJoin, ChainsInAnyDirectionAndOrder) {
  // a triangle of a reversed line, an arc and a line, given out of order
  TGksShapes in;
  in.Add(std::make_unique<TGksLine>(TPoint2D{10, 0}, TPoint2D{0, 0}));
  auto arc = std::make_unique<TGksArc>();
  arc->Center = {5, 5};
  arc->Radius = std::sqrt(50.0);
  arc->StartAngle = -Pi / 4;
  arc->EndAngle = Pi / 4;
  in.Add(std::move(arc));  // from (10, 0) to (10, 10)
  in.Add(std::make_unique<TGksLine>(TPoint2D{0, 0}, TPoint2D{10, 10}));
  in.Add(std::make_unique<TGksLine>(TPoint2D{50, 50}, TPoint2D{50, 50.001}));  // a point: goes
  in.Add(std::make_unique<TGksCircle>(TPoint2D{30, 30}, 1.0));
  TGksShapes out;
  jobs::JoinOpenContours(in, jobs::DxfJoinTolerance, out);
  ASSERT_EQ(out.GetCount(), 2);
  const auto* chain = dynamic_cast<const TGksPolyline*>(out.GetShape(0));
  ASSERT_NE(chain, nullptr);
  EXPECT_TRUE(chain->Closed);
  ASSERT_EQ(chain->Vertices.size(), 3u);
  // the chain runs the arc one way or the other: its area is the triangle's and the arc segment's
  const double segment = 50.0 * Pi / 4 - 25.0;
  EXPECT_NEAR(std::fabs(chain->Area()), 50.0 + segment, 1e-9);
  EXPECT_NE(dynamic_cast<const TGksCircle*>(out.GetShape(1)), nullptr);
}

TEST(ContourJoin, LoopsComeFirstWhereMoreThanTwoEndsMeet) {
  using TLines = std::vector<std::pair<TPoint2D, TPoint2D>>;
  const TLines square = {{{0, 0}, {10, 0}}, {{10, 0}, {10, 10}}, {{10, 10}, {0, 10}}, {{0, 10}, {0, 0}}};
  auto with = [&](TLines AMore) {
    AMore.insert(AMore.begin(), square.begin(), square.end());
    return AMore;
  };
  const struct {
    const char* Case;
    TLines Lines;
    std::vector<double> Areas;  // of the closed contours, largest first
    int Open;
  } cases[] = {
      // a triangle inside touching the square's corner: two loops
      {"hole touching the outline", with({{{0, 0}, {5, 2}}, {{5, 2}, {2, 5}}, {{2, 5}, {0, 0}}}), {100, 10.5}, 0},
      // a second square sharing an edge: the outline of both, the shared edge open
      {"two squares, one edge", with({{{10, 0}, {20, 0}}, {{20, 0}, {20, 10}}, {{20, 10}, {10, 10}}}), {200}, 1},
      // two squares touching at a corner: two loops
      {"figure eight", with({{{10, 10}, {20, 10}}, {{20, 10}, {20, 20}}, {{20, 20}, {10, 20}}, {{10, 20}, {10, 10}}}),
       {100, 100}, 0},
      // a line from a corner into the middle and a tail outside: both stay open
      {"lines hanging off", with({{{0, 0}, {5, 5}}, {{10, 10}, {15, 15}}}), {100}, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Case);
    for (const bool reversed : {false, true}) {
      TGksShapes in, out;
      TLines lines = c.Lines;
      if (reversed) std::reverse(lines.begin(), lines.end());
      for (const auto& [a, b] : lines) in.Add(std::make_unique<TGksLine>(reversed ? b : a, reversed ? a : b));
      jobs::JoinOpenContours(in, jobs::DxfJoinTolerance, out);
      std::vector<double> areas;
      int open = 0;
      for (const auto& s : out) {
        if (s->IsClosed()) areas.push_back(s->Area());
        else ++open;
      }
      std::sort(areas.rbegin(), areas.rend());
      ASSERT_EQ(areas.size(), c.Areas.size());
      for (std::size_t i = 0; i < areas.size(); ++i) EXPECT_NEAR(areas[i], c.Areas[i], 1e-9);  // counter-clockwise
      EXPECT_EQ(open, c.Open);
    }
  }
}

}  // namespace
}  // namespace host
