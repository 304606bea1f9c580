// DXF drawings of sheets and parts, read back by an independent reader
// (ezdxf): every file opens, its audit finds nothing, and the entities it
// reads (kind, layer, coordinates) are those of the document, placed,
// rotated and mirrored as the layout says.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/drawing/DxfWriter.h"
#include "app/drawing/SheetDxf.h"
#include "host/model/Document.h"
#include "host/model/NestedPart.h"
#include "host/shapes/ShapeTypes.h"
#include "tests/app/CliRunner.h"
#include "tests/app/SheetLayout.h"
#include "tests/support/Ezdxf.h"

namespace {

using host::Pi;
using host::TPoint2D;
using nlohmann::json;
namespace drawing = app::drawing;

// The drawing tests' layout (tests/app/SheetLayout.h) with two more shapes
// in the holed part: an open quarter arc about (30, 10) from 0 to 90 degrees
// and a text at (5, 15) with a character beyond ASCII and a line break.
void AddArcAndText(host::TGksShapes& AShapes) {
  auto arc = std::make_unique<host::TGksArc>();
  arc->Center = {30, 10};
  arc->Radius = 5;
  arc->StartAngle = 0;
  arc->EndAngle = Pi / 2;
  AShapes.Add(std::move(arc));
  auto text = std::make_unique<host::TGksText>();
  text->InsertPoint = {5, 15};
  text->Height = 2;
  text->Text = "\xC3\x9C-1\nx";  // "Ü-1", a line break, "x"
  AShapes.Add(std::move(text));
}

// The sheet and its first part written once, read back by ezdxf in one run.
class DxfExport : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    const tests::TLayout sheet(AddArcAndText);
    const std::string dir = tests::MakeTempDir("dxf-export");
    Sheet = new drawing::TDxfDrawing(drawing::SheetDxf(sheet.Doc, *sheet.Result));
    Part = new drawing::TDxfDrawing(drawing::PartDxf(sheet.Doc, *sheet.Doc.NestParts().GetPart(0)));
    tests::WriteFile(dir + "/sheet.dxf", Sheet->Text);
    tests::WriteFile(dir + "/part.dxf", Part->Text);
    Read = new json(tests::EzdxfRead({dir + "/sheet.dxf", dir + "/part.dxf"}));
  }
  static void TearDownTestSuite() {
    delete Sheet;
    delete Part;
    delete Read;
  }
  void SetUp() override { ASSERT_TRUE(Read->is_array() && Read->size() == 2) << "ezdxf did not run: " << *Read; }

  static const json& SheetRead() { return (*Read)[0]; }
  static const json& PartRead() { return (*Read)[1]; }

  // The entities of AFile of kind AType on ALayer.
  static std::vector<json> Entities(const json& AFile, const std::string& AType, const std::string& ALayer) {
    std::vector<json> out;
    for (const json& e : AFile["entities"])
      if (e["type"] == AType && e["layer"] == ALayer) out.push_back(e);
    return out;
  }

  static drawing::TDxfDrawing* Sheet;
  static drawing::TDxfDrawing* Part;
  static json* Read;
};
drawing::TDxfDrawing* DxfExport::Sheet = nullptr;
drawing::TDxfDrawing* DxfExport::Part = nullptr;
json* DxfExport::Read = nullptr;

// How many entities of each "LAYER TYPE" a file holds.
std::map<std::string, int> LayerCounts(const json& AFile) {
  std::map<std::string, int> out;
  for (const json& e : AFile["entities"]) ++out[e["layer"].get<std::string>() + " " + e["type"].get<std::string>()];
  return out;
}

bool Near(const json& APoint, double AX, double AY) {
  return std::fabs(APoint[0].get<double>() - AX) < 1e-6 && std::fabs(APoint[1].get<double>() - AY) < 1e-6;
}

// True when some entity of AList has a "center" near (AX, AY).
bool HasCentre(const std::vector<json>& AList, double AX, double AY) {
  for (const json& e : AList)
    if (Near(e["center"], AX, AY)) return true;
  return false;
}

// The path of an LWPOLYLINE as ezdxf reads it.
std::vector<host::TBulgeVertex> PathOf(const json& APolyline) {
  std::vector<host::TBulgeVertex> path;
  for (const json& p : APolyline["points"]) path.push_back({{p[0].get<double>(), p[1].get<double>()}, p[2].get<double>()});
  return path;
}

