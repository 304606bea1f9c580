#include "app/report/ReportSheets.h"

#include <algorithm>
#include <vector>

#include <fmt/core.h>

#include "app/report/HtmlPieces.h"
#include "host/core/Parallel.h"
#include "host/shapes/Area.h"

namespace app::inline report {

namespace {

std::string Row(const char* ATerm, const std::string& AHtml) {
  return fmt::format("<dt>{}</dt><dd>{}</dd>\n", ATerm, AHtml);
}

std::string SheetFigures(const host::TSheetFigures& AFigures, const TCuttingEstimate& AEstimate) {
  std::string s = "<dl class=\"figures sheet-figures\">\n";
  s += Row("Plate", fmt::format("{} &times; {} mm, <span class=\"plate-amount\">{}</span> plate{}{}",
                                fmt::format("{:g}", AFigures.PlateWidth), fmt::format("{:g}", AFigures.PlateHeight),
                                AFigures.Plates, AFigures.Plates == 1 ? "" : "s",
                                AFigures.PartCount == 0 ? " (empty: nothing placed, no plate cut)" : ""));
  s += Row("Parts", fmt::format("{} per plate, {} in all", AFigures.PartCount,
                                static_cast<long long>(AFigures.PartCount) * AFigures.Plates));
  s += Row("Utilisation", UtilisationHtml(AFigures.Utilisation(), AFigures.UsedUtilisation(), AFigures.RemnantArea));
  s += Row("Scrap", AreaText(AFigures.ScrapArea) + " per plate");
  s += Row("Cut length", fmt::format("{} per plate, {} in all{}", LengthText(AFigures.Cut.CutLength),
                                     LengthText(AFigures.Cut.CutLength * AFigures.Plates),
                                     SharedOnceHtml(AFigures.Cut.CutLength, AFigures.SharedEdgeLength)));
  s += Row("Pierces", fmt::format("<span class=\"pierces\">{}</span> per plate, {} in all", AFigures.Cut.Pierces,
                                  AFigures.Cut.Pierces * AFigures.Plates));
  if (AFigures.CutUp.Pierces > 0) s += Row("Cut-up line", CutUpHtml(AFigures.CutUp) + " per plate");
  const auto at = static_cast<std::size_t>(AFigures.Index);
  if (AFigures.PartCount > 0 && at < AEstimate.Sheets.size())
    s += Row("Cutting time", fmt::format("<span class=\"cutting-time\">{}</span> per plate, {} in all",
                                         TimeHtml(AEstimate, AEstimate.PerPlate[at]),
                                         TimeHtml(AEstimate, AEstimate.Sheets[at])));
  if (AFigures.SharedEdgeLength > 0.0) s += Row("Shared edges", LengthText(AFigures.SharedEdgeLength) + " per plate");
  std::string remnants;
  for (const host::TRemnantFigures& r : AFigures.Remnants)
    remnants += fmt::format("{}<span class=\"remnant\">{:g} &times; {:g}</span>", remnants.empty() ? "" : ", ",
                            r.Width, r.Height);
  s += Row("Remnants", remnants.empty() ? std::string("&mdash;") : remnants);
  return s + "</dl>\n";
}

std::string PartList(const host::TSheetFigures& AFigures) {
  std::string s =
      "<table class=\"sheet-parts\">\n<thead><tr><th class=\"number\">#</th><th>Part</th>"
      "<th class=\"number\">Per plate (pcs)</th><th class=\"number\">Total (pcs)</th></tr></thead>\n<tbody>\n";
  for (const host::TPlacedCount& p : AFigures.Parts)
    s += fmt::format(
        "<tr><td class=\"number\">{}</td><td>{}</td><td class=\"number\">{}</td><td class=\"number\">{}</td></tr>\n",
        p.PartIndex >= 0 ? std::to_string(p.PartIndex + 1) : std::string("?"), HtmlText(p.Name), p.PerPlate,
        p.Total);
  return s + fmt::format(
                 "</tbody>\n<tfoot><tr><td></td><td>on this sheet</td><td class=\"number\">{}</td>"
                 "<td class=\"number\">{}</td></tr></tfoot>\n</table>\n",
                 AFigures.PartCount, static_cast<long long>(AFigures.PartCount) * AFigures.Plates);
}

}  // namespace

std::string UtilisationHtml(double AOfPlate, double AOfUsed, double ARemnantArea) {
  std::string s = fmt::format("<span class=\"utilisation\">{:.1f} %</span> of the plate", AOfPlate * 100.0);
  if (ARemnantArea > 0.0)
    s += fmt::format(", <span class=\"used-utilisation\">{:.1f} %</span> of the used length (less remnants)",
                     AOfUsed * 100.0);
  return s;
}

std::string CutUpHtml(const host::TCutFigures& ACutUp) {
  return fmt::format("<span class=\"cutup-length\">{}</span>, {} pierce{} (counted in the cut length and pierces)",
                     LengthText(ACutUp.CutLength), ACutUp.Pierces, ACutUp.Pierces == 1 ? "" : "s");
}

std::string SharedOnceHtml(double ACutLength, double ASharedLength) {
  if (!(ASharedLength > 0.0)) return {};
  return fmt::format("; <span class=\"common-line-cut\">{}</span> with the shared edges cut once",
                     LengthText(std::max(ACutLength - ASharedLength, 0.0)));
}

std::string TimeHtml(const TCuttingEstimate& AEstimate, const TCuttingTime& ATime) {
  return AEstimate.Parameters ? HtmlText(DurationText(ATime.Seconds())) : std::string("&mdash;");
}

std::string PageHeadHtml(const TPageHead& AHead, const std::string& APlateHtml, int APage) {
  return fmt::format(
      "<div class=\"page-head\"><span class=\"job\">{}</span><span class=\"material\">{}</span>"
      "<span class=\"plate\">{}</span><span class=\"date\">{}</span>"
      "<span class=\"page\">page {} of {}</span></div>\n",
      AHead.Job.empty() ? std::string("(no job name)") : HtmlText(AHead.Job), AHead.Material, APlateHtml,
      HtmlText(AHead.Date), APage, AHead.Pages);
}

std::string AreaText(double ASquareMillimetres) { return fmt::format("{:.2f} m&sup2;", ASquareMillimetres / 1e6); }

std::string LengthText(double AMillimetres) { return fmt::format("{:.1f} m", AMillimetres / 1e3); }

double PlateMaterialArea(const host::TGksNestPlate& APlate) { return host::MaterialArea(APlate.GetShapes()); }

std::string SheetsSections(const host::TCADNestDocument& ADocument, const TSheetDrawings& ASheets,
                           const TCuttingEstimate& AEstimate, const TPageHead& AHead) {
  const host::TGksNestResults& results = ADocument.NestResults();
  // the drawings side by side on the pool, the page in sheet order
  std::vector<std::string> drawings(static_cast<std::size_t>(std::max(results.GetCount(), 0)));
  host::ParallelFor(drawings.size(), host::WorkerThreads(), [&](std::size_t i) {
    const int at = static_cast<int>(i);
    drawings[i] =
        InlineSvg(SheetSvg(ADocument, *results.GetResult(at), at, ASheets), fmt::format("sheet-{}-drawing", at + 1));
  });
  std::string s;
  for (int i = 0; i < results.GetCount(); ++i) {
    const host::TSheetFigures& f = ASheets.Figures.Sheets[static_cast<std::size_t>(i)];
    s += fmt::format("<section class=\"sheet\" id=\"sheet-{}\">\n", i + 1);
    s += PageHeadHtml(AHead,
                      fmt::format("{} ({} &times; {} mm)", HtmlText(f.PlateName), fmt::format("{:g}", f.PlateWidth),
                                  fmt::format("{:g}", f.PlateHeight)),
                      i + 2);
    s += fmt::format("<h3>Sheet {} of {}: {}</h3>\n", i + 1, results.GetCount(), HtmlText(f.PlateName));
    std::string& drawing = drawings[static_cast<std::size_t>(i)];
    s += "<div class=\"sheet-body\">\n";
    s += drawing;
    std::string().swap(drawing);
    s += "\n<div class=\"sheet-side\">\n" + SheetFigures(f, AEstimate) + PartList(f) + "</div>\n</div>\n</section>\n";
  }
  return s;
}

}  // namespace app::report