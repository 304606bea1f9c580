// Drawings of sheets and parts: what the SVG holds for a known layout (parsed
// back), that rsvg-convert renders it to a picture that is not blank, and the
// `render` command on the bundled example session.

#include <gtest/gtest.h>
#include <png.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <pugixml.hpp>

#include "app/drawing/PartDrawing.h"
#include "app/drawing/SheetDrawing.h"
#include "app/drawing/SvgDrawing.h"
#include "host/model/Document.h"
#include "host/model/Figures.h"
#include "host/model/NestMirrorPart.h"
#include "host/model/NestedPart.h"
#include "host/shapes/ShapeTypes.h"
#include "tests/app/CliRunner.h"
#include "tests/app/SheetLayout.h"

namespace {

using host::Pi;
using host::TPoint2D;

using tests::Polyline;
using tests::TLayout;

// The end points of the commands of SVG path data (M, L, A, Z only), as the
// drawing writes them.
host::TRect2D PathEndPoints(const std::string& AData) {
  std::istringstream in(AData);
  host::TRect2D r;
  std::string cmd;
  while (in >> cmd) {
    double v[7] = {};
    const int n = cmd == "A" ? 7 : cmd == "Z" ? 0 : 2;
    for (int i = 0; i < n; ++i) in >> v[i];
    if (n) r.Include(TPoint2D{v[n - 2], v[n - 1]});
  }
  return r;
}

bool Near(const host::TRect2D& R, double X0, double Y0, double X1, double Y1) {
  const double tol = 1e-6;
  return std::fabs(R.Min.X - X0) < tol && std::fabs(R.Min.Y - Y0) < tol && std::fabs(R.Max.X - X1) < tol &&
         std::fabs(R.Max.Y - Y1) < tol;
}

std::string WriteTemp(const std::string& AName, const std::string& AText) {
  const std::string path = tests::MakeTempDir("render-" + AName) + "/" + AName + ".svg";
  tests::WriteFile(path, AText);
  return path;
}

// Renders ASvgFile with rsvg-convert and counts the PNG's pixels that are
// not white and the distinct colours among them.
struct TPicture {
  int Inked = 0;
  int Colours = 0;
};
TPicture Render(const std::string& ASvgFile) {
  const std::string png = ASvgFile + ".png";
  const std::string cmd = "rsvg-convert -w 400 -o " + tests::Quote(png) + " " + tests::Quote(ASvgFile);
  EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd << " (rsvg-convert comes with librsvg2-bin; run scripts/install-deps.sh)";
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, png.c_str())) {
    ADD_FAILURE() << "cannot read " << png;
    return {};
  }
  image.format = PNG_FORMAT_RGBA;
  std::vector<unsigned char> pixels(std::size_t{image.width} * image.height * 4);
  EXPECT_TRUE(png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr));
  TPicture picture;
  std::set<unsigned> colours;
  for (std::size_t i = 0; i + 3 < pixels.size(); i += 4) {
    const unsigned rgb = unsigned{pixels[i]} << 16 | unsigned{pixels[i + 1]} << 8 | pixels[i + 2];
    if (pixels[i + 3] > 0 && rgb != 0xffffff) {
      ++picture.Inked;
      colours.insert(rgb);
    }
  }
  picture.Colours = static_cast<int>(colours.size());
  return picture;
}

TEST(RenderShapes, NumbersHaveAtMostSixDecimalsAndNoNegativeZero) {
  const std::pair<double, const char*> cases[] = {
      {0.0, "0"},           {-0.0, "0"},        {100.0, "100"},          {2.5, "2.5"},
      {-1.25, "-1.25"},     {1.0 / 3, "0.333333"}, {2.0 / 3, "0.666667"}, {-0.0000004, "0"},
      {0.0000015, "0.000002"}, {1e21, "1000000000000000000000"}, {-1e-300, "0"},
      {std::nan(""), "0"},  {HUGE_VAL, "0"},
  };
  for (const auto& [value, text] : cases) EXPECT_EQ(app::SvgNumber(value), text) << value;
  EXPECT_EQ(app::SvgNumber(1.7976931348623157e308).size(), 309u);
}

