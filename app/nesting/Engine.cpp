#include "app/nesting/Engine.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>

#include <libnest2d/common.hpp>

namespace libnest2d {
// The engine's angle type converts to double both ways, which makes its
// comparisons ambiguous under C++20's rewritten operators; one exact
// overload, seen before the engine's templates, settles them.
inline bool operator!=(const Radians& A, const Radians& B) { return static_cast<double>(A) != static_cast<double>(B); }
inline bool operator==(const Radians& A, const Radians& B) { return static_cast<double>(A) == static_cast<double>(B); }
}  // namespace libnest2d

#include "app/nesting/EngineNfp.h"

#include <libnest2d/libnest2d.hpp>

#include "app/nesting/EngineWindow.h"

namespace app::inline nesting {

namespace {

using EngineItem = libnest2d::Item;
using Alignment = libnest2d::NfpPlacer::Config::Alignment;

ClipperLib::cInt ToEngine(double AValue) { return static_cast<ClipperLib::cInt>(std::llround(AValue * EngineScale)); }

ClipperLib::Path EnginePath(const TRing& ARing, bool AReversed) {
  ClipperLib::Path path;
  for (const host::TPoint2D& p : ARing) path.push_back({ToEngine(p.X), ToEngine(p.Y)});
  if (AReversed) std::reverse(path.begin(), path.end());
  if (!path.empty()) path.push_back(path.front());
  return path;
}

// The engine's clipper backend wants outer contours clockwise and holes
// counter-clockwise, both closed; ours all run counter-clockwise.
ClipperLib::Polygon EnginePolygon(const TEngineItem& AItem) {
  ClipperLib::Polygon polygon;
  polygon.Contour = EnginePath(AItem.Outline, true);
  for (const TRing& h : AItem.Holes) polygon.Holes.push_back(EnginePath(h, false));
  return polygon;
}

// APolygon grown by ADistance on every side, its holes shrunk by as much.
// Done here rather than by the engine, which places a sheet's first part by
// its outline before growth (so the growth sticks out of the sheet) and
// keeps a grown polygon's old holes beside the shrunk ones.
// Empty (no contour) when the offset leaves nothing, as it may for an
// outline thinner than the engine's unit.
ClipperLib::Polygon Grown(const ClipperLib::Polygon& APolygon, ClipperLib::cInt ADistance) {
  if (ADistance <= 0) return APolygon;
  ClipperLib::ClipperOffset offset;
  offset.AddPath(APolygon.Contour, ClipperLib::jtMiter, ClipperLib::etClosedPolygon);
  offset.AddPaths(APolygon.Holes, ClipperLib::jtMiter, ClipperLib::etClosedPolygon);
  ClipperLib::Paths rings;
  offset.Execute(rings, static_cast<double>(ADistance));
  // clipper's outer rings run counter-clockwise; the largest is the contour
  ClipperLib::Polygon grown;
  double largest = 0.0;
  ClipperLib::Paths holes;
  for (ClipperLib::Path& ring : rings) {
    const double area = ClipperLib::Area(ring);
    if (area > largest) {
      largest = area;
      grown.Contour = ring;
    } else if (area < 0.0) {
      holes.push_back(std::move(ring));
    }
  }
  if (grown.Contour.size() < 3) return {};
  ClipperLib::ReversePath(grown.Contour);
  grown.Contour.push_back(grown.Contour.front());
  for (ClipperLib::Path& h : holes) {
    ClipperLib::ReversePath(h);
    h.push_back(h.front());
    grown.Holes.push_back(std::move(h));
  }
  return grown;
}

// The placer's configuration for a window of the sheet from ALeft (engine
// units) to its right edge: the objective sees the window as the usable area.
libnest2d::NfpPlacer::Config MakeConfig(const TEngineRun& ARun, ClipperLib::cInt ALeft) {
  libnest2d::NfpPlacer::Config placement;
  placement.rotations.clear();
  for (const double r : ARun.Rotations) placement.rotations.emplace_back(r);
  placement.accuracy = static_cast<float>(ARun.Accuracy);
  placement.parallel = false;  // the no-fit polygons go to the pool (app/nesting/EngineNfp.h)
  if (ARun.Objective == TPlacementObjective::Edge) {
    // absolute positions: the pile stays where it was put, against the left edge
    placement.alignment = Alignment::DONT_ALIGN;
    placement.starting_point = Alignment::BOTTOM_LEFT;
    const double left = static_cast<double>(ALeft);
    const double width = ARun.Width * EngineScale - left, height = ARun.Height * EngineScale;
    const TEdgeObjective edge = ARun.Edge;
    placement.object_function = [edge, left, width, height](const EngineItem& AItem) {
      engine_nfp::StopPoint();
      const auto box = AItem.boundingBox();
      return edge(static_cast<double>(box.minCorner().X) - left, static_cast<double>(box.minCorner().Y),
                  static_cast<double>(box.maxCorner().X) - left, static_cast<double>(box.maxCorner().Y), width,
                  height);
    };
  }
  return placement;
}

// The engine puts a sheet's first part as it is turned, trying no other
// orientation: ten 400 x 300 parts on a 1000 x 500 sheet went two to the
// sheet as drawn where three fit turned by 90 degrees. So under the edge
// objective the first part is turned first to the orientation the objective
// likes best in the sheet's corner (the narrowest, so the pile starts
// against the left edge); ties keep the earlier orientation.
void TurnForAnEmptySheet(EngineItem& AItem, const TEngineRun& ARun) {
  if (ARun.Objective != TPlacementObjective::Edge) return;
  const double width = ARun.Width * EngineScale, height = ARun.Height * EngineScale;
  double best = std::numeric_limits<double>::infinity();
  double turn = 0.0;
  for (const double r : ARun.Rotations) {
    EngineItem probe(AItem.rawShape());
    probe.rotation(libnest2d::Radians(r));
    const libnest2d::Box box = probe.boundingBox();
    const double w = static_cast<double>(box.width()), h = static_cast<double>(box.height());
    const double score = w <= width && h <= height ? ARun.Edge(0.0, 0.0, w, h, width, height)
                                                   : std::numeric_limits<double>::infinity();
    if (score < best - 1e-12) {
      best = score;
      turn = r;
    }
  }
  AItem.rotation(libnest2d::Radians(turn));
}

}  // namespace

std::vector<TEnginePlacement> RunEngine(const std::vector<TEngineItem>& AItems, const TEngineRun& ARun) {
  const engine_nfp::TStopScope stopScope(ARun.Stop ? &ARun.Stop : nullptr);
  std::vector<EngineItem> items;
  items.reserve(AItems.size());
  for (const TEngineItem& a : AItems) items.emplace_back(Grown(EnginePolygon(a), ToEngine(a.Inflation)));
  const auto configFor = [&ARun](ClipperLib::cInt ALeft) { return MakeConfig(ARun, ALeft); };
  const ClipperLib::cInt width = ToEngine(ARun.Width), height = ToEngine(ARun.Height);
  const double binArea = static_cast<double>(width) * static_cast<double>(height);
  // the engine's own objective centres the pile at the end: it needs the whole sheet in one placer
  const std::size_t windowItems = ARun.Objective == TPlacementObjective::Edge ? ARun.WindowItems : 0;
  // items whose bounds fit the sheet in some orientation; the others never try
  std::vector<bool> fitsSheet(items.size(), false);
  for (std::size_t i = 0; i < items.size(); ++i)
    for (const double r : ARun.Rotations) {
      if (items[i].rawShape().Contour.empty()) break;  // nothing the engine can place
      EngineItem probe(items[i].rawShape());
      probe.rotation(libnest2d::Radians(r));
      const libnest2d::Box box = probe.boundingBox();
      fitsSheet[i] = fitsSheet[i] || (box.width() <= width && box.height() <= height);
    }

  // The engine's first-fit selection, one sheet at a time: every item still
  // waiting, in order, tries the sheet; what fails waits for the next one.
  // Each sheet so sees what it would see under first fit, but a full sheet
  // is not asked again, no sheet is opened past the amount, and an item
  // larger than a sheet's free area, of a kind that found no room on it, or
  // not much smaller than one that found none (FailedShare), skips it: on a
  // nearly full sheet, a search that finds no room costs the engine the
  // most, and in a falling order the parts after a failed one are like it.
  std::vector<TEnginePlacement> placements(items.size());
  std::vector<std::size_t> waiting(items.size());
  for (std::size_t i = 0; i < items.size(); ++i) waiting[i] = i;
  bool stopped = false;
  for (int sheet = 0; sheet < ARun.MaxSheets && !waiting.empty() && !stopped; ++sheet) {
    std::vector<std::size_t> left;
    engine_window::TSheetWindow window(width, height, configFor, windowItems);
    double free = binArea;
    std::set<int> full;  // kinds that found no room here
    // the smallest area that found no room on the sheet holding something
    // (the engine puts a sheet's first part only as it is turned)
    double failed = std::numeric_limits<double>::infinity();
    bool empty = true;
    for (const std::size_t i : waiting) {
      stopped = stopped || (ARun.Stop && ARun.Stop());
      const int kind = AItems[i].Kind;
      const double area = items[i].area();
      const bool skip = stopped || !fitsSheet[i] || full.count(kind) > 0 || area > free ||
                        area >= ARun.FailedShare * failed;
      bool ok = false;
      try {
        if (!skip && empty) TurnForAnEmptySheet(items[i], ARun);
        ok = !skip && window.Pack(items[i]);
      } catch (...) {
        // The time bound ended this placement (the engine's optimiser passes
        // the stop on as a failure of its own): the item and the rest wait.
        if (!ARun.Stop || !ARun.Stop()) throw;
        stopped = true;
      }
      if (!ok) {
        if (!stopped) full.insert(kind);
        if (!skip && !empty) failed = std::min(failed, area);
        left.push_back(i);
        continue;
      }
      placements[i].Bin = sheet;
      free -= area;
      empty = false;
    }  // the window's last word: the engine's own objective aligns the pile here
    if (left.size() == waiting.size() && !stopped) break;  // nothing fits an empty sheet
    waiting = std::move(left);
  }

  for (std::size_t i = 0; i < items.size(); ++i) {
    if (placements[i].Bin < 0) continue;
    const EngineItem& item = items[i];
    const libnest2d::Radians angle = item.rotation();
    const double rotation = angle;
    placements[i].Rotation = rotation;
    placements[i].Offset = {static_cast<double>(item.translation().X) / EngineScale,
                            static_cast<double>(item.translation().Y) / EngineScale};
  }
  return placements;
}

}  // namespace app::nesting
