#include "app/views/DocumentText.h"

#include <fmt/core.h>

#include "app/documents/Console.h"
#include "app/cutting/CuttingTime.h"
#include "app/views/JobName.h"
#include "app/views/SheetText.h"
#include "host/model/Figures.h"
#include "host/model/SessionInfo.h"
#include "host/model/UserData.h"

namespace app::inline views {

// Every text that comes from the file goes through OneLine: a name or a
// message can never break or forge a line of the summary.

namespace {

// The user data a job ticket attached, as an indented line, or nothing.
std::string UserDataLine(const host::TGksObject& AObject) {
  const auto* data = AObject.GetInfo<host::TJsonUserData>();
  return data ? fmt::format("      user data:    {}\n", OneLine(data->DescribeJson())) : std::string();
}

// A part's cutting compensation, when one was set.
std::string CompensationLine(const host::TGksNestPart& APart) {
  const host::TCompensation& c = APart.GetCompensation();
  if (c == host::TCompensation()) return {};
  return fmt::format("      compensation: outer {:g}, inner {:g}, style {}, corner {}\n", c.Outer, c.Inner, c.Style,
                     c.Corner);
}

}  // namespace

std::string SummaryText(const std::string& AFileName, const TOpenedDocument& AOpened,
                        const std::vector<host::TShownMessage>& AMessages,
                        const std::vector<std::pair<std::string, std::string>>& AParams,
                        const host::TFigureSettings& ASettings, const TCuttingTable& ACutting) {
  const host::TCADNestDocument& d = *AOpened.Document;
  const host::TDocumentFigures figures = host::DocumentFigures(d, ASettings);
  const TCuttingEstimate estimate = EstimateCutting(d, figures, ACutting);
  std::string s = AFileName.empty() ? std::string("new nest document\n")
                                    : fmt::format("{} (read by {})\n", OneLine(AFileName), AOpened.ReaderClass);
  if (const std::string job = JobName(d); !job.empty()) s += fmt::format("  job:       {}\n", OneLine(job));
  const auto* session = d.Technical().GetInfo<host::TNestSessionInfo>();
  if (session && !session->TaskName.empty()) s += fmt::format("  task:      {}\n", OneLine(session->TaskName));
  if (!d.Technical().GetMaterialName().empty())
    s += fmt::format("  material:  {} {} mm\n", OneLine(d.Technical().GetMaterialName()), d.Technical().GetThickness());
  s += fmt::format("  drawing:   {} shapes, {} blocks, {} layers\n", d.MainPortion().GetShapes().GetCount(),
                   d.Blocks().GetCount(), d.Layers().GetCount());
  if (!d.MainPortion().GetName().empty() || !d.Header().DocType.empty())
    s += fmt::format("  document:  \"{}\" {}, channel {}, handle seed {}\n", OneLine(d.MainPortion().GetName()),
                     OneLine(d.Header().DocType), d.GetDefaultChannel(), d.GetHandleSeed());
  s += fmt::format("  parts:     {}\n", d.NestParts().GetCount());
  std::size_t at = 0;
  for (const auto& p : d.NestParts()) {
    s += fmt::format("    {:<24} x{:<5} {} shapes", OneLine(p->GetName()), p->GetAmount(), p->GetShapes().GetCount());
    // how many the sheets hold, over every sheet times its plate amount
    s += d.NestResults().Empty() ? std::string("\n") : fmt::format(", {} placed\n", figures.Parts[at].Placed);
    ++at;
    s += CompensationLine(*p) + UserDataLine(*p);
  }
  s += fmt::format("  plates:    {}\n", d.NestPlates().GetCount());
  for (const auto& p : d.NestPlates()) {
    const host::TRect2D b = p->GetShapes().GetBounds();
    s += fmt::format("    {:<24} x{:<5} {:g} x {:g}\n", OneLine(p->GetName()), p->GetAmount(), b.Width(), b.Height());
    if (p->GetInfo<host::TJsonUserData>() || p->GetGapDist() != 2.0)
      s += fmt::format("      gap:          {:g}\n", p->GetGapDist());
    s += UserDataLine(*p);
  }
  s += fmt::format("  sheets:    {}\n", d.NestResults().GetCount());
  for (const host::TSheetFigures& f : figures.Sheets) {
    const host::TGksNestResult& r = *d.NestResults().GetResult(f.Index);
    s += fmt::format("    {:<24} x{:<5} {} placed shapes\n", OneLine(f.PlateName), r.GetPlateAmount(), r.GetShapes().GetCount());
    s += SheetLayoutText(r);
    s += fmt::format("      utilisation: {:.1f} % ({:.1f} of {:.1f} plate area; scrap {:.1f})\n",
                     f.Utilisation() * 100.0, f.PartArea, f.PlateArea, f.ScrapArea);
    if (!f.Remnants.empty())
      s += fmt::format("      used length: {:.1f} % ({:.1f} of {:.1f} plate area less remnants)\n",
                       f.UsedUtilisation() * 100.0, f.PartArea, f.UsedArea());
    s += fmt::format("      cutting:     {:.1f} cut length, {} pierces per plate\n", f.Cut.CutLength, f.Cut.Pierces);
    if (f.CutUp.Pierces > 0)
      s += fmt::format("      cut-up line: {:.1f} cut length, {} pierce{} per plate (in the cutting above)\n",
                       f.CutUp.CutLength, f.CutUp.Pierces, f.CutUp.Pierces == 1 ? "" : "s");
    if (estimate.Parameters && f.PartCount > 0) {
      const auto sheet = static_cast<std::size_t>(f.Index);
      s += fmt::format("      time:        {} per plate, {} in all\n", DurationText(estimate.PerPlate[sheet].Seconds()),
                       DurationText(estimate.Sheets[sheet].Seconds()));
    }
    for (const host::TRemnantFigures& rem : f.Remnants)
      s += fmt::format("      remnant:     {:g} x {:g} ({:.1f})\n", rem.Width, rem.Height, rem.Area);
  }
  if (!d.NestResults().Empty()) {
    s += fmt::format("  placed:    {} of {} required parts\n", figures.Placed, figures.Required);
    s += fmt::format("  totals:    {} sheet layout{} on {} plate{}, utilisation {:.1f} %, cut length {:.1f}, {} pierces\n",
                     figures.SheetCount, figures.SheetCount == 1 ? "" : "s", figures.PlatesUsed,
                     figures.PlatesUsed == 1 ? "" : "s", figures.Utilisation() * 100.0, figures.Cut.CutLength,
                     figures.Cut.Pierces);
    if (figures.RemnantArea > 0.0)
      s += fmt::format("  used:      utilisation {:.1f} % of the used length (plates less remnants)\n",
                       figures.UsedUtilisation() * 100.0);
    if (estimate.Parameters)
      s += fmt::format("  time:      {} cutting ({} cut, {} pierce, {} rapid; {} at {:g} mm/min)\n",
                       DurationText(estimate.Job.Seconds()), DurationText(estimate.Job.CutSeconds),
                       DurationText(estimate.Job.PierceSeconds), DurationText(estimate.Job.RapidSeconds),
                       OneLine(estimate.Parameters->Material), estimate.Parameters->Speed);
    else
      s += fmt::format("  time:      no estimate: {}\n", OneLine(estimate.Error));
    if (figures.Weight)
      s += fmt::format("  weight:    {:.1f} kg of parts, {:.1f} kg of plates ({:g} kg/dm3)\n", figures.Weight->PartWeight,
                       figures.Weight->PlateWeight, figures.Weight->Density);
  }
  for (const auto& m : AMessages) s += fmt::format("  message:   {}\n", OneLine(m.Text));
  for (const auto& [name, value] : AParams) s += fmt::format("  parameter: {} = {}\n", OneLine(name), OneLine(value));
  return s;
}

}  // namespace app::views