TEST(RenderShapes, EdgesBecomePathCommandsWithArcsTheRightWayRound) {
  // in the Y-up content group a counter-clockwise arc has sweep-flag 1; more
  // than half a turn (|bulge| > 1) sets the large-arc flag
  struct TCase {
    std::vector<host::TEdge2D> Edges;
    bool Close;
    const char* Data;
  };
  const TCase cases[] = {
      {{{{0, 0}, {10, 0}, 0}}, false, "M 0 0 L 10 0"},
      {{{{0, 0}, {10, 0}, 1}}, false, "M 0 0 A 5 5 0 0 1 10 0"},          // half circle, counter-clockwise
      {{{{0, 0}, {10, 0}, -1}}, false, "M 0 0 A 5 5 0 0 0 10 0"},         // clockwise
      {{{{0, 0}, {2, 0}, std::tan(1.5 * Pi / 4)}}, false, "M 0 0 A 1.414214 1.414214 0 1 1 2 0"},  // 3/4 turn
      // a closed chain returns to its start; a gap starts a new subpath
      {{{{0, 0}, {4, 0}, 0}, {{4, 0}, {0, 3}, 0}, {{0, 3}, {0, 0}, 0}, {{9, 9}, {9, 8}, 0}}, true,
       "M 0 0 L 4 0 L 0 3 L 0 0 Z M 9 9 L 9 8"},
      {{}, true, ""},
  };
  for (const TCase& c : cases) EXPECT_EQ(app::EdgesPathData(c.Edges, c.Close), c.Data);

  // text stays upright under the Y flip: its own y axis points down the page
  app::TSvgDrawing svg(host::TRect2D{{0, 0}, {10, 10}, false}, 1, "t");
  const pugi::xml_node t = svg.AddText(svg.Content(), {2, 3}, 1.5, Pi / 2, "x", "");
  EXPECT_STREQ(t.attribute("transform").value(), "matrix(0 1 1 0 2 3)");
}

TEST(RenderShapes, InsertsDrawTheirBlocksFoundByNameWithinBounds) {
  // an insert not linked to its block finds it in the block table; blocks
  // that each place ten of the next one (10^8 placements) are drawn only up
  // to the drawer's bound
  host::TGksCADBlockTable blocks;
  for (int i = 0; i < 8; ++i) {
    auto block = std::make_unique<host::TGksBlock>();
    block->SetName(std::to_string(i));  // block i places block i + 1
    for (int k = 0; k < 10; ++k) {
      auto next = std::make_unique<host::TGksInsert>();
      next->BlockName = std::to_string(i + 1);
      next->InsertPoint = {static_cast<double>(k), 0};
      block->GetShapes().Add(std::move(next));
    }
    blocks.Add(std::move(block));
  }
  auto last = std::make_unique<host::TGksBlock>();
  last->SetName("8");
  last->GetShapes().Add(std::make_unique<host::TGksCircle>(TPoint2D{0, 0}, 1.0));
  blocks.Add(std::move(last));

  host::TGksShapes shapes;
  auto top = std::make_unique<host::TGksInsert>();
  top->BlockName = "7";  // ten circles
  top->InsertPoint = {100, 50};
  top->XScale = top->YScale = 2.0;
  shapes.Add(std::move(top));
  app::TShapeDrawer drawer(&blocks);
  const app::TShapesSvg ten = drawer.Draw(shapes);
  EXPECT_EQ(std::count(ten.Contours.begin(), ten.Contours.end(), 'M'), 10);
  EXPECT_NE(ten.Contours.find("M 102 50 A 2 2 0 0 1 98 50"), std::string::npos) << ten.Contours;

  dynamic_cast<host::TGksInsert*>(shapes.GetShape(0))->BlockName = "0";
  const app::TShapesSvg many = app::TShapeDrawer(&blocks, 5000).Draw(shapes);
  const auto circles = std::count(many.Contours.begin(), many.Contours.end(), 'M');
  EXPECT_GT(circles, 0);
  EXPECT_LE(circles, 5000);
}

