// The host's template service: parametric templates, and template files
// found only inside the template folder and opened through the registry.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <mutex>

#include <unistd.h>
#include <string>

#include <pugixml.hpp>

#include "host/core/App.h"
#include "host/core/Exceptions.h"
#include "host/core/IO.h"
#include "host/core/Limits.h"
#include "host/jobs/JobTemplateCache.h"
#include "host/jobs/JobTemplateFiles.h"
#include "host/jobs/JobTemplateLoader.h"
#include "host/jobs/JobTemplateShapes.h"
#include "host/model/Document.h"
#include "host/shapes/ShapeTypes.h"
#include "tests/support/Files.h"
#include "tests/support/Throws.h"

namespace host {
namespace {

namespace fs = std::filesystem;

double TotalArea(const TGksShapes& AShapes) {
  double area = 0;
  for (const auto& shape : AShapes) area += std::fabs(shape->Area());
  return area;
}

TEST(JobTemplateTest, ParametricTemplates) {
  const double pi = std::acos(-1.0);
  struct Case {
    const char* Entry;
    int Shapes;
    double Width, Height, Area;  // of the bounds; the contours' areas summed
  };
  const Case cases[] = {
      {R"({"Template": "Rect", "Width": 100, "Height": 50})", 1, 100, 50, 5000},
      {R"({"Template": "RECT", "Width": "100", "Height": 50})", 1, 100, 50, 5000},
      {R"({"Template": "Rect", "Width": 100, "Height": 50, "Radius": 10})", 1, 100, 50, 5000 - (4 - pi) * 100},
      {R"({"Template": "Circle", "Diameter": 40})", 1, 40, 40, pi * 400},
      {R"({"Template": "Ring", "Diameter": 100, "InnerDiameter": 60})", 2, 100, 100, pi * (2500 + 900)},
      {R"({"Template": "Slot", "Length": 80, "Width": 20})", 1, 80, 20, 60 * 20 + pi * 100},
      {R"({"Template": "Flange", "Diameter": 200, "InnerDiameter": 50, "HoleDiameter": 12,
           "PitchDiameter": 150, "HoleCount": 6})", 8, 200, 200, pi * (10000 + 625 + 6 * 36)},
      {R"({"Template": "Flange", "Diameter": 200})", 1, 200, 200, pi * 10000},
      {R"({"Template": "LBracket", "Width": 60, "Height": 40, "Leg": 10})", 1, 60, 40, 900},
      // named, but the sizes make no part
      {R"({"Template": "Rect", "Width": 0, "Height": 50})", 0, 0, 0, 0},
      {R"({"Template": "Rect", "Width": "wide", "Height": 50})", 0, 0, 0, 0},
      {R"({"Template": "Rect", "Width": 100, "Height": 50, "Radius": 26})", 0, 0, 0, 0},
      {R"({"Template": "Rect", "Width": 1e9, "Height": 50})", 0, 0, 0, 0},
      {R"({"Template": "Circle"})", 0, 0, 0, 0},
      {R"({"Template": "Ring", "Diameter": 60, "InnerDiameter": 60})", 0, 0, 0, 0},
      {R"({"Template": "Slot", "Length": 20, "Width": 20})", 0, 0, 0, 0},
      {R"({"Template": "Flange", "Diameter": 200, "HoleDiameter": 12, "PitchDiameter": 195, "HoleCount": 6})",
       0, 0, 0, 0},
      {R"({"Template": "Flange", "Diameter": 200, "HoleDiameter": 1, "PitchDiameter": 150, "HoleCount": 2000000000})",
       0, 0, 0, 0},
      {R"({"Template": "LBracket", "Width": 60, "Height": 40, "Leg": 40})", 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Entry);
    const ISuperObjectPtr entry = Json(c.Entry);
    ASSERT_NE(entry, nullptr);
    TGksShapes shapes;
    EXPECT_TRUE(MakeParametricTemplate(entry->S("Template"), *entry, shapes));
    ASSERT_EQ(shapes.GetCount(), c.Shapes);
    if (c.Shapes == 0) continue;
    const TRect2D bounds = shapes.GetBounds();
    EXPECT_NEAR(bounds.Min.X, 0, 1e-9);
    EXPECT_NEAR(bounds.Min.Y, 0, 1e-9);
    EXPECT_NEAR(bounds.Width(), c.Width, 1e-9);
    EXPECT_NEAR(bounds.Height(), c.Height, 1e-9);
    EXPECT_NEAR(TotalArea(shapes), c.Area, 1e-6);
    for (const auto& shape : shapes) EXPECT_TRUE(shape->IsClosed());
  }
  TGksShapes none;
  EXPECT_FALSE(MakeParametricTemplate("part.qpt", *Json("{}"), none));
  EXPECT_EQ(ParametricTemplateNames().size(), 6u);
}

// A part document for tests: shapes as XML, in a nest part when the root is
// <Part>, else in the drawing; <Broken/> raises.
class TShapeFileReader : public TCADReader {
 public:
  static constexpr const char* ClassName = "TShapeFileReader";
  static inline int Loads = 0;
  using TCADReader::TCADReader;
  void LoadFromStream(TStream& AStream, const std::string&) override {
    ++Loads;
    const std::vector<std::uint8_t> bytes = AStream.ReadAll();
    pugi::xml_document xml;
    xml.load_buffer(bytes.data(), bytes.size());
    const pugi::xml_node root = xml.document_element();
    auto& doc = *CheckedCast<TCADNestDocument>(Document());
    if (std::string(root.name()) == "Broken") throw EReadError("bad shape file");
    if (std::string(root.name()) == "Part") {
      auto part = std::make_unique<TGksNestOriginPart>();
      part->GetShapes().LoadFromXml(root);
      doc.NestParts().Add(std::move(part));
    } else {
      doc.MainPortion().GetShapes().LoadFromXml(root);
    }
  }
};

// A document that asks for itself as its template.
class TLoopReader : public TCADReader {
 public:
  static constexpr const char* ClassName = "TLoopReader";
  static inline int Loads = 0;
  using TCADReader::TCADReader;
  void LoadFromStream(TStream&, const std::string&) override {
    ++Loads;
    auto& doc = *CheckedCast<TCADNestDocument>(Document());
    AppSys().Supports<IJobTemplateLoader>()->LoadTemplate(*Json(R"({"Template": "self.loop"})"),
                                                          doc.MainPortion().GetShapes());
    doc.MainPortion().GetShapes().Add(std::make_unique<TGksCircle>(TPoint2D(0, 0), 1));
  }
};

// A template file that asks for the template its text names (none: a
// circle of its own), after which it holds a circle.
class TChainReader : public TCADReader {
 public:
  static constexpr const char* ClassName = "TChainReader";
  using TCADReader::TCADReader;
  void LoadFromStream(TStream& AStream, const std::string&) override {
    const std::vector<std::uint8_t> text = AStream.ReadAll();
    auto& doc = *CheckedCast<TCADNestDocument>(Document());
    if (!text.empty())
      AppSys().Supports<IJobTemplateLoader>()->LoadTemplate(
          *Json("{\"Template\": \"" + std::string(text.begin(), text.end()) + "\"}"), doc.MainPortion().GetShapes());
    doc.MainPortion().GetShapes().Add(std::make_unique<TGksCircle>(TPoint2D(0, 0), 1));
  }
};

class JobTemplateFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    static std::once_flag registered;
    std::call_once(registered, [] {
      CADReaders().RegisterReader(".tpart", "", "Test part", ReaderClass<TShapeFileReader>(), 0);
      CADReaders().RegisterReader(".loop", "", "Test loop", ReaderClass<TLoopReader>(), 0);
      CADReaders().RegisterReader(".chain", "", "Test chain", ReaderClass<TChainReader>(), 0);
    });
    FRoot = fs::temp_directory_path() / ("nestio-templates-" + std::to_string(::getpid()));
    fs::remove_all(FRoot);
    FFolder = FRoot / "templates";
    fs::create_directories(FFolder / "sub");
    tests::WriteFile(FFolder / "part.tpart", "<Part><Circle Radius=\"5\"><Center X=\"5\" Y=\"5\"/></Circle></Part>");
    tests::WriteFile(FFolder / "drawing.tpart",
          "<Drawing><Line><P1 X=\"0\" Y=\"0\"/><P2 X=\"9\" Y=\"0\"/></Line>"
          "<Insert><BlockName>B</BlockName></Insert></Drawing>");
    tests::WriteFile(FFolder / "sub" / "inner.tpart", "<Part><Circle Radius=\"2\"/></Part>");
    tests::WriteFile(FFolder / "broken.tpart", "<Broken/>");
    tests::WriteFile(FFolder / "notes.txt", "no reader for this");
    tests::WriteFile(FFolder / "self.loop", "");
    tests::WriteFile(FRoot / "outside.tpart", "<Part><Circle Radius=\"7\"/></Part>");
    fs::create_symlink("part.tpart", FFolder / "link_in.tpart");
    fs::create_symlink("../outside.tpart", FFolder / "link_out.tpart");
    fs::create_directory_symlink("..", FFolder / "up");
    FSavedDir = AppSys().GetSetting(settings::TemplateDir);
    AppSys().SetSetting(settings::TemplateDir, FFolder.string());
    OfferJobTemplateLoader();
  }
  void TearDown() override {
    AppSys().SetSetting(settings::TemplateDir, FSavedDir);
    fs::remove_all(FRoot);
  }

  // The shapes the host's service makes for template AName.
  static TGksShapes Load(const std::string& AName) {
    TGksShapes shapes;
    const std::string entry = "{\"Template\": " + Quoted(AName) + "}";
    TJobTemplateLoader().LoadTemplate(*Json(entry), shapes);
    return shapes;
  }
  static std::string Quoted(const std::string& AText) {
    std::string q = "\"";
    for (const char c : AText) {
      if (c == '\0') {
        q += "\\u0000";
        continue;
      }
      if (c == '"' || c == '\\') q += '\\';
      q += c;
    }
    return q + "\"";
  }

  fs::path FRoot, FFolder;
  std::string FSavedDir;
};