// What a cutting program takes without editing, checked in a file as ezdxf
// reads it: no segment without length, outer contours counter-clockwise and
// holes clockwise, and every hole before the outline that holds it.
void ExpectReadyToCut(const json& AFile) {
  SCOPED_TRACE(AFile["file"].dump());
  const json& entities = AFile["entities"];
  for (std::size_t i = 0; i < entities.size(); ++i) {
    const json& e = entities[i];
    if (e["type"] == "LINE") {
      EXPECT_FALSE(Near(e["start"], e["end"][0], e["end"][1])) << e;
    }
    if (e["type"] != "LWPOLYLINE") continue;
    const std::vector<host::TBulgeVertex> path = PathOf(e);
    for (std::size_t k = 0; k + 1 < path.size(); ++k) EXPECT_NE(path[k].P, path[k + 1].P) << e;
    if (!e["closed"]) continue;
    EXPECT_NE(path.front().P, path.back().P) << e;
    if (e["layer"] == "OUTER") {
      EXPECT_GT(host::PathArea(path), 0.0) << e;
    } else if (e["layer"] == "INNER") {
      EXPECT_LT(host::PathArea(path), 0.0) << e;
    }
  }
  // each hole comes before every outline that holds it
  for (std::size_t i = 0; i < entities.size(); ++i) {
    const json& hole = entities[i];
    if (hole["layer"] != "INNER") continue;
    const json& at = hole["type"] == "CIRCLE" ? hole["center"] : hole["points"][0];
    const TPoint2D p{at[0].get<double>(), at[1].get<double>()};
    for (std::size_t j = 0; j < i; ++j)
      if (entities[j]["layer"] == "OUTER" && entities[j]["type"] == "LWPOLYLINE" && entities[j]["closed"]) {
        EXPECT_FALSE(host::PathContains(PathOf(entities[j]), p)) << "hole " << i << " after its outline " << j;
      }
  }
}

TEST_F(DxfExport, OpensCleanInMillimetresAsRelease2000) {
  for (const json& f : *Read) {
    SCOPED_TRACE(f["file"].dump());
    ASSERT_FALSE(f.contains("error")) << f["error"];
    EXPECT_EQ(f["acadver"], "AC1015");
    EXPECT_EQ(f["insunits"], 4);
    EXPECT_EQ(f["measurement"], 1);
    EXPECT_TRUE(f["errors"].empty()) << f["errors"];
    EXPECT_TRUE(f["fixes"].empty()) << f["fixes"];
    const std::vector<std::string> layers = f["layers"].get<std::vector<std::string>>();
    for (const char* layer : {"OUTER", "INNER", "OPEN", "TEXT", "SHARED", "PLATE", "REMNANT", "CUTUP"})
      EXPECT_NE(std::find(layers.begin(), layers.end(), layer), layers.end()) << layer;
  }
  EXPECT_EQ(SheetRead()["entities"].size(), static_cast<std::size_t>(Sheet->Entities));
  EXPECT_EQ(PartRead()["entities"].size(), static_cast<std::size_t>(Part->Entities));
  EXPECT_EQ(Sheet->Skipped, 0);
  ExpectReadyToCut(SheetRead());
  ExpectReadyToCut(PartRead());
}

TEST_F(DxfExport, EveryShapeOnTheLayerOfItsRole) {
  EXPECT_EQ(LayerCounts(SheetRead()), (std::map<std::string, int>{
                                          {"PLATE LWPOLYLINE", 1},
                                          {"REMNANT LWPOLYLINE", 1},
                                          {"CUTUP LINE", 1},
                                          {"OUTER LWPOLYLINE", 5},  // three holed parts, two tabs
                                          {"INNER CIRCLE", 3},
                                          {"OPEN ARC", 3},
                                          {"TEXT TEXT", 3},
                                          {"SHARED LINE", 1},
                                      }));
}