TEST(RenderSheet, PartsAtTheirPlacesWithHolesMirrorsAndSharedEdges) {
  TLayout layout;
  const std::string text = app::SheetSvg(layout.Doc, *layout.Result, 0);
  pugi::xml_document svg;
  ASSERT_TRUE(svg.load_string(text.c_str())) << text;
  const pugi::xml_node root = svg.child("svg");

  // the view holds the plate (Y flipped: the plate's top edge is at -100) and a caption below it
  std::istringstream viewBox(root.attribute("viewBox").value());
  double vx = 0, vy = 0, vw = 0, vh = 0;
  viewBox >> vx >> vy >> vw >> vh;
  EXPECT_LE(vx, 0);
  EXPECT_LE(vy, -100);
  EXPECT_GE(vx + vw, 200);
  EXPECT_GT(vy + vh, 0);
  EXPECT_STREQ(root.child("g").attribute("transform").value(), "scale(1,-1)");

  // five part outlines, each where its part was placed, holes in the same path
  struct TExpected {
    const char* Name;
    bool Mirrored;
    double X0, Y0, X1, Y1;  // end points of the outline's commands
  };
  const TExpected expected[] = {
      {"Holed", false, 10, 10, 50, 30},
      {"Holed", false, 80, 10, 100, 50},  // turned by 90 degrees about its insert point
      {"Holed", true, 20, 60, 60, 80},    // mirrored about its base point's vertical
      {"Tab", false, 120, 60, 140, 70},
      {"Tab", false, 120, 70, 140, 80},
  };
  const pugi::xpath_node_set parts = svg.select_nodes("//g[contains(concat(' ', @class, ' '), ' part ')]");
  ASSERT_EQ(parts.size(), std::size(expected));
  for (std::size_t i = 0; i < parts.size(); ++i) {
    const pugi::xml_node g = parts[i].node();
    const TExpected& e = expected[i];
    EXPECT_STREQ(g.attribute("data-name").value(), e.Name) << i;
    EXPECT_EQ(std::string(g.attribute("class").value()) == "part mirrored", e.Mirrored) << i;
    const pugi::xml_node outline = g.find_child_by_attribute("path", "class", "outline");
    ASSERT_TRUE(outline) << i;
    EXPECT_STREQ(outline.attribute("fill-rule").value(), "evenodd");
    const std::string d = outline.attribute("d").value();
    const host::TRect2D r = PathEndPoints(d);
    EXPECT_TRUE(Near(r, e.X0, e.Y0, e.X1, e.Y1))
        << i << ": " << r.Min.X << " " << r.Min.Y << " " << r.Max.X << " " << r.Max.Y << "\n" << d;
    // the holed part is one path of two contours; its hole's arcs stay arcs
    if (std::string(e.Name) == "Holed") {
      EXPECT_EQ(std::count(d.begin(), d.end(), 'M'), 2) << d;
      EXPECT_NE(d.find(" A 5 5 "), std::string::npos) << d;
    }
  }
  // every origin part has its own colour, shared by its instances
  auto fill = [&](std::size_t i) {
    return std::string(parts[i].node().find_child_by_attribute("path", "class", "outline").attribute("style").value());
  };
  EXPECT_EQ(fill(0), fill(1));
  EXPECT_EQ(fill(3), fill(4));
  EXPECT_NE(fill(0), fill(3));

  // the edge the two tabs share, the plate's margin, the remnant and the cut-up line
  const pugi::xml_node coedge = svg.select_node("//path[@class='coedge']").node();
  ASSERT_TRUE(coedge);
  EXPECT_TRUE(Near(PathEndPoints(coedge.attribute("d").value()), 120, 70, 140, 70)) << coedge.attribute("d").value();
  EXPECT_TRUE(Near(PathEndPoints(svg.select_node("//path[@class='margin']").node().attribute("d").value()), 5, 5,
                   195, 95));
  EXPECT_TRUE(svg.select_node("//g[@class='remnant']/path"));
  EXPECT_TRUE(svg.select_node("//g[@class='cutup']/path"));

  // utilisation: placed part area over plate area
  const host::TSheetFigures usage = host::DocumentFigures(layout.Doc).Sheets.at(0);
  EXPECT_EQ(usage.PartCount, 5);
  EXPECT_NEAR(usage.PartArea, 3 * TLayout::HoleArea + 2 * TLayout::TabArea, 1e-9);
  EXPECT_NEAR(usage.PlateArea, 20000, 1e-9);
  char percent[32];
  std::snprintf(percent, sizeof percent, "utilisation %.1f %%", usage.Utilisation() * 100);
  EXPECT_NE(std::string(svg.select_node("//text[@class='caption']").node().text().get()).find(percent),
            std::string::npos);

  const TPicture picture = Render(WriteTemp("sheet", text));
  EXPECT_GT(picture.Inked, 400 * 200 / 4);  // the plate is filled
  EXPECT_GE(picture.Colours, 4);            // plate, two part colours, outlines
}