TEST_F(JobTemplateFolderTest, NamesInsideTheFolderAreFound) {
  // what counts is where the links lead: "up" leads out, but back in again
  for (const char* name : {"part.tpart", "./part.tpart", "sub/inner.tpart", "link_in.tpart", "sub//inner.tpart",
                           "up/templates/part.tpart"}) {
    SCOPED_TRACE(name);
    const auto file = ResolveTemplateFile(FFolder.string(), name);
    ASSERT_TRUE(file.has_value());
    EXPECT_EQ(file->lexically_relative(fs::canonical(FFolder)).begin()->string().substr(0, 2) == "..", false);
  }
}

TEST_F(JobTemplateFolderTest, NamesThatLeaveTheFolderAreNoTemplates) {
  const std::string outside = (FRoot / "outside.tpart").string();
  const std::string names[] = {
      "",                           // nothing named
      outside,                      // an absolute path
      "../outside.tpart",           // up and out
      "sub/../part.tpart",          // up, even when it comes back
      "link_out.tpart",             // a link that leads out
      "up/outside.tpart",           // a folder link that leads out
      "..\\outside.tpart",          // Windows separators
      "sub\\inner.tpart",
      "C:part.tpart",               // drive prefixes
      "C:/outside.tpart",
      "\\\\server\\share\\part.tpart",  // UNC prefixes
      "//server/share/part.tpart",
      std::string("part.tpart\0.x", 13),  // a NUL
      "missing.tpart",              // no such file
      "sub",                        // a folder
      ".",
  };
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(ResolveTemplateFile(FFolder.string(), name).has_value());
    EXPECT_EQ(Load(name).GetCount(), 0);
  }
  EXPECT_FALSE(ResolveTemplateFile("", "part.tpart").has_value());
  EXPECT_FALSE(ResolveTemplateFile((FRoot / "nowhere").string(), "part.tpart").has_value());
}

