// The labels of sheet drawings: every label read back from the drawing as
// the box its letters cover, and checked against the parts' true outlines:
// no two labels overlap and no label lies on a part other than its own, on
// small fixtures, the example session, the nested example job and generated
// sessions.

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "app/cutting/Contours.h"
#include "app/documents/Documents.h"
#include "app/drawing/SheetDrawing.h"
#include "app/drawing/SvgDrawing.h"
#include "app/nesting/Nest.h"
#include "host/core/App.h"
#include "host/core/PluginModule.h"
#include "host/jobs/JobTemplateLoader.h"
#include "host/model/PlacedParts.h"
#include "tests/support/Files.h"
#include "tests/app/SheetLayout.h"
#include "tools/gen-session/SessionGenerator.h"

namespace {

using host::TPoint2D;

struct TLabel {
  std::size_t Part = 0;
  std::string Text;
  host::TRect2D Box;  // what its letters cover, in sheet coordinates
};

// The labels of a sheet drawing. A glyph is taken as 0.6 of the font size
// wide and the letters as 0.75 of it high, centred where the drawing centres
// them (the base line a third of the size below the middle).
std::vector<TLabel> LabelsOf(const std::string& ASvg) {
  pugi::xml_document doc;
  EXPECT_TRUE(doc.load_string(ASvg.c_str()));
  std::vector<TLabel> out;
  for (const pugi::xpath_node& n : doc.select_nodes("//*[local-name()='text'][contains(@class,'label')]")) {
    const pugi::xml_node t = n.node();
    double m[6] = {};
    std::string transform = t.attribute("transform").value();
    for (char& c : transform)
      if (c == '(' || c == ')') c = ' ';
    std::istringstream in(transform.substr(transform.find(' ')));
    for (double& v : m) in >> v;
    const double size = t.attribute("font-size").as_double();
    const bool turned = std::abs(m[0]) < 0.5;
    const double along = 0.6 * static_cast<double>(app::Utf8Length(t.text().get())) * size, across = 0.75 * size;
    const TPoint2D centre = turned ? TPoint2D{m[4] - size / 3.0, m[5]} : TPoint2D{m[4], m[5] + size / 3.0};
    const TPoint2D half = turned ? TPoint2D{across / 2, along / 2} : TPoint2D{along / 2, across / 2};
    TLabel l;
    l.Part = t.attribute("data-placed").as_ullong();
    l.Text = t.text().get();
    l.Box.Include(centre - half);
    l.Box.Include(centre + half);
    out.push_back(l);
  }
  return out;
}

// Whether AP lies on the material of a part: inside an odd number of its contours.
bool OnMaterial(const std::vector<app::TContour>& AContours, const TPoint2D& AP) {
  bool inside = false;
  for (const app::TContour& c : AContours)
    if (app::PolygonContains(c.Points, AP)) inside = !inside;
  return inside;
}

// Every label of sheet AIndex of ADocument: disjoint, none over another part.
// Returns how many labels were checked.
std::size_t CheckLabels(const host::TCADNestDocument& ADocument, int AIndex) {
  const host::TGksNestResult& result = *ADocument.NestResults().GetResult(AIndex);
  const std::vector<TLabel> labels = LabelsOf(app::SheetSvg(ADocument, result, AIndex));
  const std::vector<const host::TGksNestedPart*> parts = host::PlacedPartsOf(result);
  std::vector<std::vector<app::TContour>> contours;
  for (const host::TGksNestedPart* p : parts) {
    const host::TPlacedGeometry g = host::PlacedGeometry(*p, &ADocument.Blocks());
    contours.push_back(g.Shapes ? app::ClosedContours(*g.Shapes, g.Matrix, 0.05) : std::vector<app::TContour>());
  }
  for (std::size_t i = 0; i < labels.size(); ++i) {
    const TLabel& l = labels[i];
    EXPECT_LT(l.Part, parts.size());
    for (std::size_t j = i + 1; j < labels.size(); ++j) {
      const host::TRect2D& a = l.Box;
      const host::TRect2D& b = labels[j].Box;
      EXPECT_FALSE(a.Min.X < b.Max.X && b.Min.X < a.Max.X && a.Min.Y < b.Max.Y && b.Min.Y < a.Max.Y)
          << "sheet " << AIndex + 1 << ": \"" << l.Text << "\" of part " << l.Part << " overlaps \"" << labels[j].Text
          << "\" of part " << labels[j].Part;
    }
    for (std::size_t k = 0; k < parts.size(); ++k) {
      if (k == l.Part) continue;
      // where two parts of a generated layout overlap, their common material
      // may carry either label
      bool touched = false;
      for (int u = 0; u <= 6 && !touched; ++u)
        for (int v = 0; v <= 6 && !touched; ++v) {
          const TPoint2D q{l.Box.Min.X + u / 6.0 * l.Box.Width(), l.Box.Min.Y + v / 6.0 * l.Box.Height()};
          touched = OnMaterial(contours[k], q) && !OnMaterial(contours[l.Part], q);
        }
      EXPECT_FALSE(touched) << "sheet " << AIndex + 1 << ": \"" << l.Text << "\" of part " << l.Part
                            << " lies on part " << k;
    }
  }
  return labels.size();
}

std::unique_ptr<host::TGksNestOriginPart> Part(const char* AName, std::vector<std::unique_ptr<host::TGksShape>> AShapes) {
  auto p = std::make_unique<host::TGksNestOriginPart>();
  p->SetName(AName);
  for (auto& s : AShapes) p->GetShapes().Add(std::move(s));
  return p;
}

template <class... T>
std::vector<std::unique_ptr<host::TGksShape>> Shapes(std::unique_ptr<T>... AShapes) {
  std::vector<std::unique_ptr<host::TGksShape>> out;
  (out.push_back(std::move(AShapes)), ...);
  return out;
}

std::unique_ptr<host::TGksCircle> Circle(TPoint2D AAt, double ARadius) {
  return std::make_unique<host::TGksCircle>(AAt, ARadius);
}

TEST(SheetLabels, OnTheirOwnPartOrInAFreeSpotNeverOnAnother) {
  // each case a plate of 1000 x 500 with a few parts: the label of each
  // goes on its material, else into a free spot within its bounds
  struct TPlaced {
    int Part;
    TPoint2D At;
    double Turn;
  };
  const struct {
    const char* What;
    std::vector<TPlaced> Placed;
    std::size_t Labels;  // how many of the placed parts carry a label
  } cases[] = {
      {"a plate with a large hole, upright and turned", {{0, {20, 20}, 0}, {0, {800, 20}, host::Pi / 2}}, 2},
      {"an L and a strip", {{1, {20, 20}, 0}, {2, {20, 300}, 0}}, 2},
      {"a thin ring: its number in its hole", {{3, {200, 200}, 0}}, 1},
      {"a shim in the thin ring's hole: each labelled, neither on the other", {{3, {200, 200}, 0}, {4, {170, 170}, 0}}, 2},
      {"a disc filling a washer's hole: the washer's number in a corner of its bounds", {{5, {200, 200}, 0}, {6, {200, 200}, 0}}, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    host::TCADNestDocument doc;
    host::TGksNestPart* parts[] = {
        doc.NestParts().Add(Part("Holed plate", Shapes(tests::Polyline({{{0, 0}, 0}, {{300, 0}, 0}, {{300, 300}, 0}, {{0, 300}, 0}}),
                                                      Circle({150, 150}, 100)))),
        doc.NestParts().Add(Part("L", Shapes(tests::Polyline({{{0, 0}, 0}, {{300, 0}, 0}, {{300, 100}, 0}, {{100, 100}, 0},
                                                              {{100, 200}, 0}, {{0, 200}, 0}})))),
        doc.NestParts().Add(Part("Strip", Shapes(tests::Polyline({{{0, 0}, 0}, {{900, 0}, 0}, {{900, 60}, 0}, {{0, 60}, 0}})))),
        doc.NestParts().Add(Part("Thin ring", Shapes(Circle({0, 0}, 150), Circle({0, 0}, 146)))),
        doc.NestParts().Add(Part("Shim", Shapes(tests::Polyline({{{0, 0}, 0}, {{60, 0}, 0}, {{60, 60}, 0}, {{0, 60}, 0}})))),
        doc.NestParts().Add(Part("Washer", Shapes(Circle({0, 0}, 100), Circle({0, 0}, 97)))),
        doc.NestParts().Add(Part("Disc", Shapes(Circle({0, 0}, 95)))),
    };
    auto plate = std::make_unique<host::TGksNestPlate>();
    plate->GetShapes().Add(tests::Polyline({{{0, 0}, 0}, {{1000, 0}, 0}, {{1000, 500}, 0}, {{0, 500}, 0}}));
    host::TGksNestResult* result = doc.NestResults().NewPlate(doc.NestPlates().Add(std::move(plate)));
    for (const TPlaced& p : c.Placed) result->GetShapes().Add(tests::TLayout::Place(parts[p.Part], p.At, p.Turn));
    EXPECT_EQ(CheckLabels(doc, 0), c.Labels);
  }
}

class ExampleLabels : public ::testing::Test {
 protected:
  void SetUp() override {
    host::AppSys().SetSetting(host::settings::TemplateDir, Examples + "/templates");
    host::OfferJobTemplateLoader();
    FModule = std::make_unique<host::TPluginModule>(NESTIO_MODULE_PATH);
  }
  void CheckAllSheets(const std::string& AFile) {
    SCOPED_TRACE(AFile);
    const app::TOpenedDocument opened = app::OpenDocument(AFile);
    std::size_t labels = 0;
    for (int i = 0; i < opened.Document->NestResults().GetCount(); ++i) labels += CheckLabels(*opened.Document, i);
    EXPECT_GT(labels, 0u);
  }
  const std::string Examples = std::string(NESTIO_SOURCE_DIR) + "/examples";
  std::unique_ptr<host::TPluginModule> FModule;
};

TEST_F(ExampleLabels, TheExampleSessionAndTheNestedJob) {
  CheckAllSheets(Examples + "/session.nsd");
  app::TOpenedDocument job = app::OpenDocument(Examples + "/job.qxjob");
  app::nesting::TNestOptions options;
  options.Seconds = 600.0;  // the attempts bound the work
  options.Attempts = 1;
  app::nesting::NestDocument(*job.Document, options);
  ASSERT_GT(job.Document->NestResults().GetCount(), 0);
  for (int i = 0; i < job.Document->NestResults().GetCount(); ++i) EXPECT_GT(CheckLabels(*job.Document, i), 0u);
}

TEST_F(ExampleLabels, GeneratedSessions) {
  const std::string dir = tests::MakeTempDir("labels-generated");
  for (const auto& [kib, seed] : {std::pair<std::size_t, std::uint64_t>{64, 1}, {256, 7}}) {
    std::string text;
    gensession::GenerateSession(kib * 1024, seed, text);
    const std::string file = dir + "/generated-" + std::to_string(seed) + ".nsd";
    tests::WriteFile(file, text);
    CheckAllSheets(file);
  }
}

}  // namespace