TEST(RenderSheet, LabelsReadOrMakeWayForTheLegendAndEveryPartHasHoverText) {
  // a plate 1000 x 500, drawn 1200 pixels wide: labels below about ten pixels
  // (some 9.6 units) are left out. A large part carries its name, a small one
  // with a long name its number, a tiny one nothing; the legend names all three.
  host::TCADNestDocument doc;
  const struct {
    const char* Name;
    double W, H;
  } parts[] = {{"Big", 200, 100}, {"A very long name for a small part", 40, 25}, {"Dot", 4, 4}};
  std::vector<host::TGksNestPart*> table;
  for (const auto& p : parts) {
    auto part = std::make_unique<host::TGksNestOriginPart>();
    part->SetName(p.Name);
    part->GetShapes().Add(Polyline({{{0, 0}, 0}, {{p.W, 0}, 0}, {{p.W, p.H}, 0}, {{0, p.H}, 0}}));
    table.push_back(doc.NestParts().Add(std::move(part)));
  }
  auto plate = std::make_unique<host::TGksNestPlate>();
  plate->SetName("Plate");
  plate->GetShapes().Add(Polyline({{{0, 0}, 0}, {{1000, 0}, 0}, {{1000, 500}, 0}, {{0, 500}, 0}}));
  host::TGksNestResult* sheet = doc.NestResults().NewPlate(doc.NestPlates().Add(std::move(plate)));
  sheet->SetPlateAmount(1);
  sheet->GetShapes().Add(TLayout::Place(table[0], {10, 10}, 0));
  sheet->GetShapes().Add(TLayout::Place(table[0], {300, 10}, 0));
  sheet->GetShapes().Add(TLayout::Place(table[1], {600, 10}, 0));
  auto* dot = dynamic_cast<host::TGksNestOriginPart*>(table[2]);
  sheet->GetShapes().Add(TLayout::Place(dot->GetMirrorPart(), {700, 10}, Pi / 2));
  auto remnant = Polyline({{{800, 0}, 0}, {{1000, 0}, 0}, {{1000, 500}, 0}, {{800, 500}, 0}});
  remnant->LayerName = "Remnant";
  sheet->GetShapes().Add(std::move(remnant));

  const std::string text = app::SheetSvg(doc, *sheet, 0);
  pugi::xml_document svg;
  ASSERT_TRUE(svg.load_string(text.c_str())) << text;
  std::vector<std::string> labels;
  for (const pugi::xpath_node& n : svg.select_nodes("//g[@class='labels']/text[starts-with(@class, 'label')]")) {
    labels.push_back(n.node().text().get());
    EXPECT_GE(std::stod(n.node().attribute("font-size").value()), 1000 * 1.15 * 10 / 1200 - 1e-9);
  }
  EXPECT_EQ(labels, (std::vector<std::string>{"Big", "Big", "2"}));
  EXPECT_TRUE(svg.select_node("//text[@class='label number']"));
  EXPECT_EQ(std::string(svg.select_node("//text[@class='remnant-size']").node().text().get()), "200 \u00d7 500");

  // the legend: each origin part once, in table order, with its number and count
  std::vector<std::string> legend;
  for (const pugi::xpath_node& n : svg.select_nodes("//g[@class='legend']/g[@class='entry']/text"))
    legend.push_back(n.node().text().get());
  EXPECT_EQ(legend, (std::vector<std::string>{"1  Big  \u00d7 2", "2  A very long name for a small part  \u00d7 1",
                                              "3  Dot  \u00d7 1"}));
  EXPECT_TRUE(svg.select_node("//g[@class='scale']/path"));
  EXPECT_NE(std::string(svg.select_node("//text[@class='plate-size']").node().text().get()).find("1000 \u00d7 500"),
            std::string::npos);

  // hover text: the first child of every placed part
  std::vector<std::string> titles;
  for (const pugi::xpath_node& n : svg.select_nodes("//g[@class='parts']/g"))
    titles.push_back(n.node().first_child().name() == std::string("title") ? n.node().first_child().text().get() : "");
  ASSERT_EQ(titles.size(), 4U);
  EXPECT_EQ(titles[0].rfind("Big (part 1)\n", 0), 0U) << titles[0];
  EXPECT_NE(titles[1].find("at 300, 10\nrotation 0\u00b0\nnot mirrored"), std::string::npos) << titles[1];
  EXPECT_NE(titles[3].find("Dot (part 3)"), std::string::npos) << titles[3];
  EXPECT_NE(titles[3].find("rotation 90\u00b0\nmirrored"), std::string::npos) << titles[3];

  const TPicture picture = Render(WriteTemp("labels", text));
  EXPECT_GE(picture.Colours, 4);

  // cut on three plates, the legend's counts say they are per plate
  sheet->SetPlateAmount(3);
  pugi::xml_document three;
  ASSERT_TRUE(three.load_string(app::SheetSvg(doc, *sheet, 0).c_str()));
  EXPECT_STREQ(three.select_node("//g[@class='legend']/g[@class='entry']/text").node().text().get(),
               "1  Big  \u00d7 2 per plate");
}

