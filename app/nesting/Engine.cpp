#include "app/nesting/Engine.h"

#include <cmath>

#include <libnest2d/common.hpp>

namespace libnest2d {
// The engine's angle type converts to double both ways, which makes its
// comparisons ambiguous under C++20's rewritten operators; one exact
// overload, seen before the engine's templates, settles them.
inline bool operator!=(const Radians& A, const Radians& B) { return static_cast<double>(A) != static_cast<double>(B); }
inline bool operator==(const Radians& A, const Radians& B) { return static_cast<double>(A) == static_cast<double>(B); }
}  // namespace libnest2d

#include <libnest2d/libnest2d.hpp>

namespace app::nesting {

namespace {

using EngineItem = libnest2d::Item;
using EngineConfig = libnest2d::NestConfig<libnest2d::NfpPlacer, libnest2d::FirstFitSelection>;
using Alignment = libnest2d::NfpPlacer::Config::Alignment;

ClipperLib::cInt ToEngine(double AValue) { return static_cast<ClipperLib::cInt>(std::llround(AValue * EngineScale)); }

// The engine's clipper backend wants outer contours clockwise and closed.
ClipperLib::Polygon EnginePolygon(const TRing& ARing) {
  ClipperLib::Polygon polygon;
  for (auto p = ARing.rbegin(); p != ARing.rend(); ++p) polygon.Contour.push_back({ToEngine(p->X), ToEngine(p->Y)});
  if (!polygon.Contour.empty()) polygon.Contour.push_back(polygon.Contour.front());
  return polygon;
}

EngineConfig MakeConfig(const TEngineRun& ARun) {
  EngineConfig config;
  auto& placement = config.placer_config;
  placement.rotations.clear();
  for (const double r : ARun.Rotations) placement.rotations.emplace_back(r);
  placement.accuracy = static_cast<float>(ARun.Accuracy);
  placement.parallel = ARun.Parallel;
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
  return config;
}

}  // namespace

std::vector<TEnginePlacement> RunEngine(const std::vector<TEngineItem>& AItems, const TEngineRun& ARun) {
  std::vector<EngineItem> items;
  items.reserve(AItems.size());
  for (const TEngineItem& a : AItems) {
    EngineItem item(EnginePolygon(a.Outline));
    if (a.Inflation > 0.0) {
      // grown here rather than by the engine, which places a sheet's first
      // part by its outline before growth and so lets the growth stick out
      item.inflation(ToEngine(a.Inflation));
      item = EngineItem(item.transformedShape());
    }
    item.priority(a.Priority);
    items.push_back(std::move(item));
  }
  const libnest2d::Box bin(libnest2d::Point{0, 0}, libnest2d::Point{ToEngine(ARun.Width), ToEngine(ARun.Height)});
  libnest2d::NestControl control;
  if (ARun.Stop) control.stopcond = ARun.Stop;
  if (ARun.Progress) control.progressfn = [progress = ARun.Progress](unsigned ALeft) { progress(int(ALeft)); };
  libnest2d::nest(items, bin, 0, MakeConfig(ARun), control);

  std::vector<TEnginePlacement> placements(items.size());
  for (std::size_t i = 0; i < items.size(); ++i) {
    const EngineItem& item = items[i];
    placements[i].Bin = item.binId();
    const libnest2d::Radians angle = item.rotation();
    const double rotation = angle;
    placements[i].Rotation = rotation;
    placements[i].Offset = {static_cast<double>(item.translation().X) / EngineScale,
                            static_cast<double>(item.translation().Y) / EngineScale};
  }
  return placements;
}

}  // namespace app::nesting
