// The HTML report as a real browser shows it: headless Chromium parses the
// page (its dumped DOM has one drawing per sheet and a table row per part and
// plate, and names from the document stay text), and its screenshot shows the
// drawings.

#include <gtest/gtest.h>
#include <png.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/drawing/SvgDrawing.h"
#include "app/report/Report.h"
#include "host/model/NestedPart.h"
#include "host/shapes/ShapeTypes.h"
#include "tests/app/CliRunner.h"
#include "tests/browser/Chromium.h"

namespace {

// The text of ADom from the first AOpen on up to the matching AClose after it
// (no nesting of the same element), or "".
std::string Slice(const std::string& ADom, const std::string& AOpen, const std::string& AClose,
                  std::size_t* AFrom = nullptr) {
  const std::size_t from = AFrom ? *AFrom : 0;
  const std::size_t start = ADom.find(AOpen, from);
  if (start == std::string::npos) return {};
  const std::size_t end = ADom.find(AClose, start);
  if (end == std::string::npos) return {};
  if (AFrom) *AFrom = end + AClose.size();
  return ADom.substr(start, end + AClose.size() - start);
}

int Count(const std::string& AText, const std::string& AWhat) {
  int n = 0;
  for (std::size_t at = AText.find(AWhat); at != std::string::npos; at = AText.find(AWhat, at + AWhat.size())) ++n;
  return n;
}

// What the browser made of a report: the body rows of its tables and the
// sheet sections, each with the number of drawings and placed parts in it.
struct TDomReport {
  int PartRows = -1;
  int PlateRows = -1;
  std::vector<int> SheetDrawings;
  std::vector<int> SheetParts;
};

TDomReport ReadDom(const std::string& ADom) {
  TDomReport r;
  r.PartRows = Count(Slice(Slice(ADom, "<table id=\"parts\"", "</table>"), "<tbody>", "</tbody>"), "<tr");
  r.PlateRows = Count(Slice(Slice(ADom, "<table id=\"plates\"", "</table>"), "<tbody>", "</tbody>"), "<tr");
  std::size_t at = 0;
  for (std::string s; !(s = Slice(ADom, "<section class=\"sheet\"", "</section>", &at)).empty();) {
    r.SheetDrawings.push_back(Count(s, "<svg"));
    r.SheetParts.push_back(Count(s, " data-part-index="));
  }
  return r;
}

// The pixels of a PNG file, as 0xRRGGBB, or none when it cannot be read.
std::vector<unsigned> ReadPng(const std::string& AFile, unsigned& AWidth) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, AFile.c_str())) return {};
  image.format = PNG_FORMAT_RGB;
  std::vector<unsigned char> bytes(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, bytes.data(), 0, nullptr)) return {};
  std::vector<unsigned> pixels;
  for (std::size_t i = 0; i + 2 < bytes.size(); i += 3)
    pixels.push_back(unsigned{bytes[i]} << 16 | unsigned{bytes[i + 1]} << 8 | bytes[i + 2]);
  AWidth = image.width;
  return pixels;
}

std::string Example(const std::string& AName) { return std::string(NESTIO_SOURCE_DIR) + "/examples/" + AName; }

// The counts `nestio info --json` gives for AFile.
nlohmann::json DocumentCounts(const std::string& AFile) {
  const auto r = tests::RunCli("info --json " + tests::Quote(AFile));
  EXPECT_EQ(r.ExitCode, 0) << r.Err;
  return nlohmann::json::parse(r.Out, nullptr, false)["document"];
}

// The sheet pages a report of ADocument (its JSON form) has: one per layout
// once any places a part, none before anything is nested.
std::size_t SheetPages(const nlohmann::json& ADocument) {
  for (const auto& r : ADocument["results"])
    if (!r["nestedParts"].empty()) return ADocument["results"].size();
  return 0;
}

std::string WriteReport(const std::string& AFile, const std::string& ADir) {
  const std::string html = ADir + "/" + std::filesystem::path(AFile).stem().string() + ".html";
  const auto r = tests::RunCli("report " + tests::Quote(AFile) + " -o " + tests::Quote(html));
  EXPECT_EQ(r.ExitCode, 0) << r.Err;
  return html;
}

