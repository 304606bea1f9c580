#include "app/report/Report.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <ctime>

#include <fmt/core.h>
#include <nlohmann/json.hpp>

#include "app/drawing/SvgDrawing.h"
#include "app/report/HtmlPieces.h"
#include "app/report/ReportSheets.h"
#include "app/views/JobName.h"
#include "host/model/UserData.h"

namespace app::inline report {

namespace {

// The page's own style; each drawing carries its own style sheet, limited to
// itself. Printed, the summary fills the first page and every sheet one page
// of its own (A4 landscape); no table or figure block is split.
constexpr const char* PageStyle = R"(
body { font-family: sans-serif; margin: 2em; color: #1a1a1a; background: #ffffff; }
h1 { font-size: 1.6em; margin: 0 0 0.3em 0; }
h2 { font-size: 1.2em; margin: 1.2em 0 0.3em 0; border-bottom: 1px solid #b0b8c0; }
h3 { font-size: 1.2em; margin: 0 0 0.4em 0; }
div.page-head { display: flex; flex-wrap: wrap; gap: 0.2em 1.6em; padding: 0.25em 0.5em; margin: 0 0 0.6em 0;
  background: #e8eef4; border: 1px solid #b0b8c0; font-size: 0.95em; }
div.page-head span.job { font-weight: bold; }
div.page-head span.page { margin-left: auto; }
p.not-nested { font-size: 1.1em; padding: 0.4em 0.6em; border-left: 4px solid #4a6a8a; background: #f4f7fa; }
div.summary-head { display: flex; flex-wrap: wrap; gap: 1em 3em; align-items: flex-start; }
dl.about, dl.figures { display: grid; grid-template-columns: max-content auto; gap: 0.15em 1.2em; margin: 0.3em 0; }
dl#totals, dl#about { grid-template-columns: max-content auto max-content auto; }
dl dt { font-weight: bold; }
dl dd { margin: 0; font-variant-numeric: tabular-nums; }
span.parameters { font-size: 0.9em; color: #404040; }
table { border-collapse: collapse; margin: 0.4em 0; }
th, td { border: 1px solid #c4ccd4; padding: 0.2em 0.6em; text-align: left; vertical-align: top; }
th { background: #e8eef4; }
td.number, th.number { text-align: right; font-variant-numeric: tabular-nums; white-space: nowrap; }
td.userdata, td.compensation { font-size: 0.9em; }
tr.short td.placed { color: #b00000; font-weight: bold; }
tfoot td { font-weight: bold; }
section.sheet { margin: 1.5em 0; padding-top: 0.5em; border-top: 1px solid #dde3e8; }
div.sheet-body { display: grid; grid-template-columns: minmax(0, 2.4fr) minmax(14em, 1fr); gap: 1em; align-items: start; }
div.sheet-body svg { display: block; width: 100%; height: auto; border: 1px solid #c4ccd4; }
li.message { margin: 0.2em 0; }
@page { size: A4 landscape; margin: 10mm 10mm 12mm 10mm;
  @bottom-right { content: "page " counter(page) " of " counter(pages); font: 8pt sans-serif; color: #404040; }
  @bottom-left { font: 8pt sans-serif; color: #404040; } }
@media print {
  body { margin: 0; font-size: 8.5pt; line-height: 1.2; }
  div.page-head span.page { display: none; }
  h1 { font-size: 1.4em; }
  h2 { margin: 0.6em 0 0.2em 0; }
  th, td { padding: 0.1em 0.4em; }
  section.sheet { break-before: page; margin: 0; padding: 0; border: none; }
  div.sheet-body svg { max-height: 160mm; width: auto; max-width: 100%; border: none; }
  table, dl, tr, div.sheet-body { break-inside: avoid; }
}
)";

// AText as a CSS string: every character but letters, digits and blanks as
// an escape, so no text can end the string or the style sheet.
std::string CssString(const std::string& AText) {
  const std::string clean = SvgText(AText);
  std::string out = "\"";
  for (std::size_t i = 0; i < clean.size();) {
    const auto c = static_cast<unsigned char>(clean[i]);
    // SvgText leaves valid UTF-8 only
    const std::size_t n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    unsigned code = n == 1 ? c : c & (0x3Fu >> (n - 1));
    for (std::size_t k = 1; k < n && i + k < clean.size(); ++k)
      code = code << 6 | (static_cast<unsigned char>(clean[i + k]) & 0x3Fu);
    if (n == 1 && (std::isalnum(c) != 0 || c == ' '))
      out += static_cast<char>(c);
    else
      out += fmt::format("\\{:06x} ", code);  // the blank ends the escape, so a blank after it stays
    i += n;
  }
  return out + "\"";
}

std::string Cell(const std::string& AHtml, const char* AClass = nullptr) {
  return AClass ? fmt::format("<td class=\"{}\">{}</td>", AClass, AHtml) : fmt::format("<td>{}</td>", AHtml);
}

std::string Row(const char* ATerm, const std::string& AHtml) {
  return fmt::format("<dt>{}</dt><dd>{}</dd>\n", ATerm, AHtml);
}

// A JSON value a job attached as user data, as short text: an object's
// members as "name value", joined by " · "; a string as itself.
std::string UserDataText(const nlohmann::ordered_json& AValue) {
  if (AValue.is_string()) return AValue.get<std::string>();
  if (!AValue.is_object()) return AValue.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
  std::string s;
  for (const auto& [name, value] : AValue.items())
    s += (s.empty() ? "" : " \u00b7 ") + name + " " + UserDataText(value);
  return s;
}

std::string UserDataHtml(const host::TGksObject& AObject) {
  const auto* data = AObject.GetInfo<host::TJsonUserData>();
  if (!data) return "";
  const nlohmann::ordered_json value = nlohmann::ordered_json::parse(data->DescribeJson(), nullptr, false);
  return HtmlText(value.is_discarded() ? data->DescribeJson() : UserDataText(value));
}

std::string CompensationHtml(const host::TCompensation& AComp) {
  if (AComp == host::TCompensation()) return "";
  static const char* const corners[] = {"sharp", "round", "loop"};
  const std::string corner = AComp.Corner >= 0 && AComp.Corner <= 2 ? corners[AComp.Corner] : "unset";
  return fmt::format("outer {:g}, inner {:g}, style {}, corner {}", AComp.Outer, AComp.Inner, AComp.Style, corner);
}

std::string ThicknessHtml(const host::TCADNestDocument& ADocument) {
  return ADocument.Technical().GetMaterialName().empty() && ADocument.Technical().GetThickness() == 0.0
             ? std::string("&mdash;")
             : fmt::format("{:g} mm", ADocument.Technical().GetThickness());
}

std::string AboutSection(const std::string& AFileName, const TOpenedDocument& AOpened,
                         const host::TDocumentFigures& AFigures, const std::string& ADate) {
  const host::TCADNestDocument& d = *AOpened.Document;
  const std::string job = JobName(d);
  const std::string material = d.Technical().GetMaterialName();
  std::string s = "<dl class=\"about\" id=\"about\">\n";
  s += Row("Job", job.empty() ? "&mdash;" : HtmlText(job));
  s += Row("File", HtmlText(AFileName));
  s += Row("Read by", HtmlText(AOpened.ReaderClass));
  s += Row("Material", material.empty() ? "&mdash;" : HtmlText(material));
  s += Row("Thickness", ThicknessHtml(d));
  s += Row("Report date", HtmlText(ADate));
  s += Row("Density", AFigures.Weight ? fmt::format("{:g} kg/dm&sup3;", AFigures.Weight->Density) : "&mdash;");
  return s + "</dl>\n";
}

std::string CuttingTimeHtml(const TCuttingEstimate& AEstimate) {
  if (!AEstimate.Parameters) return "&mdash; (no estimate: " + HtmlText(AEstimate.Error) + ")";
  const TCuttingParameters& p = *AEstimate.Parameters;
  const TCuttingTime& t = AEstimate.Job;
  return fmt::format(
      "<span class=\"cutting-time\">{}</span>: {} cutting, {} piercing, {} rapid over {}<br>"
      "<span class=\"parameters\">{} at {:g} mm/min, {:g} s a pierce, rapid {:g} mm/min</span>",
      HtmlText(DurationText(t.Seconds())), HtmlText(DurationText(t.CutSeconds)),
      HtmlText(DurationText(t.PierceSeconds)), HtmlText(DurationText(t.RapidSeconds)), LengthText(t.RapidLength),
      HtmlText(p.Material), std::round(p.Speed), p.PierceTime, p.RapidSpeed);
}

std::string TotalsSection(const host::TDocumentFigures& AFigures, const TCuttingEstimate& AEstimate) {
  std::string s = "<dl class=\"figures\" id=\"totals\">\n";
  s += Row("Sheet layouts", std::to_string(AFigures.SheetCount));
  s += Row("Plates used", std::to_string(AFigures.PlatesUsed));
  s += Row("Parts placed",
           fmt::format("<span class=\"placed\">{}</span> of <span class=\"required\">{}</span> required",
                       AFigures.Placed, AFigures.Required));
  s += Row("Utilisation", UtilisationHtml(AFigures.Utilisation(), AFigures.UsedUtilisation(), AFigures.RemnantArea));
  s += Row("Plate area", AreaText(AFigures.PlateArea));
  s += Row("Part area", AreaText(AFigures.PartArea));
  s += Row("Remnants", AreaText(AFigures.RemnantArea));
  s += Row("Scrap", AreaText(AFigures.ScrapArea));
  s += Row("Cut length", LengthText(AFigures.Cut.CutLength) +
                             SharedOnceHtml(AFigures.Cut.CutLength, AFigures.SharedEdgeLength));
  s += Row("Pierces", fmt::format("<span class=\"pierces\">{}</span>", AFigures.Cut.Pierces));
  if (AFigures.CutUp.Pierces > 0) s += Row("Cut-up lines", CutUpHtml(AFigures.CutUp));
  s += Row("Cutting time", CuttingTimeHtml(AEstimate));
  if (AFigures.Weight) {
    s += Row("Weight of parts", fmt::format("{:.1f} kg", AFigures.Weight->PartWeight));
    s += Row("Weight of plates", fmt::format("{:.1f} kg", AFigures.Weight->PlateWeight));
  }
  return s + "</dl>\n";
}

// The part table; before anything is nested without the placed quantities,
// which could only be zeros.
std::string PartsSection(const host::TCADNestDocument& ADocument, const host::TDocumentFigures& AFigures,
                         bool ANested) {
  std::string s = fmt::format(
      "<h2>Parts</h2>\n<table id=\"parts\">\n<thead><tr><th class=\"number\">#</th><th>Name</th>"
      "<th class=\"number\">Required (pcs)</th>{}<th class=\"number\">Area (mm&sup2;)</th>"
      "<th class=\"number\">Cut length (mm)</th><th class=\"number\">Pierces</th><th>Compensation (mm)</th>"
      "<th>User data</th></tr></thead>\n<tbody>\n",
      ANested ? "<th class=\"number\">Placed (pcs)</th>" : "");
  double area = 0.0;
  const host::TGksNestParts& parts = ADocument.NestParts();
  for (int i = 0; i < parts.GetCount(); ++i) {
    const host::TGksNestPart& p = *parts.GetPart(i);
    const host::TPartFigures& f = AFigures.Parts[static_cast<std::size_t>(i)];
    s += fmt::format("<tr{}>", ANested && f.Placed < p.GetAmount() ? " class=\"short\"" : "");
    s += Cell(std::to_string(i + 1), "number") + Cell(HtmlText(p.GetName())) +
         Cell(std::to_string(p.GetAmount()), "number") +
         (ANested ? Cell(std::to_string(f.Placed), "number placed") : std::string()) +
         Cell(fmt::format("{:.1f}", f.Area), "number") + Cell(fmt::format("{:.1f}", f.Cut.CutLength), "number") +
         Cell(std::to_string(f.Cut.Pierces), "number") + Cell(CompensationHtml(p.GetCompensation()), "compensation") +
         Cell(UserDataHtml(p), "userdata") + "</tr>\n";
    area += f.Area * static_cast<double>(f.Placed);
  }
  s += "</tbody>\n";
  if (ANested)
    s += fmt::format(
        "<tfoot><tr><td></td><td>{} part{}</td><td class=\"number\">{}</td><td class=\"number\">{}</td>"
        "<td class=\"number\">{:.1f} placed</td><td></td><td></td><td></td><td></td></tr></tfoot>\n</table>\n",
        parts.GetCount(), parts.GetCount() == 1 ? "" : "s", AFigures.Required, AFigures.Placed, area);
  else
    s += fmt::format(
        "<tfoot><tr><td></td><td>{} part{}</td><td class=\"number\">{}</td>"
        "<td></td><td></td><td></td><td></td><td></td></tr></tfoot>\n</table>\n",
        parts.GetCount(), parts.GetCount() == 1 ? "" : "s", AFigures.Required);
  return s;
}

std::string PlatesSection(const host::TCADNestDocument& ADocument) {
  std::string s =
      "<h2>Plates</h2>\n<table id=\"plates\">\n<thead><tr><th class=\"number\">#</th><th>Name</th>"
      "<th class=\"number\">Amount (pcs)</th><th class=\"number\">Size (mm)</th>"
      "<th class=\"number\">Margin (mm)</th><th class=\"number\">Gap (mm)</th>"
      "<th class=\"number\">Area (mm&sup2;)</th><th>User data</th></tr></thead>\n<tbody>\n";
  const host::TGksNestPlates& plates = ADocument.NestPlates();
  for (int i = 0; i < plates.GetCount(); ++i) {
    const host::TGksNestPlate& p = *plates.GetPlate(i);
    const host::TRect2D b = p.GetShapes().GetBounds();
    s += "<tr>" + Cell(std::to_string(i + 1), "number") + Cell(HtmlText(p.GetName())) +
         Cell(std::to_string(p.GetAmount()), "number") +
         Cell(b.Empty ? std::string("&mdash;") : fmt::format("{:g} &times; {:g}", b.Width(), b.Height()), "number") +
         Cell(fmt::format("{:g}", p.GetMargin()), "number") + Cell(fmt::format("{:g}", p.GetGapDist()), "number") +
         Cell(fmt::format("{:.1f}", PlateMaterialArea(p)), "number") + Cell(UserDataHtml(p), "userdata") + "</tr>\n";
  }
  return s + "</tbody>\n</table>\n";
}

std::string MessagesSection(const std::vector<host::TShownMessage>& AMessages,
                            const std::vector<std::pair<std::string, std::string>>& AParams) {
  std::string s = "<h2>Messages</h2>\n";
  if (AMessages.empty() && AParams.empty()) return s + "<p id=\"messages\">The import reported nothing.</p>\n";
  s += "<ul id=\"messages\">\n";
  for (const host::TShownMessage& m : AMessages)
    s += fmt::format("<li class=\"message\">{}{}</li>\n", m.Kind != host::TMsgKind::Information ? fmt::format("[kind {}] ", static_cast<int>(m.Kind)) : "",
                     HtmlText(m.Text));
  for (const auto& [name, value] : AParams)
    s += fmt::format("<li class=\"message parameter\">{}: {}</li>\n", HtmlText(name), HtmlText(value));
  return s + "</ul>\n";
}

}  // namespace

std::string ReportDate() {
  std::time_t when = std::time(nullptr);
  if (const char* epoch = std::getenv("SOURCE_DATE_EPOCH"); epoch && *epoch) {
    char* end = nullptr;
    errno = 0;
    const long long seconds = std::strtoll(epoch, &end, 10);
    if (errno == 0 && *end == '\0' && seconds >= 0) when = static_cast<std::time_t>(seconds);
  }
  std::tm utc{};
  if (!gmtime_r(&when, &utc)) return "?";
  return fmt::format("{:04}-{:02}-{:02}", utc.tm_year + 1900, utc.tm_mon + 1, utc.tm_mday);
}

std::string ReportHtml(const std::string& AFileName, const TOpenedDocument& AOpened,
                       const std::vector<host::TShownMessage>& AMessages,
                       const std::vector<std::pair<std::string, std::string>>& AParams,
                       const host::TFigureSettings& ASettings, const TCuttingTable& ACutting) {
  const host::TCADNestDocument& d = *AOpened.Document;
  const TSheetDrawings sheets(d, ASettings);
  const TCuttingEstimate estimate = EstimateCutting(d, sheets.Figures, ACutting);
  // nested: some layout places a part; before that the sheets hold nothing worth a page
  bool nested = false;
  for (const host::TSheetFigures& f : sheets.Figures.Sheets) nested = nested || f.PartCount > 0;
  const std::string material = d.Technical().GetMaterialName();
  const TPageHead head{JobName(d),
                       (material.empty() ? std::string("no material") : HtmlText(material)) + ", " + ThicknessHtml(d),
                       ReportDate(), 1 + (nested ? d.NestResults().GetCount() : 0)};
  std::string plates;
  for (const host::TSheetFigures& f : sheets.Figures.Sheets)
    if (f.PartCount > 0 && plates.find(HtmlText(f.PlateName)) == std::string::npos)
      plates += (plates.empty() ? "" : ", ") + HtmlText(f.PlateName);
  if (plates.empty())
    plates = fmt::format("{} plate{} in the table", d.NestPlates().GetCount(), d.NestPlates().GetCount() == 1 ? "" : "s");

  std::string s =
      "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
      // the page loads and runs nothing: a name in a document can never fetch or execute anything
      "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; style-src 'unsafe-inline'\">\n"
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n";
  // every printed page, also one a long table runs on to, names the job in its foot
  const std::string foot = fmt::format("@page {{ @bottom-left {{ content: {}; }} }}\n",
                                       CssString((head.Job.empty() ? AFileName : head.Job) + " \u00b7 " +
                                                 (material.empty() ? "no material" : material) + " " +
                                                 fmt::format("{:g} mm", d.Technical().GetThickness()) +
                                                 " \u00b7 " + head.Date));
  s += fmt::format("<title>Nest report: {}</title>\n<style>{}{}</style>\n</head>\n<body>\n",
                   HtmlText(head.Job.empty() ? AFileName : head.Job), PageStyle, foot);
  s += "<section class=\"summary\" id=\"summary\">\n" + PageHeadHtml(head, plates, 1) +
       "<h1>Nest report</h1>\n<div class=\"summary-head\">\n" +
       AboutSection(AFileName, AOpened, sheets.Figures, head.Date) +
       (nested ? TotalsSection(sheets.Figures, estimate) : std::string()) + "</div>\n";
  if (!nested)
    s += fmt::format(
        "<p class=\"not-nested\" id=\"not-nested\">Nothing is nested yet: no sheet layout places a part, so there "
        "is nothing to cut and no figure of plates, utilisation or cutting time. Nest the {} part{} on the {} "
        "plate{} first (<code>nestio nest</code>), then report the nested document.</p>\n",
        d.NestParts().GetCount(), d.NestParts().GetCount() == 1 ? "" : "s", d.NestPlates().GetCount(),
        d.NestPlates().GetCount() == 1 ? "" : "s");
  s += PartsSection(d, sheets.Figures, nested) + PlatesSection(d) + MessagesSection(AMessages, AParams) +
       "</section>\n";
  if (nested) s += SheetsSections(d, sheets, estimate, head);
  return s + "</body>\n</html>\n";
}

}  // namespace app::report
