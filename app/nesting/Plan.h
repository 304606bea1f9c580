#pragma once
// A nest worked out for a job: which copy of which part lies where on which
// sheet, and what could not be placed, with the reason.

#include <string>
#include <vector>

#include "host/geometry/Geometry.h"

namespace app::inline nesting {

// One placed copy: the part's point p lands on R(Rotation)·p + Offset, in
// the plate's coordinates.
struct TPlacedCopy {
  int Part = 0;  // index into TNestJob::Parts
  double Rotation = 0.0;
  host::TPoint2D Offset;
  // Copies of one sheet with the same Group (0 and up) were placed edge to
  // edge and share those edges (common-line cutting); -1 for a copy alone.
  int Group = -1;
};

struct TPlannedSheet {
  int Plate = 0;  // index into TNestJob::Plates
  std::vector<TPlacedCopy> Copies;
};

struct TUnplaced {
  int Part = 0;  // index into TNestJob::Parts
  int Count = 0;
  std::string Reason;
};

struct TNestPlan {
  std::vector<TPlannedSheet> Sheets;  // grouped by plate, in plate order
  std::vector<TUnplaced> Unplaced;
  std::vector<std::string> PlateReasons;  // why each plate used was taken, a line each
  int Attempts = 0;       // orderings tried, one the time bound cut short included
  bool TimedOut = false;  // the time bound ended the search
  double Seconds = 0.0;
  int PlacedCount() const;
};

}  // namespace app::nesting