TEST(ReportInBrowser, ExampleReportsHaveADrawingPerSheetAndARowPerPartAndPlate) {
  const std::string dir = tests::MakeTempDir("browser-examples");
  for (const char* name : {"session.nsd", "job.qxjob"}) {
    const std::string file = Example(name);
    if (!std::filesystem::exists(file)) continue;  // an example not bundled yet
    SCOPED_TRACE(name);
    const nlohmann::json doc = DocumentCounts(file);
    const std::string html = WriteReport(file, dir);
    const tests::TBrowserRun run = tests::RunChromium(html, {"--dump-dom"});
    ASSERT_TRUE(run.Finished) << "chromium did not finish in time";
    ASSERT_EQ(run.ExitCode, 0) << run.Err;

    const TDomReport dom = ReadDom(run.Out);
    EXPECT_EQ(dom.PartRows, doc["parts"].size());
    EXPECT_EQ(dom.PlateRows, doc["plates"].size());
    ASSERT_EQ(dom.SheetDrawings.size(), SheetPages(doc));
    // before it is nested a document's report says so, in place of zeros
    EXPECT_EQ(Count(run.Out, "id=\"not-nested\""), SheetPages(doc) == 0 ? 1 : 0);
    for (std::size_t i = 0; i < dom.SheetDrawings.size(); ++i) {
      EXPECT_EQ(dom.SheetDrawings[i], 1) << "sheet " << i + 1;
      EXPECT_EQ(dom.SheetParts[i], doc["results"][i]["nestedParts"].size()) << "sheet " << i + 1;
    }
    EXPECT_EQ(Count(run.Out, "<script"), 0);
  }
}

TEST(ReportInBrowser, ScreenshotShowsTheSheetDrawings) {
  const std::string file = Example("session.nsd");
  if (!std::filesystem::exists(file)) GTEST_SKIP() << file << " is not there yet";
  const std::string dir = tests::MakeTempDir("browser-shot");
  const std::string html = WriteReport(file, dir);
  const std::string png = dir + "/shot.png";
  const tests::TBrowserRun run =
      tests::RunChromium(html, {"--hide-scrollbars", "--window-size=1280,2400", "--screenshot=" + png});
  ASSERT_TRUE(run.Finished) << "chromium did not finish in time";
  ASSERT_EQ(run.ExitCode, 0) << run.Err;

  unsigned width = 0;
  const std::vector<unsigned> pixels = ReadPng(png, width);
  ASSERT_FALSE(pixels.empty()) << "cannot read " << png;
  EXPECT_EQ(width, 1280u);
  // the fill of a sheet drawing's plate and those of the parts on it
  std::set<unsigned> sheetColours = {0xeef2f6};
  for (int i = 0; i < 32; ++i)
    sheetColours.insert(static_cast<unsigned>(std::stoul(app::PaletteColour(i).substr(1), nullptr, 16)));
  std::size_t inked = 0, sheet = 0;
  for (const unsigned p : pixels) {
    inked += p != 0xffffff ? 1 : 0;
    sheet += sheetColours.count(p);
  }
  EXPECT_GT(inked, pixels.size() / 10) << "the page looks blank";
  EXPECT_GT(sheet, pixels.size() / 20) << "no sheet drawing was painted";
}

// The number of pages of the PDF file AFile: its page objects ("/Type /Page",
// not the "/Pages" tree nodes), or -1 when it cannot be read.
int PdfPages(const std::string& AFile) {
  std::ifstream in(AFile, std::ios::binary);
  if (!in) return -1;
  std::stringstream bytes;
  bytes << in.rdbuf();
  const std::string pdf = bytes.str();
  if (pdf.rfind("%PDF-", 0) != 0) return -1;
  int pages = 0;
  for (std::size_t at = pdf.find("/Type"); at != std::string::npos; at = pdf.find("/Type", at + 5)) {
    std::size_t p = pdf.find_first_not_of(" \r\n\t", at + 5);
    if (p != std::string::npos && pdf.compare(p, 5, "/Page") == 0 && (p + 5 >= pdf.size() || pdf[p + 5] != 's'))
      ++pages;
  }
  return pages;
}

