#include "app/cutting/CuttingTime.h"

#include <cmath>

#include <fmt/core.h>

#include "app/cutting/CuttingOrder.h"
#include "host/core/Parallel.h"

namespace app::inline cutting {

TCuttingTime& TCuttingTime::operator+=(const TCuttingTime& AOther) {
  CutSeconds += AOther.CutSeconds;
  PierceSeconds += AOther.PierceSeconds;
  RapidSeconds += AOther.RapidSeconds;
  RapidLength += AOther.RapidLength;
  return *this;
}

TCuttingTime TCuttingTime::Times(long long ACount) const {
  const auto n = static_cast<double>(ACount);
  return {CutSeconds * n, PierceSeconds * n, RapidSeconds * n, RapidLength * n};
}

TCuttingEstimate EstimateCutting(const host::TCADNestDocument& ADocument, const host::TDocumentFigures& AFigures,
                                 const TCuttingTable& ATable) {
  TCuttingEstimate out;
  TCuttingTable::TLookup found =
      ATable.Lookup(ADocument.Technical().GetMaterialName(), ADocument.Technical().GetThickness());
  out.Error = std::move(found.Error);
  if (!found.Parameters) return out;
  out.Parameters = found.Parameters;
  const TCuttingParameters& p = *out.Parameters;
  const host::TGksNestResults& results = ADocument.NestResults();
  // the cutting order of every sheet on its own, side by side on the pool;
  // the sums below in sheet order, whatever the threads
  std::vector<double> rapids(AFigures.Sheets.size(), 0.0);
  host::ParallelFor(rapids.size(), host::WorkerThreads(), [&](std::size_t i) {
    const host::TSheetFigures& f = AFigures.Sheets[i];
    if (f.PartCount > 0) rapids[i] = CuttingOrder(ADocument, *results.GetResult(f.Index)).RapidLength;
  });
  for (std::size_t i = 0; i < rapids.size(); ++i) {
    const host::TSheetFigures& f = AFigures.Sheets[i];
    TCuttingTime t;
    if (f.PartCount > 0) {
      t.RapidLength = rapids[i];
      t.CutSeconds = f.Cut.CutLength / p.Speed * 60.0;
      t.PierceSeconds = static_cast<double>(f.Cut.Pierces) * p.PierceTime;
      t.RapidSeconds = t.RapidLength / p.RapidSpeed * 60.0;
    }
    out.PerPlate.push_back(t);
    out.Sheets.push_back(t.Times(f.Plates));
    out.Job += out.Sheets.back();
  }
  return out;
}

std::string DurationText(double ASeconds) {
  if (!std::isfinite(ASeconds) || ASeconds < 0.0) return "?";
  const auto s = static_cast<long long>(std::llround(ASeconds));
  if (s < 60) return fmt::format("{} s", s);
  if (s < 3600) return fmt::format("{} min {:02} s", s / 60, s % 60);
  const long long m = (s + 30) / 60;
  return fmt::format("{} h {:02} min", m / 60, m % 60);
}

}  // namespace app::cutting
