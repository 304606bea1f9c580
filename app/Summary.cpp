#include "app/Summary.h"

#include <fmt/core.h>

#include "app/ReportFigures.h"
#include "app/ResultText.h"
#include "app/SheetSvg.h"
#include "host/SessionInfo.h"
#include "host/UserData.h"

namespace app {

namespace {

// The user data a job ticket attached, as an indented line, or nothing.
std::string UserDataLine(const host::TGksObject& AObject) {
  const auto* data = AObject.GetInfo<host::TJsonUserData>();
  return data ? fmt::format("      user data:    {}\n", data->DescribeJson()) : std::string();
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
                        const std::vector<std::pair<std::string, std::string>>& AParams) {
  const host::TCADNestDocument& d = *AOpened.Document;
  std::string s = AFileName.empty() ? std::string("new nest document\n")
                                    : fmt::format("{} (read by {})\n", AFileName, AOpened.ReaderClass);
  const auto* session = d.Technical().GetInfo<host::TNestSessionInfo>();
  if (session && !session->TaskName.empty()) s += fmt::format("  task:      {}\n", session->TaskName);
  if (!d.Technical().GetMaterialName().empty())
    s += fmt::format("  material:  {} {} mm\n", d.Technical().GetMaterialName(), d.Technical().GetThickness());
  s += fmt::format("  drawing:   {} shapes, {} blocks, {} layers\n", d.MainPortion().GetShapes().GetCount(),
                   d.Blocks().GetCount(), d.Layers().GetCount());
  if (!d.MainPortion().GetName().empty() || !d.Header().DocType.empty())
    s += fmt::format("  document:  \"{}\" {}, channel {}, handle seed {}\n", d.MainPortion().GetName(),
                     d.Header().DocType, d.GetDefaultChannel(), d.GetHandleSeed());
  s += fmt::format("  parts:     {}\n", d.NestParts().GetCount());
  const std::vector<long long> placed = PlacedQuantities(d);
  std::size_t at = 0;
  for (const auto& p : d.NestParts()) {
    s += fmt::format("    {:<24} x{:<5} {} shapes", p->GetName(), p->GetAmount(), p->GetShapes().GetCount());
    // how many the sheets hold, over every sheet times its plate amount
    s += d.NestResults().Empty() ? std::string("\n") : fmt::format(", {} placed\n", placed[at]);
    ++at;
    s += CompensationLine(*p) + UserDataLine(*p);
  }
  s += fmt::format("  plates:    {}\n", d.NestPlates().GetCount());
  for (const auto& p : d.NestPlates()) {
    const host::TRect2D b = p->GetShapes().GetBounds();
    s += fmt::format("    {:<24} x{:<5} {:g} x {:g}\n", p->GetName(), p->GetAmount(), b.Width(), b.Height());
    if (p->GetInfo<host::TJsonUserData>() || p->GetGapDist() != 2.0)
      s += fmt::format("      gap:          {:g}\n", p->GetGapDist());
    s += UserDataLine(*p);
  }
  s += fmt::format("  sheets:    {}\n", d.NestResults().GetCount());
  TAreaCache areas;
  for (const auto& r : d.NestResults()) {
    s += fmt::format("    {:<24} x{:<5} {} placed shapes\n", r->GetPlate() ? r->GetPlate()->GetName() : "(no plate)",
                     r->GetPlateAmount(), r->GetShapes().GetCount());
    s += SheetLayoutText(*r);
    const TSheetUsage usage = SheetUsage(*r, areas);
    s += fmt::format("      utilisation: {:.1f} % ({:.1f} of {:.1f} plate area)\n", usage.Utilisation() * 100.0,
                     usage.PartArea, usage.PlateArea);
  }
  if (!d.NestResults().Empty()) {
    long long required = 0, total = 0;
    for (const auto& p : d.NestParts()) required += p->GetAmount();
    for (const long long n : placed) total += n;
    s += fmt::format("  placed:    {} of {} required parts\n", total, required);
  }
  for (const auto& m : AMessages) s += fmt::format("  message:   {}\n", m.Text);
  for (const auto& [name, value] : AParams) s += fmt::format("  parameter: {} = {}\n", name, value);
  return s;
}

}  // namespace app