TEST(ReportInBrowser, PrintedReportsHaveOnePagePerSheetAndTheSummary) {
  const std::string dir = tests::MakeTempDir("browser-print");
  for (const char* name : {"session.nsd", "job.qxjob"}) {
    const std::string file = Example(name);
    if (!std::filesystem::exists(file)) continue;
    SCOPED_TRACE(name);
    const nlohmann::json doc = DocumentCounts(file);
    const std::string html = WriteReport(file, dir);
    const std::string pdf = dir + "/" + std::filesystem::path(file).stem().string() + ".pdf";
    const tests::TBrowserRun run = tests::RunChromium(html, {"--no-pdf-header-footer", "--print-to-pdf=" + pdf});
    ASSERT_TRUE(run.Finished) << "chromium did not finish in time";
    ASSERT_EQ(run.ExitCode, 0) << run.Err;
    EXPECT_EQ(PdfPages(pdf), static_cast<int>(SheetPages(doc)) + 1);
  }
}

// A document whose names try to break out of the page's markup.
struct THostileDocument {
  static constexpr const char* PartName = "</td><script>document.title='x'</script><img src=x onerror=alert(1)>\"'&";
  static constexpr const char* PlateName = "<b>bold</b> \xff plate";
  app::TOpenedDocument Opened{std::make_unique<host::TCADNestDocument>(), "<i>reader</i>", nullptr, {}, {}, {}};

  THostileDocument() {
    host::TCADNestDocument& doc = *Opened.Document;
    auto part = std::make_unique<host::TGksNestOriginPart>();
    part->SetName(PartName);
    auto square = std::make_unique<host::TGksPolyline>();
    square->Closed = true;
    square->Vertices = {{{0, 0}, 0}, {{10, 0}, 0}, {{10, 10}, 0}, {{0, 10}, 0}};
    part->GetShapes().Add(std::move(square));
    host::TGksNestPart* p = doc.NestParts().Add(std::move(part));
    auto plate = std::make_unique<host::TGksNestPlate>();
    plate->SetName(PlateName);
    plate->GetShapes().Add(std::make_unique<host::TGksLine>(host::TPoint2D{0, 0}, host::TPoint2D{100, 50}));
    host::TGksNestResult* sheet = doc.NestResults().NewPlate(doc.NestPlates().Add(std::move(plate)));
    auto placed = std::make_unique<host::TGksNestedPart>();
    placed->SetOriginPart(p);
    placed->InsertPoint = {20, 20};
    sheet->GetShapes().Add(std::move(placed));
  }
};

TEST(ReportInBrowser, NamesFromTheDocumentStayText) {
  THostileDocument hostile;
  const std::string html = tests::MakeTempDir("browser-hostile") + "/hostile.html";
  std::ofstream(html, std::ios::binary) << app::ReportHtml("<script>file</script>.nsd", hostile.Opened,
                                                           {{"<script>shown</script>", host::TMsgKind::Information}}, {{"<p>", "</ul>"}});
  const tests::TBrowserRun run = tests::RunChromium(html, {"--dump-dom"});
  ASSERT_TRUE(run.Finished) << "chromium did not finish in time";
  ASSERT_EQ(run.ExitCode, 0) << run.Err;
  const std::string& dom = run.Out;

  for (const char* element : {"<script", "<img", "<b>", "<i>"}) EXPECT_EQ(Count(dom, element), 0) << element;
  EXPECT_NE(dom.find("&lt;/td&gt;&lt;script&gt;document.title='x'&lt;/script&gt;"), std::string::npos) << dom;
  EXPECT_NE(dom.find("&lt;b&gt;bold&lt;/b&gt; \xEF\xBF\xBD plate"), std::string::npos) << dom;
  EXPECT_NE(dom.find("&lt;p&gt;: &lt;/ul&gt;"), std::string::npos);
  EXPECT_NE(dom.find("<title>Nest report: &lt;script&gt;file&lt;/script&gt;.nsd</title>"), std::string::npos);
  const TDomReport r = ReadDom(dom);
  EXPECT_EQ(r.PartRows, 1);
  EXPECT_EQ(r.PlateRows, 1);
  ASSERT_EQ(r.SheetDrawings.size(), 1u);
  EXPECT_EQ(r.SheetDrawings[0], 1);
  EXPECT_EQ(r.SheetParts[0], 1);
}

}  // namespace