TEST_F(JobTemplateFolderTest, TemplateFilesOpenThroughTheRegisteredReaders) {
  // the first nest part's shapes
  TGksShapes part = Load("part.tpart");
  ASSERT_EQ(part.GetCount(), 1);
  EXPECT_EQ(part.GetShape(0)->ClassName(), "Circle");
  // without a nest part: the drawing, inserts of blocks left out
  TGksShapes drawing = Load("drawing.tpart");
  ASSERT_EQ(drawing.GetCount(), 1);
  EXPECT_EQ(drawing.GetShape(0)->ClassName(), "Line");
  // no reader registered for the extension
  EXPECT_EQ(Load("notes.txt").GetCount(), 0);
  // without a template folder only parametric templates are known
  AppSys().SetSetting(settings::TemplateDir, "");
  EXPECT_EQ(Load("part.tpart").GetCount(), 0);
  EXPECT_EQ(Load("circle").GetCount(), 0);  // named, but without a diameter
}

// The warning for a part that gets no shape names the part it is given
// (the ticket's key when the entry has no "PartName") and says what the
// template is: no file at all, or a file of the folder without geometry.
TEST_F(JobTemplateFolderTest, APartWithoutShapesIsNamedWithWhatItsTemplateIs) {
  tests::WriteFile(FFolder / "empty.tpart", "<Part/>");
  const struct {
    const char* Template;
    const char* Warning;
  } cases[] = {
      {"missing.tpart", "Job part \"Key\" is left out: template \"missing.tpart\" gives no shape (not a parametric "
                        "template, nor a part file in the template folder"},
      {"empty.tpart", "Job part \"Key\" is left out: template \"empty.tpart\" gives no shape (a file in the template "
                      "folder"},
      {"notes.txt", "Job part \"Key\" is left out: template \"notes.txt\" gives no shape (a file in the template folder"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Template);
    AppSys().ClearMessages();
    TGksShapes shapes;
    TJobTemplateLoader().LoadPartTemplate(*Json("{\"Template\": " + Quoted(c.Template) + "}"), "Key", shapes);
    ASSERT_EQ(AppSys().Messages().size(), 1u);
    EXPECT_EQ(AppSys().Messages()[0].Text.rfind(c.Warning, 0), 0u) << AppSys().Messages()[0].Text;
  }
  AppSys().ClearMessages();
}

