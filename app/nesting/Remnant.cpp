#include "app/nesting/Remnant.h"

#include <cmath>

namespace app::inline nesting {

host::TRect2D CopyBounds(const TJobPart& APart, const TPlacedCopy& ACopy) {
  const double c = std::cos(ACopy.Rotation), s = std::sin(ACopy.Rotation);
  host::TRect2D r;
  for (const host::TPoint2D& p : APart.Outline.Outer)
    r.Include({c * p.X - s * p.Y + ACopy.Offset.X, s * p.X + c * p.Y + ACopy.Offset.Y});
  return r;
}

std::optional<TRemnant> SheetRemnant(const TNestJob& AJob, const TPlannedSheet& ASheet, double AMinShare) {
  const TJobPlate& plate = AJob.Plates[static_cast<std::size_t>(ASheet.Plate)];
  const host::TRect2D& sheet = plate.Bounds;
  double right = sheet.Min.X;
  for (const TPlacedCopy& c : ASheet.Copies) {
    const TJobPart& part = AJob.Parts[static_cast<std::size_t>(c.Part)];
    // the footprint's chords stand inside the true arcs, compensation outside the outline
    right = std::max(right, CopyBounds(part, c).Max.X + part.Grow + part.Outline.ChordTol);
  }
  TRemnant remnant;
  remnant.CutX = right + plate.Gap;
  if (remnant.CutX >= sheet.Max.X) return std::nullopt;
  remnant.Area.Include({remnant.CutX, sheet.Min.Y});
  remnant.Area.Include(sheet.Max);
  const double sheetArea = sheet.Width() * sheet.Height();
  if (sheetArea <= 0.0 || remnant.Area.Width() * remnant.Area.Height() <= AMinShare * sheetArea) return std::nullopt;
  return remnant;
}

}  // namespace app::nesting
