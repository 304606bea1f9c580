#include "app/nesting/Engine.h"

#include <algorithm>
#include <cmath>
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
  ClipperLib::ReversePath(grown.Contour);
  grown.Contour.push_back(grown.Contour.front());
  for (ClipperLib::Path& h : holes) {
    ClipperLib::ReversePath(h);
    h.push_back(h.front());
    grown.Holes.push_back(std::move(h));
  }
  return grown;
}

libnest2d::NfpPlacer::Config MakeConfig(const TEngineRun& ARun) {
  libnest2d::NfpPlacer::Config placement;
  placement.rotations.clear();
  for (const double r : ARun.Rotations) placement.rotations.emplace_back(r);
  placement.accuracy = static_cast<float>(ARun.Accuracy);
  placement.parallel = false;  // one thread per attempt (app/nesting/EngineNfp.h)
  if (ARun.Objective == TPlacementObjective::Edge) {
    // absolute positions: the pile stays where it was put, against the left edge
    placement.alignment = Alignment::DONT_ALIGN;
    placement.starting_point = Alignment::BOTTOM_LEFT;
    const double width = ARun.Width * EngineScale, height = ARun.Height * EngineScale;
    const TEdgeObjective edge = ARun.Edge;
    placement.object_function = [edge, width, height](const EngineItem& AItem) {
      const auto box = AItem.boundingBox();
      return edge(static_cast<double>(box.minCorner().X), static_cast<double>(box.minCorner().Y),
                  static_cast<double>(box.maxCorner().X), static_cast<double>(box.maxCorner().Y), width, height);
    };
  }
  return placement;
}

}  // namespace

std::vector<TEnginePlacement> RunEngine(const std::vector<TEngineItem>& AItems, const TEngineRun& ARun) {
  std::vector<EngineItem> items;
  items.reserve(AItems.size());
  for (const TEngineItem& a : AItems) items.emplace_back(Grown(EnginePolygon(a), ToEngine(a.Inflation)));
  const libnest2d::Box bin(libnest2d::Point{0, 0}, libnest2d::Point{ToEngine(ARun.Width), ToEngine(ARun.Height)});
  const libnest2d::NfpPlacer::Config config = MakeConfig(ARun);
  const double binArea = static_cast<double>(bin.width()) * static_cast<double>(bin.height());

  // The engine's first-fit selection, one sheet at a time: every item still
  // waiting, in order, tries the sheet; what fails waits for the next one.
  // Each sheet so sees what it would see under first fit, but a full sheet
  // is not asked again, no sheet is opened past the amount, and an item
  // larger than a sheet's free area, or of a kind that found no room on it,
  // skips it.
  std::vector<TEnginePlacement> placements(items.size());
  std::vector<std::size_t> waiting(items.size());
  for (std::size_t i = 0; i < items.size(); ++i) waiting[i] = i;
  bool stopped = false;
  for (int sheet = 0; sheet < ARun.MaxSheets && !waiting.empty() && !stopped; ++sheet) {
    std::vector<std::size_t> left;
    {
      libnest2d::NfpPlacer placer(bin);
      placer.configure(config);
      double free = binArea;
      std::set<int> full;  // kinds that found no room here
      for (const std::size_t i : waiting) {
        stopped = stopped || (ARun.Stop && ARun.Stop());
        const int kind = AItems[i].Kind;
        if (stopped || full.count(kind) > 0 || items[i].area() > free || !placer.pack(items[i])) {
          if (!stopped) full.insert(kind);
          left.push_back(i);
          continue;
        }
        placements[i].Bin = sheet;
        free -= items[i].area();
      }
    }  // the placer's last word: the engine's own objective aligns the pile here
    if (left.size() == waiting.size()) break;  // nothing fits an empty sheet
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
