// The engine behind one door (EngineAdapter.h): its placer, our no-fit
// polygons through its extension point, and the first-fit selection run
// sheet by sheet. Built as C++17 (see EngineAdapter.h), and with the engine's
// OpenMP threading backend without OpenMP, so the engine's own loops run on
// the calling thread: its std::thread backend starts a thread for every part
// on the sheet for every placement. Our own code makes the dear no-fit
// polygons on the run's threads before the engine asks (EngineWindow.h).

#if __cplusplus > 201703L
#error "EngineAdapter.cpp is built as C++17: the engine's angle comparisons are ambiguous under C++20"
#endif
#if defined(_OPENMP) || !defined(LIBNEST2D_THREADING_omp)
#error "the engine's loops must run on the calling thread: its OpenMP backend, built without OpenMP"
#endif

#include "app/nesting/EngineAdapter.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>

// our no-fit polygons first, then the engine's placers that use them
#include "app/nesting/EngineNfp.h"

#include <libnest2d/libnest2d.hpp>

#include "app/nesting/EngineWindow.h"

namespace app {
inline namespace nesting {
namespace engine_adapter {

std::shared_ptr<engine_nfp::TNfpCache> NewNfpCache() { return std::make_shared<engine_nfp::TNfpCache>(); }

namespace {

using EngineItem = libnest2d::Item;
using Alignment = libnest2d::NfpPlacer::Config::Alignment;

// The placer's configuration for a window of the sheet from ALeft (engine
// units) to its right edge: the objective sees the window as the usable area.
libnest2d::NfpPlacer::Config MakeConfig(const TSheets& ARun, ClipperLib::cInt ALeft) {
  libnest2d::NfpPlacer::Config placement;
  placement.rotations.clear();
  for (const double r : ARun.Rotations) placement.rotations.emplace_back(r);
  placement.accuracy = static_cast<float>(ARun.Accuracy);
  placement.parallel = false;  // the dear no-fit polygons go to the run's threads (EngineWindow.h)
  if (ARun.EdgeObjective) {
    // absolute positions: the pile stays where it was put, against the left edge
    placement.alignment = Alignment::DONT_ALIGN;
    placement.starting_point = Alignment::BOTTOM_LEFT;
    const double left = static_cast<double>(ALeft);
    const double width = ARun.Width - left, height = ARun.Height;
    const auto edge = ARun.Edge;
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
void TurnForAnEmptySheet(EngineItem& AItem, const TSheets& ARun) {
  if (!ARun.EdgeObjective) return;
  const double width = ARun.Width, height = ARun.Height;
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

std::vector<TPlaced> PlaceOnSheets(std::vector<TShape> AItems, const TSheets& ARun) {
  std::vector<EngineItem> items;
  items.reserve(AItems.size());
  for (TShape& a : AItems) {
    ClipperLib::Polygon polygon;
    polygon.Contour = std::move(a.Contour);
    polygon.Holes = std::move(a.Holes);
    items.emplace_back(std::move(polygon));
  }
  const auto configFor = [&ARun](ClipperLib::cInt ALeft) { return MakeConfig(ARun, ALeft); };
  const auto width = static_cast<ClipperLib::cInt>(std::llround(ARun.Width)),
             height = static_cast<ClipperLib::cInt>(std::llround(ARun.Height));
  const double binArea = static_cast<double>(width) * static_cast<double>(height);
  // the engine's own objective centres the pile at the end: it needs the whole sheet in one placer
  const std::size_t windowItems = ARun.EdgeObjective ? ARun.WindowItems : 0;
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
  std::vector<TPlaced> placements(items.size());
  std::vector<std::size_t> waiting(items.size());
  for (std::size_t i = 0; i < items.size(); ++i) waiting[i] = i;
  bool stopped = false;
  for (int sheet = 0; sheet < ARun.MaxSheets && !waiting.empty() && !stopped; ++sheet) {
    std::vector<std::size_t> left;
    engine_window::TSheetWindow window(width, height, configFor, windowItems, ARun.Parallel);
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
    placements[i].Translation = item.translation();
  }
  return placements;
}

}  // namespace engine_adapter
}  // namespace nesting
}  // namespace app
