// The HTML report's pieces: escaped text, drawings whose style stays their
// own, and the `report` command. How a browser shows
// the page is tested in tests/browser.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <fmt/core.h>
#include <nlohmann/json.hpp>

#include "app/report/HtmlPieces.h"
#include "host/model/Document.h"
#include "host/model/NestedPart.h"
#include "tests/app/CliRunner.h"

namespace {

TEST(ReportHtml, TextNeverBecomesMarkup) {
  const struct {
    const char* In;
    const char* Out;
  } cases[] = {
      {"Flange DN50", "Flange DN50"},
      {"<script>x</script>", "&lt;script&gt;x&lt;/script&gt;"},
      {"a & \"b\" 'c'", "a &amp; &quot;b&quot; &#39;c&#39;"},
      {"M\xC3\xBCller", "M\xC3\xBCller"},                        // valid UTF-8 stays
      {"bad \xff\xfe end", "bad \xEF\xBF\xBD\xEF\xBF\xBD end"},  // invalid bytes become U+FFFD
      {"nul\x01", "nul\xEF\xBF\xBD"},
  };
  for (const auto& c : cases) EXPECT_EQ(app::HtmlText(c.In), c.Out) << c.In;
}

TEST(ReportHtml, InlineDrawingsKeepTheirStyleToThemselves) {
  const std::string svg =
      "<?xml version=\"1.0\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\" id=\"old\"><style>path { stroke: red; }\n"
      ".a, .b path { fill: none; }\n</style><text>&lt;b&gt;</text></svg>";
  const std::string inline_ = app::InlineSvg(svg, "sheet-2-drawing");
  EXPECT_EQ(inline_.rfind("<svg id=\"sheet-2-drawing\"", 0), 0u) << inline_;
  EXPECT_EQ(inline_.find("<?xml"), std::string::npos);
  EXPECT_NE(inline_.find("#sheet-2-drawing path { stroke: red; }"), std::string::npos) << inline_;
  EXPECT_NE(inline_.find("#sheet-2-drawing .a, #sheet-2-drawing .b path { fill: none; }"), std::string::npos);
  EXPECT_NE(inline_.find("<text>&lt;b&gt;</text>"), std::string::npos);
  EXPECT_EQ(app::InlineSvg("<svg><unclosed></svg>", "x"), "<p class=\"no-drawing\">(no drawing)</p>");
}

TEST(ReportCommand, WritesOnePageAndRefusesWhatDoesNotOpen) {
  const std::string dir = tests::MakeTempDir("report-cli");
  const std::string session = std::string(NESTIO_SOURCE_DIR) + "/examples/session.nsd";
  const std::string html = dir + "/report.html";
  const auto r = tests::RunCli("report " + tests::Quote(session) + " -o " + tests::Quote(html));
  ASSERT_EQ(r.ExitCode, 0) << r.Err;
  EXPECT_EQ(r.Out, html + "\n");
  std::ifstream in(html);
  std::stringstream text;
  text << in.rdbuf();
  // self-contained: nothing is fetched, nothing runs
  for (const char* absent : {"<script", "<link", " src=", "href=", "url("})
    EXPECT_EQ(text.str().find(absent), std::string::npos) << absent;

  const std::string kept = dir + "/kept.html";
  std::ofstream(kept) << "old";
  const auto missing = tests::RunCli("report /no/such/file.nsd -o " + tests::Quote(kept));
  EXPECT_EQ(missing.ExitCode, 1);
  EXPECT_NE(missing.Err.find("nestio: "), std::string::npos);
  std::ifstream old(kept);
  std::string content;
  old >> content;
  EXPECT_EQ(content, "old");  // a refused document leaves the output as it was
  EXPECT_EQ(tests::RunCli("report").ExitCode, 2);
}

TEST(ReportCommand, APlannerFindsTotalsPartListsUserDataAndCompensation) {
  const std::string dir = tests::MakeTempDir("report-planner");
  const std::string examples = std::string(NESTIO_SOURCE_DIR) + "/examples";
  const auto read = [](const std::string& AFile) {
    std::ifstream in(AFile);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  };
  // the job: user data and compensation of its parts, a plate's user data
  const std::string job = dir + "/job.html";
  ASSERT_EQ(tests::RunCli("report " + tests::Quote(examples + "/job.qxjob") + " -o " + tests::Quote(job),
                          "NESTIO_TEMPLATE_DIR=" + tests::Quote(examples + "/templates"))
                .ExitCode,
            0);
  const std::string jobHtml = read(job);
  EXPECT_NE(jobHtml.find("<td class=\"userdata\">Order 2026-0457 \u00b7 Line 1 \u00b7 Drawing MF-100-01</td>"),
            std::string::npos);
  EXPECT_NE(jobHtml.find("<td class=\"compensation\">outer 0.15, inner 0.1, style"), std::string::npos);
  EXPECT_NE(jobHtml.find("<dt>Density</dt><dd>7.85 kg/dm&sup3;</dd>"), std::string::npos);
  // before it is nested the ticket's report says so: no placed column of zeros, no empty sheet page
  EXPECT_NE(jobHtml.find("<p class=\"not-nested\" id=\"not-nested\">Nothing is nested yet"), std::string::npos);
  EXPECT_EQ(jobHtml.find("Placed (pcs)"), std::string::npos);
  EXPECT_EQ(jobHtml.find("class=\"short\""), std::string::npos);
  EXPECT_EQ(jobHtml.find("<section class=\"sheet\""), std::string::npos);
  EXPECT_NE(jobHtml.find("<span class=\"job\">Order 2026-0457 M\u00fcller GmbH, machine frame</span>"),
            std::string::npos);

  // the session: the totals, and per sheet its figures and its part list, one row per origin part
  const std::string session = dir + "/session.html";
  ASSERT_EQ(tests::RunCli("report " + tests::Quote(examples + "/session.nsd") + " -o " + tests::Quote(session) +
                          " --density 8")
                .ExitCode,
            0);
  const std::string html = read(session);
  const auto info = tests::RunCli("info --json --density 8 " + tests::Quote(examples + "/session.nsd"));
  const nlohmann::json doc = nlohmann::json::parse(info.Out)["document"];
  const nlohmann::json& totals = doc["figures"];
  EXPECT_NE(html.find(fmt::format("<span class=\"placed\">{}</span> of <span class=\"required\">{}</span>",
                                  totals["placed"].get<long long>(), totals["required"].get<long long>())),
            std::string::npos);
  EXPECT_NE(html.find(fmt::format("<dt>Pierces</dt><dd><span class=\"pierces\">{}</span>",
                                  totals["pierces"].get<long long>())),
            std::string::npos);
  EXPECT_NE(html.find("<dt>Density</dt><dd>8 kg/dm&sup3;</dd>"), std::string::npos);
  // every page says what it is: the summary and each sheet
  const std::size_t pages = doc["results"].size() + 1;
  std::size_t heads = 0;
  for (std::size_t h = html.find("<div class=\"page-head\">"); h != std::string::npos;
       h = html.find("<div class=\"page-head\">", h + 1)) {
    ++heads;
    const std::string head = html.substr(h, html.find("</div>", h) - h);
    EXPECT_NE(head.find("<span class=\"job\">Job 2026-118 S235JR 3mm</span><span class=\"material\">S235JR, 3 mm</span>"),
              std::string::npos) << head;
    EXPECT_NE(head.find(fmt::format("page {} of {}", heads, pages)), std::string::npos) << head;
  }
  EXPECT_EQ(heads, pages);
  // the printed foot names the job too, every mark an escape ended by a blank
  EXPECT_NE(html.find("@bottom-left { content: \"Job 2026\\00002d 118 S235JR 3mm \\0000b7  S235JR 3 mm \\0000b7  20"),
            std::string::npos);
  for (const char* row : {"<dt>Cut-up lines</dt>", "<dt>Cutting time</dt><dd><span class=\"cutting-time\">",
                          "<span class=\"used-utilisation\">", "<th class=\"number\">Area (mm&sup2;)</th>"})
    EXPECT_NE(html.find(row), std::string::npos) << row;
  std::size_t at = 0;
  for (const auto& result : doc["results"]) {
    at = html.find("<section class=\"sheet\"", at);
    ASSERT_NE(at, std::string::npos);
    const std::size_t end = html.find("</section>", at);
    const std::string section = html.substr(at, end - at);
    const std::string list = section.substr(section.find("<table class=\"sheet-parts\">"));
    int rows = 0;
    const std::size_t body = list.find("</tbody>");
    for (std::size_t r = list.find("<tr><td"); r != std::string::npos && r < body; r = list.find("<tr><td", r + 1)) ++rows;
    EXPECT_EQ(rows, static_cast<int>(result["figures"]["parts"].size()));
    EXPECT_NE(section.find(fmt::format("<span class=\"utilisation\">{:.1f} %</span>",
                                       result["figures"]["utilisation"].get<double>() * 100)),
              std::string::npos);
    for (const auto& remnant : result["figures"]["remnants"])
      EXPECT_NE(section.find(fmt::format("<span class=\"remnant\">{:g} &times; {:g}</span>",
                                         remnant["width"].get<double>(), remnant["height"].get<double>())),
                std::string::npos);
    at = end;
  }
}

TEST(InfoCommand, HumanFormGivesPlacedQuantitiesAndEverySheet_sUtilisation) {
  // the placed quantities agree with what the stable JSON form says was placed
  const std::string session = tests::Quote(std::string(NESTIO_SOURCE_DIR) + "/examples/session.nsd");
  const auto json = tests::RunCli("info --json " + session);
  const auto text = tests::RunCli("info " + session);
  ASSERT_EQ(json.ExitCode, 0);
  ASSERT_EQ(text.ExitCode, 0);
  const nlohmann::json doc = nlohmann::json::parse(json.Out)["document"];
  std::vector<long long> placed(doc["parts"].size(), 0);
  long long required = 0, total = 0;
  for (const auto& p : doc["parts"]) required += p["amount"].get<long long>();
  for (const auto& r : doc["results"])
    for (const auto& p : r["nestedParts"]) {
      placed.at(p["originPart"]["index"].get<std::size_t>()) += r["plateAmount"].get<long long>();
      total += r["plateAmount"].get<long long>();
    }
  std::istringstream lines(text.Out);
  std::size_t part = 0, sheets = 0;
  for (std::string line; std::getline(lines, line);) {
    if (line.find(" shapes, ") != std::string::npos && line.rfind("    ", 0) == 0 && part < placed.size()) {
      EXPECT_NE(line.find(", " + std::to_string(placed[part]) + " placed"), std::string::npos) << line;
      ++part;
    }
    if (line.find("      utilisation: ") == 0) ++sheets;
  }
  EXPECT_EQ(part, placed.size()) << text.Out;
  EXPECT_EQ(sheets, doc["results"].size()) << text.Out;
  EXPECT_NE(text.Out.find("  placed:    " + std::to_string(total) + " of " + std::to_string(required)),
            std::string::npos)
      << text.Out;
}

}  // namespace
