#include "app/nesting/Job.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "host/core/Exceptions.h"

namespace app::inline nesting {

namespace {

// A length read from a document as a distance to keep: never negative, and
// 0 for a value that is no number at all.
double Distance(double AValue) { return std::isfinite(AValue) ? std::clamp(AValue, 0.0, 1.0e9) : 0.0; }

// An outline with this many vertices or more nests as its convex hull: the
// no-fit polygon of two concave outlines costs the product of their sizes.
constexpr std::size_t MaxConcaveVertices = 1000;

}  // namespace

TNestJob ReadJob(host::TCADNestDocument& ADocument) {
  TNestJob job;
  long long copies = 0;
  for (const auto& p : ADocument.NestParts()) {
    if (p->GetSkip() || p->GetAmount() < 1) continue;
    copies += p->GetAmount();
    if (copies > MaxCopies)
      throw host::EParamError("The document asks for more than " + std::to_string(MaxCopies) +
                              " copies of its parts; a nest places at most that many at once");
    TJobPart part;
    part.Part = p.get();
    part.Amount = p->GetAmount();
    part.Priority = p->GetNestParam().Priority;
    part.Outline = PartOutline(p->GetShapes(), FootprintChordTol);
    std::size_t vertices = part.Outline.Outer.size();
    for (const TRing& h : part.Outline.Holes) vertices += h.size();
    if (vertices >= MaxConcaveVertices) {
      part.Outline.Outer = ConvexHull(part.Outline.Outer);
      part.Outline.Holes.clear();
    }
    const host::TCompensation& c = p->GetCompensation();
    // style 1 offsets the cut outward on outer contours: the part takes that much more sheet
    part.Grow = c.Style == 1 ? Distance(c.Outer) : 0.0;
    part.Gap = Distance(p->GetNestParam().Gap);
    job.Parts.push_back(std::move(part));
  }
  for (const auto& p : ADocument.NestPlates()) {
    if (p->GetSkip() || p->GetAmount() < 1) continue;
    TJobPlate plate;
    plate.Plate = p.get();
    plate.Amount = p->GetAmount();
    plate.Bounds = p->GetShapes().GetBounds();
    plate.Margin = Distance(p->GetMargin());
    plate.Gap = Distance(p->GetGapDist());
    if (plate.Bounds.Empty || !std::isfinite(plate.Bounds.Width()) || !std::isfinite(plate.Bounds.Height())) continue;
    job.Plates.push_back(plate);
  }
  return job;
}

}  // namespace app::nesting
