#include "app/nesting/Engine.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "app/nesting/EngineAdapter.h"
#include "host/core/Operation.h"
#include "host/core/Parallel.h"

namespace app::inline nesting {

namespace {

// the tags under which an operation keeps a run's context and a nest's cache
constexpr char RunContextTag = 0;
constexpr char NfpCacheTag = 0;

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
engine_adapter::TShape EnginePolygon(const TEngineItem& AItem) {
  engine_adapter::TShape polygon;
  polygon.Kind = AItem.Kind;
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
engine_adapter::TShape Grown(const engine_adapter::TShape& APolygon, ClipperLib::cInt ADistance) {
  if (ADistance <= 0) return APolygon;
  ClipperLib::ClipperOffset offset;
  offset.AddPath(APolygon.Contour, ClipperLib::jtMiter, ClipperLib::etClosedPolygon);
  offset.AddPaths(APolygon.Holes, ClipperLib::jtMiter, ClipperLib::etClosedPolygon);
  ClipperLib::Paths rings;
  offset.Execute(rings, static_cast<double>(ADistance));
  // clipper's outer rings run counter-clockwise; the largest is the contour
  engine_adapter::TShape grown;
  grown.Kind = APolygon.Kind;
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
  if (grown.Contour.size() < 3) return {{}, {}, APolygon.Kind};
  ClipperLib::ReversePath(grown.Contour);
  grown.Contour.push_back(grown.Contour.front());
  for (ClipperLib::Path& h : holes) {
    ClipperLib::ReversePath(h);
    h.push_back(h.front());
    grown.Holes.push_back(std::move(h));
  }
  return grown;
}

}  // namespace

std::vector<TEnginePlacement> RunEngine(const std::vector<TEngineItem>& AItems, const TEngineRun& ARun) {
  // the run's context, for the no-fit polygons on every thread that works for it
  auto context = std::make_shared<engine_adapter::TRunContext>();
  context->Stop = ARun.Stop;
  context->Cache = std::static_pointer_cast<engine_nfp::TNfpCache>(host::CurrentOperation().Kept(&NfpCacheTag));
  if (!context->Cache) context->Cache = engine_adapter::NewNfpCache();
  host::TOperation run(host::CurrentOperation());
  run.Keep(&RunContextTag, context);
  const host::TOperationScope scope(&run);

  std::vector<engine_adapter::TShape> shapes;
  shapes.reserve(AItems.size());
  for (const TEngineItem& a : AItems) shapes.push_back(Grown(EnginePolygon(a), ToEngine(a.Inflation)));
  engine_adapter::TSheets sheets;
  sheets.Width = ARun.Width * EngineScale;
  sheets.Height = ARun.Height * EngineScale;
  sheets.MaxSheets = ARun.MaxSheets;
  sheets.Rotations = ARun.Rotations;
  sheets.EdgeObjective = ARun.Objective == TPlacementObjective::Edge;
  sheets.Edge = ARun.Edge;
  sheets.Accuracy = ARun.Accuracy;
  sheets.WindowItems = ARun.WindowItems;
  sheets.FailedShare = ARun.FailedShare;
  sheets.Stop = ARun.Stop;
  // the orientations of one placement split over the threads the operation
  // may use and the pool has free (none while every worker runs an attempt
  // of its own); each writes only its own result, so the result is the same
  // for any count
  sheets.Parallel = [](std::size_t ACount, const std::function<void(std::size_t)>& AWork) {
    const int threads = static_cast<int>(std::min<std::size_t>(static_cast<std::size_t>(host::WorkerThreads()), ACount));
    if (threads <= 1) {
      for (std::size_t k = 0; k < ACount; ++k) AWork(k);
      return;
    }
    host::ParallelFor(ACount, threads, AWork);
  };
  const std::vector<engine_adapter::TPlaced> placed = engine_adapter::PlaceOnSheets(std::move(shapes), sheets);

  std::vector<TEnginePlacement> placements(placed.size());
  for (std::size_t i = 0; i < placed.size(); ++i) {
    if (placed[i].Bin < 0) continue;
    placements[i].Bin = placed[i].Bin;
    placements[i].Rotation = placed[i].Rotation;
    placements[i].Offset = {static_cast<double>(placed[i].Translation.X) / EngineScale,
                            static_cast<double>(placed[i].Translation.Y) / EngineScale};
  }
  return placements;
}

void KeepNfpCache(host::TOperation& AOperation) { AOperation.Keep(&NfpCacheTag, engine_adapter::NewNfpCache()); }

namespace engine_adapter {

const TRunContext* RunContext() {
  return static_cast<const TRunContext*>(host::CurrentOperation().Kept(&RunContextTag).get());
}

}  // namespace engine_adapter

}  // namespace app::nesting
