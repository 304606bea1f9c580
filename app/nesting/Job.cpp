#include "app/nesting/Job.h"

#include <algorithm>
#include <cmath>
#include <string>

#include <fmt/core.h>

#include "host/core/Exceptions.h"

namespace app::inline nesting {

namespace {

// A length read from a document as a distance to keep: never negative, and
// 0 for a value that is no number at all.
double Distance(double AValue) { return std::isfinite(AValue) ? std::clamp(AValue, 0.0, 1.0e9) : 0.0; }

// An outline with this many vertices or more nests as its convex hull: the
// no-fit polygon of two concave outlines costs the product of their sizes.
constexpr std::size_t MaxConcaveVertices = 1000;

bool Finite(const TRing& ARing) {
  return std::all_of(ARing.begin(), ARing.end(),
                     [](const host::TPoint2D& p) { return std::isfinite(p.X) && std::isfinite(p.Y); });
}

host::TRect2D RingBounds(const TRing& ARing) {
  host::TRect2D b;
  for (const host::TPoint2D& p : ARing) b.Include(p);
  return b;
}

// The outline of APart checked and made ready for the search: a clear error
// for coordinates the engine cannot take, no usable area for one thinner
// than its unit, holes too narrow to matter left out, long rings simplified.
void PrepareOutline(TJobPart& APart) {
  TOutline& o = APart.Outline;
  const std::string name = APart.Part->GetName();
  bool finite = Finite(o.Outer);
  for (const TRing& h : o.Holes) finite = finite && Finite(h);
  if (!finite || !std::isfinite(o.Area))
    throw host::EParamError("Part \"" + name + "\" has coordinates that are no finite number");
  if (o.Empty()) return;
  const host::TRect2D b = RingBounds(o.Outer);
  const double reach = std::max({std::fabs(b.Min.X), std::fabs(b.Min.Y), std::fabs(b.Max.X), std::fabs(b.Max.Y)});
  if (reach > MaxExtent)
    throw host::EParamError(fmt::format("Part \"{}\" reaches {:g} from its origin; a nest takes parts within {:g}", name,
                                        reach, MaxExtent));
  if (b.Width() < MinFeature || b.Height() < MinFeature || o.Area < MinFeature * MinFeature) {
    o = {};
    APart.TooThin = true;
    return;
  }
  std::erase_if(o.Holes, [](const TRing& h) {
    const host::TRect2D hb = RingBounds(h);
    return hb.Width() < MinFeature || hb.Height() < MinFeature;
  });
  bool simplified = false;
  auto simplify = [&simplified](TRing& ARing) {
    if (ARing.size() <= SimplifyFromVertices) return;
    TRing fewer = Simplified(ARing, FootprintChordTol);
    simplified = simplified || fewer.size() < ARing.size();
    ARing = std::move(fewer);
  };
  simplify(o.Outer);
  for (TRing& h : o.Holes) simplify(h);
  if (simplified) o.ChordTol += FootprintChordTol;
}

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
    PrepareOutline(part);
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
    if (plate.Bounds.Empty) continue;
    const double w = plate.Bounds.Width(), h = plate.Bounds.Height();
    if (!std::isfinite(plate.Bounds.Min.X) || !std::isfinite(plate.Bounds.Min.Y) || !std::isfinite(w) ||
        !std::isfinite(h))
      throw host::EParamError("Plate \"" + p->GetName() + "\" has coordinates that are no finite number");
    if (w > MaxExtent || h > MaxExtent)
      throw host::EParamError(fmt::format("Plate \"{}\" is {:g} x {:g}; a nest takes plates of at most {:g} a side",
                                          p->GetName(), w, h, MaxExtent));
    job.Plates.push_back(plate);
  }
  return job;
}

}  // namespace app::nesting
