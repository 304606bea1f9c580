#pragma once
// The one door to the nesting engine: footprints in engine units in, the
// sheet and place of each out. EngineAdapter.cpp, the only file that
// includes the engine, is built as C++17 (its own target): the engine's
// angle type converts to and from double, which C++20's rewritten
// comparisons find ambiguous inside the engine's own code. So this header
// is written in C++17 too; Engine.cpp (C++20) turns our geometry into it.

#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

#include <clipper.hpp>

namespace app {
inline namespace nesting {
namespace engine_nfp {
class TNfpCache;  // EngineNfp.h
}  // namespace engine_nfp
}  // namespace nesting
}  // namespace app

namespace app {
inline namespace nesting {
namespace engine_adapter {

// What the no-fit polygons of one run reach through the operation the run
// works for (engine_adapter::RunContext): the run's stop, polled inside
// long polygons, and the cache the attempts of one nest share.
struct TRunContext {
  std::function<bool()> Stop;  // empty: never stops
  std::shared_ptr<engine_nfp::TNfpCache> Cache;  // null: no polygon kept
};

// The context of the run the calling thread works for, or nullptr outside
// any run. Defined beside the operation (Engine.cpp): the pool hands the
// caller's operation to the threads that help it, so the helpers see it too.
const TRunContext* RunContext();

// A new, empty cache, for a context.
std::shared_ptr<engine_nfp::TNfpCache> NewNfpCache();

// One footprint: outer contour clockwise, holes counter-clockwise, both
// closed (the engine's orientation), already grown by its clearance; an
// empty contour is nothing the engine can place.
struct TShape {
  ClipperLib::Path Contour;
  ClipperLib::Paths Holes;
  int Kind = 0;  // shapes of one kind are the same footprint
};

struct TSheets {
  double Width = 0.0;  // one sheet's usable area, engine units (the bin is it rounded)
  double Height = 0.0;
  int MaxSheets = 1;
  std::vector<double> Rotations{0.0};  // radians
  // true: Edge scores each place; false: the engine's own objective
  bool EdgeObjective = true;
  // left, bottom, right, top of a candidate's bounds and the window's width
  // and height, all relative to the window's lower-left corner; lower is better
  std::function<double(double, double, double, double, double, double)> Edge;
  double Accuracy = 0.65;
  std::size_t WindowItems = 64;  // 0 = the whole sheet
  double FailedShare = 0.9;
  std::function<bool()> Stop;  // empty: never stops
  // runs AWork(i) for every i below ACount (the orientations a part is
  // tried in), on the threads the run may use
  std::function<void(std::size_t ACount, const std::function<void(std::size_t)>& AWork)> Parallel;
};

// Where a shape went: its point p lands on R(Rotation)·p + Translation.
struct TPlaced {
  int Bin = -1;  // -1: not placed
  double Rotation = 0.0;
  ClipperLib::IntPoint Translation{0, 0};
};

// Places AShapes, in their order, sheet after sheet (as RunEngine in
// Engine.h describes); one result per shape, in order.
std::vector<TPlaced> PlaceOnSheets(std::vector<TShape> AShapes, const TSheets& ASheets);

}  // namespace engine_adapter
}  // namespace nesting
}  // namespace app