TEST_F(DxfExport, PlacedPartsTurnedAndMirrored) {
  // the hole at (10, 10) of the part: moved, turned about the insert point, mirrored in x
  const std::vector<json> holes = Entities(SheetRead(), "CIRCLE", "INNER");
  EXPECT_TRUE(HasCentre(holes, 20, 20));
  EXPECT_TRUE(HasCentre(holes, 90, 20));
  EXPECT_TRUE(HasCentre(holes, 50, 70));
  // the quarter arc from 0 to 90 degrees about (30, 10): a mirror reverses it
  // into 90 .. 180 degrees
  struct TArcCase {
    double X, Y, Start, End;
  };
  for (const TArcCase& c : {TArcCase{40, 20, 0, 90}, TArcCase{90, 40, 90, 180}, TArcCase{30, 70, 90, 180}}) {
    bool found = false;
    for (const json& a : Entities(SheetRead(), "ARC", "OPEN"))
      if (Near(a["center"], c.X, c.Y)) {
        found = true;
        EXPECT_NEAR(a["radius"].get<double>(), 5, 1e-9);
        EXPECT_NEAR(a["start_angle"].get<double>(), c.Start, 1e-6);
        EXPECT_NEAR(a["end_angle"].get<double>(), c.End, 1e-6);
      }
    EXPECT_TRUE(found) << "no arc about (" << c.X << ", " << c.Y << ")";
  }
  // the outline's corners and the text follow the part
  bool turned = false;
  for (const json& p : Entities(SheetRead(), "LWPOLYLINE", "OUTER"))
    if (Near(p["points"][2], 80, 50)) turned = p["closed"] && Near(p["points"][0], 100, 10);
  EXPECT_TRUE(turned) << "the outline turned by 90 degrees about (100, 10)";
  bool text = false;
  for (const json& t : Entities(SheetRead(), "TEXT", "TEXT"))
    if (Near(t["insert"], 15, 25)) text = t["text"] == "\xC3\x9C-1 x" && std::fabs(t["height"].get<double>() - 2) < 1e-9;
  EXPECT_TRUE(text) << "the text at (15, 25), its line break a blank";
}

TEST_F(DxfExport, ArcSegmentsKeepTheirBulgesAndSharedEdgesComeOnce) {
  bool tab = false;
  for (const json& p : Entities(SheetRead(), "LWPOLYLINE", "OUTER"))
    if (Near(p["points"][0], 120, 70)) tab = std::fabs(p["points"][1][2].get<double>() - 1.0) < 1e-9;
  EXPECT_TRUE(tab) << "the upper tab's half-round end as a bulge of 1";
  const std::vector<json> shared = Entities(SheetRead(), "LINE", "SHARED");
  ASSERT_EQ(shared.size(), 1u);
  const bool forward = Near(shared[0]["start"], 120, 70) && Near(shared[0]["end"], 140, 70);
  const bool backward = Near(shared[0]["start"], 140, 70) && Near(shared[0]["end"], 120, 70);
  EXPECT_TRUE(forward || backward) << shared[0];
  const std::vector<json> plate = Entities(SheetRead(), "LWPOLYLINE", "PLATE");
  ASSERT_EQ(plate.size(), 1u);
  EXPECT_TRUE(plate[0]["closed"]);
  EXPECT_TRUE(Near(plate[0]["points"][2], 200, 100));
}

TEST_F(DxfExport, APartInItsOwnCoordinates) {
  EXPECT_EQ(LayerCounts(PartRead()), (std::map<std::string, int>{
                        {"OUTER LWPOLYLINE", 1}, {"INNER CIRCLE", 1}, {"OPEN ARC", 1}, {"TEXT TEXT", 1}}));
  EXPECT_TRUE(HasCentre(Entities(PartRead(), "CIRCLE", "INNER"), 10, 10));
}

TEST(DxfWriter, ValuesAsTheReleaseWritesThem) {
  struct TCase {
    std::string In, Out;
  };
  for (const TCase& c : {TCase{"plain", "plain"}, TCase{"a\nb\r\x7f", "a b  "}, TCase{"\xC3\x9C", "\\U+00DC"},
                         TCase{"\xE2\x82\xAC 5", "\\U+20AC 5"}, TCase{"\xF0\x9F\x98\x80", "?"},
                         TCase{"\xC3", "?"}, TCase{"\xFF\xFE", "??"}})
    EXPECT_EQ(drawing::DxfText(c.In), c.Out) << c.In;
  EXPECT_EQ(drawing::DxfNumber(-0.0), "0");
  EXPECT_EQ(drawing::DxfNumber(0.1), "0.1");
  EXPECT_EQ(std::stod(drawing::DxfNumber(1.0 / 3.0)), 1.0 / 3.0);
  EXPECT_EQ(std::stod(drawing::DxfNumber(-1e-300)), -1e-300);

  drawing::TDxfWriter writer({{"CUT", 1}});
  writer.Line("CUT", {0, 0}, {std::nan(""), 1});
  writer.Circle("CUT", {0, 0}, INFINITY);
  writer.Line("CUT", {0, 0}, {1, 1});
  EXPECT_EQ(writer.Count(), 1);
  EXPECT_EQ(writer.Skipped(), 2);
  EXPECT_EQ(writer.ToString().find("nan"), std::string::npos);

  // segments of no length are not written: a vertex repeated, a closed
  // polyline's first vertex repeated last, a line or polyline that is a point
  struct TPolyCase {
    std::vector<host::TBulgeVertex> Path;
    bool Closed;
    const char* Written;  // the vertex count group, or "" for nothing written
  };
  const TPolyCase polys[] = {
      {{{{0, 0}, 0}, {{0, 0}, 0.5}, {{1, 0}, 0}, {{1, 1}, 0}, {{0, 0}, 0}}, true, "AcDbPolyline\n 90\n3\n"},
      {{{{0, 0}, 0}, {{1, 0}, 0}, {{1, 0}, 0}}, false, "AcDbPolyline\n 90\n2\n"},
      {{{{2, 2}, 0}, {{2, 2}, 0}}, true, ""},
  };
  for (const TPolyCase& c : polys) {
    drawing::TDxfWriter w({{"CUT", 1}});
    w.Polyline("CUT", c.Path, c.Closed);
    w.Line("CUT", {3, 3}, {3, 3});
    EXPECT_EQ(w.Count(), *c.Written ? 1 : 0) << c.Written;
    if (*c.Written) {
      EXPECT_NE(w.ToString().find(c.Written), std::string::npos) << w.ToString();
    }
  }
}

