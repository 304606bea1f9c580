#include "app/Report.h"

#include <fmt/core.h>

#include "app/ReportFigures.h"
#include "app/ReportHtml.h"
#include "app/SheetSvg.h"
#include "host/SessionInfo.h"

namespace app {

namespace {

// The page's own style; each drawing carries its own style sheet, limited to itself.
constexpr const char* PageStyle = R"(
body { font-family: sans-serif; margin: 2em; color: #1a1a1a; background: #ffffff; }
h1 { font-size: 1.6em; margin-bottom: 0.2em; }
h2 { font-size: 1.3em; margin-top: 1.6em; border-bottom: 1px solid #b0b8c0; }
dl.about { display: grid; grid-template-columns: max-content auto; gap: 0.2em 1.2em; }
dl.about dt { font-weight: bold; }
dl.about dd { margin: 0; }
table { border-collapse: collapse; margin: 0.5em 0; }
th, td { border: 1px solid #c4ccd4; padding: 0.25em 0.7em; text-align: left; }
th { background: #e8eef4; }
td.number, th.number { text-align: right; font-variant-numeric: tabular-nums; }
tr.short td.placed { color: #b00000; font-weight: bold; }
tfoot td { font-weight: bold; }
section.sheet { margin: 1.5em 0; padding-top: 0.5em; border-top: 1px solid #dde3e8; }
section.sheet svg { display: block; max-width: 100%; height: auto; border: 1px solid #c4ccd4; }
li.message { margin: 0.2em 0; }
)";

std::string Number(double AValue, int ADecimals) { return fmt::format("{:.{}f}", AValue, ADecimals); }

std::string Cell(const std::string& AHtml, const char* AClass = nullptr) {
  return AClass ? fmt::format("<td class=\"{}\">{}</td>", AClass, AHtml) : fmt::format("<td>{}</td>", AHtml);
}

std::string AboutSection(const std::string& AFileName, const TOpenedDocument& AOpened) {
  const host::TCADNestDocument& d = *AOpened.Document;
  const auto* session = d.Technical().GetInfo<host::TNestSessionInfo>();
  const std::string task = session ? session->TaskName : std::string();
  const std::string material = d.Technical().GetMaterialName();
  auto row = [](const char* ATerm, const std::string& AHtml) {
    return fmt::format("<dt>{}</dt><dd>{}</dd>\n", ATerm, AHtml);
  };
  std::string s = "<dl class=\"about\" id=\"about\">\n";
  s += row("File", HtmlText(AFileName));
  s += row("Read by", HtmlText(AOpened.ReaderClass));
  s += row("Task", task.empty() ? "&mdash;" : HtmlText(task));
  s += row("Material", material.empty() ? "&mdash;" : HtmlText(material));
  s += row("Thickness", material.empty() && d.Technical().GetThickness() == 0.0
                            ? std::string("&mdash;")
                            : fmt::format("{:g} mm", d.Technical().GetThickness()));
  return s + "</dl>\n";
}

std::string PartsSection(const host::TCADNestDocument& ADocument) {
  const std::vector<long long> placed = PlacedQuantities(ADocument);
  std::string s =
      "<h2>Parts</h2>\n<table id=\"parts\">\n<thead><tr><th class=\"number\">#</th><th>Name</th>"
      "<th class=\"number\">Required</th><th class=\"number\">Placed</th><th class=\"number\">Area</th>"
      "</tr></thead>\n<tbody>\n";
  long long required = 0, total = 0;
  double area = 0.0;
  const host::TGksNestParts& parts = ADocument.NestParts();
  for (int i = 0; i < parts.GetCount(); ++i) {
    const host::TGksNestPart& p = *parts.GetPart(i);
    const long long n = placed[static_cast<std::size_t>(i)];
    s += fmt::format("<tr{}>", n < p.GetAmount() ? " class=\"short\"" : "");
    s += Cell(std::to_string(i + 1), "number") + Cell(HtmlText(p.GetName())) +
         Cell(std::to_string(p.GetAmount()), "number") + Cell(std::to_string(n), "number placed") +
         Cell(Number(PartArea(p), 1), "number") + "</tr>\n";
    required += p.GetAmount();
    total += n;
    area += PartArea(p) * static_cast<double>(n);
  }
  s += "</tbody>\n";
  s += fmt::format(
      "<tfoot><tr><td></td><td>{} part{}</td><td class=\"number\">{}</td><td class=\"number\">{}</td>"
      "<td class=\"number\">{} placed</td></tr></tfoot>\n</table>\n",
      parts.GetCount(), parts.GetCount() == 1 ? "" : "s", required, total, Number(area, 1));
  return s;
}

std::string PlatesSection(const host::TCADNestDocument& ADocument) {
  std::string s =
      "<h2>Plates</h2>\n<table id=\"plates\">\n<thead><tr><th class=\"number\">#</th><th>Name</th>"
      "<th class=\"number\">Amount</th><th class=\"number\">Size</th><th class=\"number\">Margin</th>"
      "<th class=\"number\">Gap</th><th class=\"number\">Area</th></tr></thead>\n<tbody>\n";
  const host::TGksNestPlates& plates = ADocument.NestPlates();
  for (int i = 0; i < plates.GetCount(); ++i) {
    const host::TGksNestPlate& p = *plates.GetPlate(i);
    const host::TRect2D b = p.GetShapes().GetBounds();
    s += "<tr>" + Cell(std::to_string(i + 1), "number") + Cell(HtmlText(p.GetName())) +
         Cell(std::to_string(p.GetAmount()), "number") +
         Cell(b.Empty ? std::string("&mdash;") : fmt::format("{:g} &times; {:g}", b.Width(), b.Height()), "number") +
         Cell(fmt::format("{:g}", p.GetMargin()), "number") + Cell(fmt::format("{:g}", p.GetGapDist()), "number") +
         Cell(Number(PlateArea(p), 1), "number") + "</tr>\n";
  }
  return s + "</tbody>\n</table>\n";
}

std::string SheetsSection(const host::TCADNestDocument& ADocument) {
  const host::TGksNestResults& results = ADocument.NestResults();
  std::string s = fmt::format("<h2>Sheets</h2>\n<p>{} sheet layout{}.</p>\n", results.GetCount(),
                              results.GetCount() == 1 ? "" : "s");
  TSheetFigures figures(ADocument);
  for (int i = 0; i < results.GetCount(); ++i) {
    const host::TGksNestResult& r = *results.GetResult(i);
    const TSheetUsage usage = SheetUsage(r, figures.Areas);
    const std::string plate = r.GetPlate() ? HtmlText(r.GetPlate()->GetName()) : std::string("(no plate)");
    s += fmt::format("<section class=\"sheet\" id=\"sheet-{}\">\n<h3>Sheet {}: {}</h3>\n", i + 1, i + 1, plate);
    s += fmt::format(
        "<p>Plate amount <span class=\"plate-amount\">{}</span>, {} part{} placed, utilisation "
        "<span class=\"utilisation\">{:.1f} %</span>.</p>\n",
        r.GetPlateAmount(), usage.PartCount, usage.PartCount == 1 ? "" : "s", usage.Utilisation() * 100.0);
    s += InlineSvg(SheetSvg(ADocument, r, i, figures), fmt::format("sheet-{}-drawing", i + 1)) + "\n</section>\n";
  }
  return s;
}

std::string MessagesSection(const std::vector<host::TShownMessage>& AMessages,
                            const std::vector<std::pair<std::string, std::string>>& AParams) {
  std::string s = "<h2>Messages</h2>\n";
  if (AMessages.empty() && AParams.empty()) return s + "<p id=\"messages\">The import reported nothing.</p>\n";
  s += "<ul id=\"messages\">\n";
  for (const host::TShownMessage& m : AMessages)
    s += fmt::format("<li class=\"message\">{}{}</li>\n", m.Kind != 0 ? fmt::format("[kind {}] ", m.Kind) : "",
                     HtmlText(m.Text));
  for (const auto& [name, value] : AParams)
    s += fmt::format("<li class=\"message parameter\">{}: {}</li>\n", HtmlText(name), HtmlText(value));
  return s + "</ul>\n";
}

}  // namespace

std::string ReportHtml(const std::string& AFileName, const TOpenedDocument& AOpened,
                       const std::vector<host::TShownMessage>& AMessages,
                       const std::vector<std::pair<std::string, std::string>>& AParams) {
  const host::TCADNestDocument& d = *AOpened.Document;
  std::string s =
      "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
      // the page loads and runs nothing: a name in a document can never fetch or execute anything
      "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; style-src 'unsafe-inline'\">\n"
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n";
  s += fmt::format("<title>Nest report: {}</title>\n<style>{}</style>\n</head>\n<body>\n", HtmlText(AFileName),
                   PageStyle);
  s += "<h1>Nest report</h1>\n" + AboutSection(AFileName, AOpened) + PartsSection(d) + PlatesSection(d) +
       SheetsSection(d) + MessagesSection(AMessages, AParams);
  return s + "</body>\n</html>\n";
}

}  // namespace app