TEST_F(JobTemplateFolderTest, ATemplateFileThatCannotBeReadRaises) {
  EXPECT_THROW_MSG(Load("broken.tpart"), EZrApp, "Job template \"broken.tpart\" cannot be read: bad shape file");
}

// A template file that asks for itself while it is being read is refused
// at once, not followed.
TEST_F(JobTemplateFolderTest, ATemplateThatAsksForItselfIsRefused) {
  TLoopReader::Loads = 0;
  EXPECT_THROW_MSG(Load("self.loop"), EZrApp, testing::HasSubstr("Job template \"self.loop\" includes itself"));
  EXPECT_EQ(TLoopReader::Loads, 1);
}

// Template files that ask for templates in turn are followed four files
// deep; the fifth is left out with a warning, and the four keep their shapes.
TEST_F(JobTemplateFolderTest, TemplatesNestedTooDeepAreLeftOut) {
  for (int i = 0; i < 6; ++i)
    tests::WriteFile(FFolder / ("c" + std::to_string(i) + ".chain"), i < 5 ? "c" + std::to_string(i + 1) + ".chain" : "");
  AppSys().ClearMessages();
  EXPECT_EQ(Load("c0.chain").GetCount(), 4);
  ASSERT_EQ(AppSys().Messages().size(), 1u);
  EXPECT_EQ(AppSys().Messages()[0].Text,
            "Job part is left out: template \"c4.chain\" gives no shape (templates nested more than 4 levels deep)");
  AppSys().ClearMessages();
}

// Within one ticket a template file is read once, however many parts name
// it; and a ticket may open many files (their bytes and shapes are what is
// bounded).
TEST_F(JobTemplateFolderTest, ATicketReadsEachFileOnceAndOnlySoMany) {
  TShapeFileReader::Loads = 0;
  {
    const TJobTemplateTicket ticket;
    for (int i = 0; i < 50; ++i) EXPECT_EQ(Load("part.tpart").GetCount(), 1);
    EXPECT_EQ(Load("sub/inner.tpart").GetCount(), 1);
  }
  EXPECT_EQ(TShapeFileReader::Loads, 2);
  EXPECT_EQ(Load("part.tpart").GetCount(), 1);  // a new ticket reads it anew
  EXPECT_EQ(TShapeFileReader::Loads, 3);

  constexpr int files = 600;
  for (int i = 0; i < files; ++i)
    tests::WriteFile(FFolder / ("many" + std::to_string(i) + ".tpart"), "<Part><Circle Radius=\"1\"/></Part>");
  const TJobTemplateTicket ticket;
  EXPECT_EQ(Load("part.tpart").GetCount(), 1);
  for (int i = 0; i < files; ++i) EXPECT_EQ(Load("many" + std::to_string(i) + ".tpart").GetCount(), 1);
  EXPECT_EQ(Load("part.tpart").GetCount(), 1);  // what was read stays
}

TEST(JobTemplateBudgetTest, TheShapesOfATicketsTemplatesAreBudgeted) {
  TJobTemplateTicket ticket;
  TJobTemplateTicket joined;  // a ticket read as a template shares the budget
  EXPECT_EQ(&joined.Cache(), &ticket.Cache());
  ticket.Cache().ChargeShapes(MaxTemplateItems);
  EXPECT_THROW(joined.Cache().ChargeShapes(1), EZrApp);
  ticket.Cache().ChargeFileBytes(MaxTemplateBytes, "a");
  EXPECT_THROW(joined.Cache().ChargeFileBytes(1, "b"), EZrApp);
}

TEST(JobTemplateServiceTest, AHostOffersTheHostsOwnService) {
  OfferJobTemplateLoader();
  EXPECT_NE(std::dynamic_pointer_cast<TJobTemplateLoader>(AppSys().Supports<IJobTemplateLoader>()), nullptr);
  EXPECT_EQ(IJobTemplateLoader::IID.ToString(), "{161EB9DE-B7EA-4D53-A716-427CDF7E0829}");
}

}  // namespace
}  // namespace host
