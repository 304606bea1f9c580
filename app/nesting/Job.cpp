#include "app/nesting/Job.h"

#include <algorithm>

namespace app::inline nesting {

TNestJob ReadJob(host::TCADNestDocument& ADocument) {
  TNestJob job;
  for (const auto& p : ADocument.NestParts()) {
    if (p->GetSkip() || p->GetAmount() < 1) continue;
    TJobPart part;
    part.Part = p.get();
    part.Amount = p->GetAmount();
    part.Priority = p->GetNestParam().Priority;
    part.Outline = PartOutline(p->GetShapes(), FootprintChordTol);
    const host::TCompensation& c = p->GetCompensation();
    // style 1 offsets the cut outward on outer contours: the part takes that much more sheet
    part.Grow = c.Style == 1 ? std::max(c.Outer, 0.0) : 0.0;
    part.Gap = std::max(p->GetNestParam().Gap, 0.0);
    job.Parts.push_back(std::move(part));
  }
  for (const auto& p : ADocument.NestPlates()) {
    if (p->GetSkip() || p->GetAmount() < 1) continue;
    TJobPlate plate;
    plate.Plate = p.get();
    plate.Amount = p->GetAmount();
    plate.Bounds = p->GetShapes().GetBounds();
    plate.Margin = std::max(p->GetMargin(), 0.0);
    plate.Gap = std::max(p->GetGapDist(), 0.0);
    if (plate.Bounds.Empty) continue;
    job.Plates.push_back(plate);
  }
  return job;
}

}  // namespace app::nesting