TEST(ExportCommand, WritesOneDrawingPerSheetAndPartNamedAsRenderNamesThem) {
  const std::string dir = tests::MakeTempDir("export-cli");
  const tests::TCliResult r =
      tests::RunCli("export --parts " + tests::Quote(NESTIO_SOURCE_DIR "/examples/session.nsd") + " -o " + tests::Quote(dir));
  ASSERT_EQ(r.ExitCode, 0) << r.Err;
  EXPECT_NE(r.Out.find(dir + "/session-sheet-1.dxf\n"), std::string::npos) << r.Out;
  EXPECT_NE(r.Out.find(dir + "/session-part-1-Flange_DN50.dxf\n"), std::string::npos) << r.Out;
  std::vector<std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) files.push_back(entry.path().string());
  EXPECT_EQ(files.size(), 3u + 14u);
  const json read = tests::EzdxfRead(files);
  ASSERT_TRUE(read.is_array()) << "ezdxf did not run";
  for (const json& f : read) {
    EXPECT_FALSE(f.contains("error")) << f;
    EXPECT_TRUE(f["errors"].empty() && f["fixes"].empty()) << f["file"] << f["errors"] << f["fixes"];
    EXPECT_FALSE(f["entities"].empty()) << f["file"];
    ExpectReadyToCut(f);
  }

  const tests::TCliResult svg = tests::RunCli("export --format svg " + tests::Quote(NESTIO_SOURCE_DIR "/examples/session.nsd"));
  EXPECT_EQ(svg.ExitCode, 2) << svg.Err;
}

// A second reader, where it is installed: Debian's librecad (not installed by
// the deps script: a whole CAD program) prints the drawings to PDF headless.
TEST(ExportCommand, LibreCadPrintsTheDrawingsWhereItIsInstalled) {
  if (std::system("command -v librecad >/dev/null 2>&1") != 0) GTEST_SKIP() << "librecad is not installed";
  const tests::TLayout sheet(AddArcAndText);
  const std::string dir = tests::MakeTempDir("dxf-librecad");
  tests::WriteFile(dir + "/sheet.dxf", drawing::SheetDxf(sheet.Doc, *sheet.Result).Text);
  tests::WriteFile(dir + "/empty.dxf", "  0\nSECTION\n  2\nENTITIES\n  0\nENDSEC\n  0\nEOF\n");
  for (const char* name : {"sheet", "empty"}) {
    // a runtime folder of its own: without one the toolkit makes one in the
    // temporary folder and leaves it there
    const std::string cmd = "cd " + tests::Quote(dir) + " && mkdir -m 700 -p runtime && XDG_RUNTIME_DIR=\"$PWD/runtime\" " +
                            "QT_QPA_PLATFORM=offscreen timeout 60 librecad dxf2pdf -a -o " +
                            name + ".pdf " + name + ".dxf >/dev/null 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
  }
  // the drawing's strokes make the page: far more than a page with nothing on it
  const std::size_t drawn = tests::ReadFile(dir + "/sheet.pdf").size(), empty = tests::ReadFile(dir + "/empty.pdf").size();
  EXPECT_GT(empty, 0u);
  EXPECT_GT(drawn, empty + 1000) << "librecad printed an empty page";
}

}  // namespace
