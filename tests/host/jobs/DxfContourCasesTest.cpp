// Contours of part drawings as design offices send them, each compared with
// what the drawing means (closed contours, how many outer, the part's area)
// in every entity order: drawings an independent writer (ezdxf) made in the
// test, each also with its entities reversed and shuffled, some as binary
// DXF and with CR-only line ends. Then drawings that must finish and give
// clear words: huge curve parameters, arrays of one line, numbers beyond
// any size.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>
#include <unistd.h>

#include "host/core/App.h"
#include "host/core/Exceptions.h"
#include "host/jobs/DxfTemplate.h"
#include "host/shapes/ShapeTypes.h"
#include "tests/support/Ezdxf.h"
#include "tests/support/Files.h"

namespace host {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

struct TLoaded {
  TGksShapes Shapes;
  std::vector<TShownMessage> Shown;
};

TLoaded Load(const fs::path& AFile) {
  AppSys().ClearMessages();
  TLoaded out;
  jobs::LoadDxfTemplate(AFile, "case", out.Shapes);
  out.Shown = AppSys().Messages();
  return out;
}

// The closed contours marked outer or inner, and the part's area.
struct TMeaning {
  int Contours = 0, Outer = 0, Open = 0;
  double Area = 0.0;
};
TMeaning Meaning(TGksShapes& AShapes) {
  AShapes.FillInOut();
  TMeaning m;
  for (const auto& s : AShapes) {
    if (dynamic_cast<const TGksText*>(s.get())) continue;
    if (!s->IsClosed()) {
      ++m.Open;
      continue;
    }
    ++m.Contours;
    const bool outer = s->ContourRole != TContourRole::Inner;
    m.Outer += outer ? 1 : 0;
    m.Area += (outer ? 1 : -1) * std::fabs(s->Area());
  }
  return m;
}

TEST(DxfContourCases, EveryOrderGivesThePartTheDrawingShows) {
  const fs::path folder = fs::temp_directory_path() / ("nestio-dxf-join-" + std::to_string(::getpid()));
  fs::remove_all(folder);
  fs::create_directories(folder);
  int status = 0;
  const std::string printed = tests::RunEzdxfScript(NESTIO_SOURCE_DIR "/tests/host/jobs/make_dxf_join_cases.py",
                                                    tests::ShellQuote(folder.string()), status);
  ASSERT_EQ(status, 0) << "ezdxf did not write the drawings";
  const json cases = json::parse(printed);
  ASSERT_FALSE(cases.empty());
  for (const auto& [name, meant] : cases.items())
    for (const json& form : meant["forms"]) {
      SCOPED_TRACE(name + "." + form.get<std::string>());
      TLoaded loaded = Load(folder / (name + "." + form.get<std::string>() + ".dxf"));
      const TMeaning m = Meaning(loaded.Shapes);
      EXPECT_EQ(m.Contours, meant["contours"].get<int>());
      EXPECT_EQ(m.Outer, meant["outer"].get<int>());
      EXPECT_EQ(m.Open, meant["open"].get<int>());
      EXPECT_NEAR(m.Area, meant["area"].get<double>(), meant["tol"].get<double>());
      ASSERT_EQ(loaded.Shown.size(), meant["warnings"].size());
      for (std::size_t i = 0; i < loaded.Shown.size(); ++i) {
        EXPECT_EQ(loaded.Shown[i].Kind, TMsgKind::Warning);
        EXPECT_NE(loaded.Shown[i].Text.find(meant["warnings"][i].get<std::string>()), std::string::npos)
            << loaded.Shown[i].Text;
      }
    }
  fs::remove_all(folder);
}

// A drawing of the ENTITIES section AEntities (and the BLOCKS section ABlocks).
std::string Drawing(const std::string& AEntities, const std::string& ABlocks = "") {
  std::string text;
  if (!ABlocks.empty()) text += "0\nSECTION\n2\nBLOCKS\n" + ABlocks + "0\nENDSEC\n";
  return text + "0\nSECTION\n2\nENTITIES\n" + AEntities + "0\nENDSEC\n0\nEOF\n";
}

TEST(DxfContourCases, WhatWouldNotFinishOrMakesNoNumbersIsBoundedAndSaid) {
  const fs::path file = fs::temp_directory_path() / ("nestio-dxf-bound-" + std::to_string(::getpid()) + ".dxf");
  const std::string spline = "0\nSPLINE\n8\nCUT\n71\n1\n40\n0\n40\n0\n40\n1\n40\n1\n10\n0\n20\n0\n10\n10\n20\n0\n";
  const std::string line = "0\nBLOCK\n2\nL\n10\n0\n20\n0\n0\nLINE\n10\n0\n20\n0\n11\n10\n21\n0\n0\nENDBLK\n";
  struct TCase {
    const char* Name;
    std::string Text;
    int Shapes;           // shapes made, -1 when the drawing is refused
    const char* Said;     // in the refusal or the first warning
  } cases[] = {
      // parameters far beyond one turn: an elliptical arc of two radians
      {"ellipse start 1e16", Drawing("0\nELLIPSE\n10\n0\n20\n0\n11\n10\n21\n0\n40\n0.5\n41\n1e16\n42\n10000000000000002\n"),
       1, "no closed outline"},
      {"ellipse start -1e300", Drawing("0\nELLIPSE\n10\n0\n20\n0\n11\n10\n21\n0\n40\n0.5\n41\n-1e300\n42\n1e300\n"), 1,
       ""},
      // one line placed 999,000 times on itself: one line
      {"array of one line", Drawing("0\nINSERT\n2\nL\n70\n1000\n71\n999\n", line), 1, ""},
      {"spline weight inf", Drawing(spline + "41\ninf\n41\n1\n"), -1, "SPLINE: group 41 is not a finite number"},
      {"spline knot 1e400", Drawing("0\nSPLINE\n71\n1\n40\n0\n40\n0\n40\n1e400\n"), -1, "group 40 is not a finite number"},
      {"insert scale 1e200 twice",
       Drawing("0\nINSERT\n2\nB\n41\n1e200\n42\n1e200\n",
               "0\nBLOCK\n2\nB\n0\nINSERT\n2\nL\n41\n1e200\n42\n1e200\n0\nENDBLK\n" + line),
       0, "placed, its coordinates are no finite numbers"},
      {"insert scale 0", Drawing("0\nINSERT\n2\nL\n41\n0\n", line), 0, "a scale of 0 draws nothing"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    tests::WriteFile(file.string(), c.Text);
    try {
      const TLoaded loaded = Load(file);
      EXPECT_EQ(loaded.Shapes.GetCount(), c.Shapes);
      for (const auto& s : loaded.Shapes) {
        const TRect2D b = s->GetBounds();
        EXPECT_TRUE(std::isfinite(b.Min.X) && std::isfinite(b.Max.Y));
      }
      if (*c.Said) {
        ASSERT_FALSE(loaded.Shown.empty());
        EXPECT_NE(loaded.Shown[0].Text.find(c.Said), std::string::npos) << loaded.Shown[0].Text;
      }
    } catch (const EZrApp& e) {
      EXPECT_EQ(c.Shapes, -1) << e.what();
      EXPECT_NE(std::string(e.what()).find(c.Said), std::string::npos) << e.what();
    }
  }
  fs::remove(file);
}

TEST(DxfContourCases, TextsAreAlignedByTheirSecondPoint) {
  const fs::path file = fs::temp_directory_path() / ("nestio-dxf-text-" + std::to_string(::getpid()) + ".dxf");
  const struct {
    int Horizontal, Vertical;
    double X, Y, Rotation;  // where the base line starts, and its direction in degrees
  } cases[] = {
      {0, 0, 1, 2, 0},             // left on the base line: the first point
      {1, 0, 50 - 3.6, 10, 0},     // centred: half of four characters of 0.6 x 3 to the left
      {2, 3, 50 - 7.2, 10 - 3, 0}, // right and top
      {4, 0, 50 - 3.6, 8.5, 0},    // middle
      {3, 0, 1, 2, 45},            // aligned between the points: turned towards the second
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.Horizontal) + "/" + std::to_string(c.Vertical));
    const std::string second = c.Horizontal == 3 ? "11\n11\n21\n12\n" : "11\n50\n21\n10\n";
    tests::WriteFile(file.string(), Drawing("0\nTEXT\n10\n1\n20\n2\n40\n3\n1\nM8x1\n72\n" + std::to_string(c.Horizontal) +
                                            "\n73\n" + std::to_string(c.Vertical) + "\n" + second));
    const TLoaded loaded = Load(file);
    ASSERT_EQ(loaded.Shapes.GetCount(), 1);
    const auto* text = dynamic_cast<const TGksText*>(loaded.Shapes.GetShape(0));
    ASSERT_NE(text, nullptr);
    EXPECT_NEAR(text->InsertPoint.X, c.X, 1e-9);
    EXPECT_NEAR(text->InsertPoint.Y, c.Y, 1e-9);
    EXPECT_NEAR(text->Rotation, c.Rotation * Pi / 180, 1e-9);
  }
  fs::remove(file);
}

}  // namespace
}  // namespace host