TEST(RenderSheet, LabelsStayLevelOnWidePartsAndInsideTheirBox) {
  // a label is turned a quarter only in a box taller than wide; its letters
  // (taken as 0.6 of the size wide, from a quarter of the size below the base
  // line to 0.8 above it) stay inside the box
  const struct {
    double W, H;
    const char* Text;
    bool Turned;
  } cases[] = {{400, 40, "4", false},         // a strip: its number, level
               {60, 40, "2", false},          // an L-bracket's bounds
               {400, 40, "Strip", false},     {200, 100, "Big", false},
               {40, 400, "4", false},         // one figure reads level even in a tall part
               {40, 400, "Slotted strip", true}, {30, 300, "Post 30x300", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.Text) + " in " + std::to_string(c.W) + " x " + std::to_string(c.H));
    app::TSvgDrawing svg(host::TRect2D{{0, 0}, {1000, 1000}, false}, 1, "t");
    const host::TRect2D box{{100, 200}, {100 + c.W, 200 + c.H}, false};
    const pugi::xml_node t = app::AddFittedText(svg, svg.Content(), box, c.Text, 5, 100, "label");
    ASSERT_TRUE(t);
    double m[6] = {};
    ASSERT_EQ(std::sscanf(t.attribute("transform").value(), "matrix(%lf %lf %lf %lf %lf %lf)", &m[0], &m[1], &m[2],
                          &m[3], &m[4], &m[5]),
              6);
    EXPECT_EQ(m[0] == 0, c.Turned);
    const double size = t.attribute("font-size").as_double(), half = 0.3 * size * static_cast<double>(std::strlen(c.Text));
    // along the text from the anchor, across it from the base line (turned: the letters' tops point to -x)
    const host::TRect2D ink = c.Turned ? host::TRect2D{{m[4] - 0.8 * size, m[5] - half}, {m[4] + 0.25 * size, m[5] + half}, false}
                                       : host::TRect2D{{m[4] - half, m[5] - 0.25 * size}, {m[4] + half, m[5] + 0.8 * size}, false};
    EXPECT_GE(ink.Min.X, box.Min.X);
    EXPECT_LE(ink.Max.X, box.Max.X);
    EXPECT_GE(ink.Min.Y, box.Min.Y);
    EXPECT_LE(ink.Max.Y, box.Max.Y);
  }
}

TEST(RenderCommand, EveryTextLiesInsideItsDrawingAndCaptionsKeepTheirBlanks) {
  // every drawing of the example session and job: each text's box (a glyph
  // taken as 0.6 of the font size wide, the letters from 0.8 of it above the
  // base line to 0.25 below) inside the view box
  const std::string examples = std::string(NESTIO_SOURCE_DIR) + "/examples";
  const std::string dir = tests::MakeTempDir("render-texts") + "/out";
  for (const char* name : {"session.nsd", "job.qxjob"}) {
    const auto r = tests::RunCli("render --parts " + tests::Quote(examples + "/" + name) + " -o " + tests::Quote(dir),
                                 "NESTIO_TEMPLATE_DIR=" + tests::Quote(examples + "/templates"));
    ASSERT_EQ(r.ExitCode, 0) << r.Err;
  }
  int drawings = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    SCOPED_TRACE(entry.path().filename().string());
    pugi::xml_document svg;
    ASSERT_TRUE(svg.load_file(entry.path().c_str()));
    ++drawings;
    std::istringstream viewBox(svg.child("svg").attribute("viewBox").value());
    double v[4] = {};
    viewBox >> v[0] >> v[1] >> v[2] >> v[3];
    for (const pugi::xpath_node& n : svg.select_nodes("//text")) {
      const pugi::xml_node t = n.node();
      std::string transform = t.attribute("transform").value();
      for (char& c : transform)
        if (c == '(' || c == ')') c = ' ';
      std::istringstream in(transform.substr(transform.find(' ')));
      double m[6] = {};
      for (double& x : m) in >> x;
      const double size = t.attribute("font-size").as_double();
      const double length = 0.6 * static_cast<double>(app::Utf8Length(t.text().get())) * size;
      const double u0 = std::string(t.attribute("text-anchor").value()) == "middle" ? -length / 2 : 0.0;
      for (const double u : {u0, u0 + length})
        for (const double w : {-0.8 * size, 0.25 * size}) {
          // the text's own (x right, y down) through its matrix, then the content's flip
          const double x = m[0] * u + m[2] * w + m[4], y = -(m[1] * u + m[3] * w + m[5]);
          EXPECT_TRUE(x >= v[0] && x <= v[0] + v[2] && y >= v[1] && y <= v[1] + v[3])
              << "\"" << t.text().get() << "\" reaches " << x << ", " << y;
        }
      if (std::string(t.text().get()).find("   ") != std::string::npos) {
        EXPECT_STREQ(t.attribute("xml:space").value(), "preserve") << t.text().get();
      }
    }
  }
  EXPECT_GT(drawings, 20);
}

TEST(RenderSheet, DegenerateInputStillGivesAValidDrawing) {
  // a layout without plate or parts, and a part whose name holds bytes XML
  // cannot carry: the drawings stay well-formed and render
  host::TCADNestDocument doc;
  auto* result = doc.NestResults().NewPlate(nullptr);
  auto part = std::make_unique<host::TGksNestOriginPart>();
  part->SetName(std::string("bad\x01name \xff\xfe <&>"));
  part->GetShapes().Add(std::make_unique<host::TGksCircle>(TPoint2D{0, 0}, 3.0));
  const std::string drawings[] = {app::SheetSvg(doc, *result, 0), app::PartSvg(doc, *part, 0)};
  for (const std::string& text : drawings) {
    pugi::xml_document svg;
    ASSERT_TRUE(svg.load_string(text.c_str())) << text;
    std::istringstream viewBox(svg.child("svg").attribute("viewBox").value());
    double v[4] = {};
    viewBox >> v[0] >> v[1] >> v[2] >> v[3];
    EXPECT_GT(v[2], 0);
    EXPECT_GT(v[3], 0);
    EXPECT_GT(Render(WriteTemp("degenerate", text)).Inked, 0);
  }
  EXPECT_NE(drawings[1].find("bad\xEF\xBF\xBDname \xEF\xBF\xBD\xEF\xBF\xBD &lt;&amp;&gt;"), std::string::npos)
      << drawings[1];
}

TEST(RenderCommand, DrawsTheExampleSessionAndRefusesWhatDoesNotOpen) {
  const std::string session = std::string(NESTIO_SOURCE_DIR) + "/examples/session.nsd";
  if (!std::filesystem::exists(session)) GTEST_SKIP() << session << " is not there yet";
  const std::string dir = tests::MakeTempDir("render-cli") + "/out";
  const auto r = tests::RunCli("render " + tests::Quote(session) + " -o " + tests::Quote(dir) + " --parts");
  ASSERT_EQ(r.ExitCode, 0) << r.Err;

  // one line per file written, every one inside the output folder, parts and sheets
  std::istringstream lines(r.Out);
  std::map<std::string, int> kinds;
  std::string file;
  while (std::getline(lines, file)) {
    const std::filesystem::path p(file);
    EXPECT_EQ(p.parent_path(), std::filesystem::path(dir)) << file;
    ASSERT_TRUE(std::filesystem::exists(p)) << file;
    pugi::xml_document svg;
    EXPECT_TRUE(svg.load_file(file.c_str())) << file;
    const std::string name = p.filename().string();
    ++kinds[name.find("-part-") != std::string::npos ? "part" : "sheet"];
    if (kinds["part"] + kinds["sheet"] == 1) {
      EXPECT_GT(Render(file).Inked, 0) << file;
    }
  }
  EXPECT_GT(kinds["part"], 0) << r.Out;

  const auto missing = tests::RunCli("render /no/such/file.nsd -o " + tests::Quote(dir));
  EXPECT_EQ(missing.ExitCode, 1);
  EXPECT_NE(missing.Err.find("nestio: "), std::string::npos);
  EXPECT_EQ(tests::RunCli("render").ExitCode, 2);
}

}  // namespace
