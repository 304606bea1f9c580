#pragma once
// No-fit polygons for every footprint the engine meets, given to the engine
// through its extension point (the NfpImpl specialisation it documents for
// custom backends). The engine computes them itself only for two convex
// outlines without holes; here any two outlines, concave ones and ones with
// holes included, get theirs from Minkowski sums of their rings, so parts
// may interlock and small parts may go into the holes of large ones.
// Part of the engine's adapter: included by EngineAdapter.cpp only, where
// the specialisation must come before the engine's placers (checked below).

#include <algorithm>
#include <cstdint>
#include <mutex>
#include <unordered_map>
#include <vector>

#include <clipper.hpp>
#include <libnest2d/backends/clipper/geometries.hpp>
#include <libnest2d/geometry_traits_nfp.hpp>

#include "app/nesting/EngineAdapter.h"

#if defined(NOFITPOLY_HPP) || defined(LIBNEST2D_HPP)
#error "the engine's placers were included before our no-fit polygons: include app/nesting/EngineNfp.h first"
#endif

namespace app {
inline namespace nesting {
namespace engine_nfp {

// Raised inside a placement once the run's stop says so: the engine's
// placement is abandoned there, so a time bound holds within one placement
// too. (The engine's optimiser turns it into an error of its own on the way
// out; the caller knows it by the stop.)
struct TStopped {};

// Polled between no-fit polygons, inside long ones and between the places
// the engine's optimiser weighs: the stop of the run the thread works for.
inline void StopPoint() {
  const engine_adapter::TRunContext* run = engine_adapter::RunContext();
  if (run != nullptr && run->Stop && run->Stop()) throw TStopped{};
}

using ClipperLib::IntPoint;
using ClipperLib::Path;
using ClipperLib::Paths;
using Polygon = ClipperLib::Polygon;

inline Path Negated(const Path& APath) {
  Path out;
  out.reserve(APath.size());
  for (const IntPoint& p : APath) out.push_back({-p.X, -p.Y});
  return out;
}

inline Path Shifted(const Path& APath, const IntPoint& AOffset) {
  Path out;
  out.reserve(APath.size());
  for (const IntPoint& p : APath) out.push_back({p.X + AOffset.X, p.Y + AOffset.Y});
  return out;
}

// The rings of an engine polygon the way clipper fills them: outer contour
// counter-clockwise, holes clockwise (the engine has them the other way).
inline Paths Rings(const Polygon& APolygon) {
  Paths rings{APolygon.Contour};
  rings.insert(rings.end(), APolygon.Holes.begin(), APolygon.Holes.end());
  ClipperLib::ReversePaths(rings);
  return rings;
}

inline ClipperLib::IntRect Bounds(const Path& APath) {
  ClipperLib::IntRect r{APath.front().X, APath.front().Y, APath.front().X, APath.front().Y};
  for (const IntPoint& p : APath) {
    r.left = std::min(r.left, p.X);
    r.right = std::max(r.right, p.X);
    r.top = std::min(r.top, p.Y);
    r.bottom = std::max(r.bottom, p.Y);
  }
  return r;
}

// APolygon without the holes that AOther's outline could not fit into (its
// bounds wider or higher than the hole's): those change no no-fit polygon.
inline Polygon WithHolesFor(const Polygon& APolygon, const Polygon& AOther) {
  Polygon out;
  out.Contour = APolygon.Contour;
  const ClipperLib::IntRect other = Bounds(AOther.Contour);
  for (const Path& hole : APolygon.Holes) {
    const ClipperLib::IntRect h = Bounds(hole);
    if (h.right - h.left >= other.right - other.left && h.bottom - h.top >= other.bottom - other.top)
      out.Holes.push_back(hole);
  }
  return out;
}

// The positions of AOrbiter's translation, relative to where it is, at which
// it overlaps AStationary: the boundaries of the two crossing (every edge of
// one swept along every edge of the other), or one lying inside the other's
// material. The region's holes are the places where the orbiter fits inside
// a pocket or a hole of the stationary outline (or the other way round).
//
// The swept edges are united a batch at a time, the stop polled between
// batches: two outlines of hundreds of vertices each give hundreds of
// thousands of edge pairs, which one union of them all works on for minutes
// and gigabytes, where batches keep both in proportion to the result.
inline Paths OverlapRegion(const Polygon& AStationary, const Polygon& AOrbiter) {
  // edge pairs united at once
  constexpr std::size_t BatchQuads = 4096;
  const Paths stationary = Rings(AStationary);
  Paths orbiter = Rings(AOrbiter);
  for (Path& ring : orbiter) ring = Negated(ring);
  std::size_t stationaryEdges = 0;
  for (const Path& ring : stationary) stationaryEdges += ring.size();

  Paths region;
  Paths batch;
  auto unite = [&region, &batch] {
    ClipperLib::Clipper clipper;
    clipper.AddPaths(region, ClipperLib::ptSubject, true);
    clipper.AddPaths(batch, ClipperLib::ptSubject, true);
    Paths united;
    clipper.Execute(ClipperLib::ctUnion, united, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
    region = std::move(united);
    batch.clear();
    StopPoint();
  };
  // every orbiter edge swept along every stationary edge: a parallelogram each
  for (const Path& pattern : orbiter)
    for (std::size_t j = 0, n = pattern.size(); j < n; ++j) {
      const IntPoint& p = pattern[j];
      const IntPoint& q = pattern[(j + 1) % n];
      for (const Path& ring : stationary)
        for (std::size_t i = 0, m = ring.size(); i < m; ++i) {
          const IntPoint& s = ring[i];
          const IntPoint& t = ring[(i + 1) % m];
          Path quad{{p.X + s.X, p.Y + s.Y}, {q.X + s.X, q.Y + s.Y}, {q.X + t.X, q.Y + t.Y}, {p.X + t.X, p.Y + t.Y}};
          if (!ClipperLib::Orientation(quad)) ClipperLib::ReversePath(quad);
          batch.push_back(std::move(quad));
        }
      if (batch.size() + stationaryEdges > BatchQuads) unite();
    }
  // the orbiter inside the stationary material, and the stationary inside the orbiter's
  const IntPoint b0 = AOrbiter.Contour.front(), a0 = AStationary.Contour.front();
  for (const Path& ring : stationary) batch.push_back(Shifted(ring, {-b0.X, -b0.Y}));
  for (const Path& ring : orbiter) batch.push_back(Shifted(ring, a0));
  unite();
  return region;
}

// True when the material of AOrbiter moved by ATranslation and that of
// AStationary (rings as Rings gives them) share some area.
inline bool MaterialsMeet(const Paths& AStationary, const Paths& AOrbiter, const IntPoint& ATranslation) {
  ClipperLib::Clipper clipper;
  clipper.AddPaths(AStationary, ClipperLib::ptSubject, true);
  for (const Path& ring : AOrbiter) clipper.AddPath(Shifted(ring, ATranslation), ClipperLib::ptClip, true);
  Paths common;
  clipper.Execute(ClipperLib::ctIntersection, common, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
  double area = 0.0;
  for (const Path& ring : common) area += ClipperLib::Area(ring);
  return area > 0.0;
}

// ARegion (OverlapRegion's) without the holes that are no place for the
// orbiter: the union of the swept edges can leave slivers between edges
// that meet at a slant (seen between discs drawn as chords: triangles of a
// few micrometres, deep inside the material), and the engine would put the
// part there. A hole is kept when a place well inside it (ShrinkBy in from
// its edge) is one where the two outlines do not meet; slivers narrower
// than that and holes that fail the test are filled. Never a place that
// overlaps; at worst a fit with less play than ShrinkBy given up.
inline Paths WithoutFalseHoles(Paths ARegion, const Polygon& AStationary, const Polygon& AOrbiter) {
  constexpr double ShrinkBy = 2.0;  // engine units
  const Paths stationary = Rings(AStationary), orbiter = Rings(AOrbiter);
  Paths kept;
  for (Path& ring : ARegion) {
    if (ClipperLib::Orientation(ring)) {
      kept.push_back(std::move(ring));
      continue;
    }
    Path inside = ring;
    ClipperLib::ReversePath(inside);
    ClipperLib::ClipperOffset offset;
    offset.AddPath(inside, ClipperLib::jtMiter, ClipperLib::etClosedPolygon);
    Paths shrunk;
    offset.Execute(shrunk, -ShrinkBy);
    if (!shrunk.empty() && !shrunk.front().empty() && !MaterialsMeet(stationary, orbiter, shrunk.front().front()))
      kept.push_back(std::move(ring));
  }
  return kept;
}

// The region as one polygon in the engine's form (outer contour clockwise,
// holes counter-clockwise, both closed). Should the union fall apart into
// several outer contours (an island in a hole), the convex hull of them all
// is used: never a place that overlaps, at worst a pocket given up.
inline Polygon AsEnginePolygon(Paths ARegion) {
  Polygon polygon;
  Paths outers, holes;
  for (Path& ring : ARegion) (ClipperLib::Orientation(ring) ? outers : holes).push_back(std::move(ring));
  if (outers.empty()) return polygon;
  if (outers.size() == 1) {
    polygon.Contour = std::move(outers.front());
    polygon.Holes = std::move(holes);
  } else {
    Path all;
    for (const Path& o : outers) all.insert(all.end(), o.begin(), o.end());
    libnest2d::PolygonImpl pts;
    pts.Contour = all;
    polygon = libnest2d::shapelike::convexHull(pts);
    return polygon;
  }
  // clipper's outer contours run counter-clockwise, the engine's clockwise
  ClipperLib::ReversePath(polygon.Contour);
  polygon.Contour.push_back(polygon.Contour.front());
  for (Path& h : polygon.Holes) {
    ClipperLib::ReversePath(h);
    h.push_back(h.front());
  }
  return polygon;
}

// No-fit polygons of pairs already met: the engine asks for the same pair
// of outlines (the same parts in the same orientations, elsewhere) again and
// again, and a Minkowski sum costs far more than a look-up. An outline pair
// is keyed by both outlines moved to a common origin; the polygon kept is
// the one for that position and is moved back on the way out. One cache for
// a nest, shared by its attempts running side by side (TRunContext): a
// pair's polygon is the same whoever computes it first, so sharing changes
// no result.
class TNfpCache {
 public:
  using TKey = std::vector<ClipperLib::cInt>;
  using TResult = libnest2d::nfp::NfpResult<Polygon>;

  // The key of AStationary and AOrbiter and the offset that moves
  // AStationary's lowest-left vertex to the origin.
  static TKey KeyOf(const Polygon& AStationary, const Polygon& AOrbiter, IntPoint& AOffset) {
    const IntPoint a = libnest2d::nfp::leftmostDownVertex(AStationary);
    const IntPoint b = libnest2d::nfp::leftmostDownVertex(AOrbiter);
    AOffset = a;
    TKey key;
    auto add = [&key](const Polygon& APolygon, const IntPoint& AOrigin) {
      for (const Path& ring : Rings(APolygon)) {
        key.push_back(static_cast<ClipperLib::cInt>(ring.size()));
        for (const IntPoint& p : ring) {
          key.push_back(p.X - AOrigin.X);
          key.push_back(p.Y - AOrigin.Y);
        }
      }
      key.push_back(-1);
    };
    add(AStationary, a);
    add(AOrbiter, b);
    return key;
  }

  // The polygon kept for AKey, copied out, or false.
  bool Find(const TKey& AKey, TResult& AResult) const {
    const std::lock_guard<std::mutex> lock(FMutex);
    const auto at = FEntries.find(AKey);
    if (at == FEntries.end()) return false;
    AResult = at->second;
    return true;
  }
  void Add(TKey AKey, const TResult& AResult) {
    std::size_t vertices = AKey.size() / 2 + AResult.first.Contour.size();
    for (const Path& h : AResult.first.Holes) vertices += h.size();
    const std::lock_guard<std::mutex> lock(FMutex);
    if (FEntries.size() >= MaxEntries || FVertices + vertices > MaxVertices) {
      FEntries.clear();
      FVertices = 0;
    }
    if (FEntries.emplace(std::move(AKey), AResult).second) FVertices += vertices;
  }

 private:
  // about a hundred megabytes at most, however large the polygons (outlines
  // of hundreds of vertices give no-fit polygons of many thousands)
  static constexpr std::size_t MaxEntries = 30000;
  static constexpr std::size_t MaxVertices = 6000000;
  std::size_t FVertices = 0;
  struct THash {
    std::size_t operator()(const TKey& AKey) const {
      std::uint64_t h = 1469598103934665603ULL;
      for (const ClipperLib::cInt v : AKey) h = (h ^ static_cast<std::uint64_t>(v)) * 1099511628211ULL;
      return static_cast<std::size_t>(h);
    }
  };
  mutable std::mutex FMutex;
  std::unordered_map<TKey, TResult, THash> FEntries;
};
}  // namespace engine_nfp
}  // namespace nesting
}  // namespace app

namespace libnest2d::nfp {

// The engine asks for the no-fit polygons of the one level it knows, all
// at once, and merges them in one union; they all come from here.
template <>
struct NfpImpl<PolygonImpl, NfpLevel::CONVEX_ONLY> {
  NfpResult<PolygonImpl> operator()(const PolygonImpl& AStationaryShape, const PolygonImpl& AOrbiterShape) {
    namespace e = app::nesting::engine_nfp;
    e::StopPoint();
    const PolygonImpl stationary = e::WithHolesFor(AStationaryShape, AOrbiterShape);
    const PolygonImpl orbiter = e::WithHolesFor(AOrbiterShape, AStationaryShape);
    if (shapelike::isConvex(stationary) && shapelike::isConvex(orbiter)) return nfpConvexOnly(stationary, orbiter);
    // the result for the outline pair moved so the stationary one starts at the origin
    PointImpl offset;
    e::TNfpCache::TKey key = e::TNfpCache::KeyOf(stationary, orbiter, offset);
    const app::nesting::engine_adapter::TRunContext* run = app::nesting::engine_adapter::RunContext();
    e::TNfpCache* cache = run != nullptr ? run->Cache.get() : nullptr;
    NfpResult<PolygonImpl> known;
    if (cache == nullptr || !cache->Find(key, known)) {
      PolygonImpl s0 = stationary;
      shapelike::translate(s0, PointImpl{-offset.X, -offset.Y});
      // in the orbiter's present coordinates: positions of its reference vertex
      const PointImpl reference = rightmostUpVertex(orbiter);
      known.first = e::AsEnginePolygon(e::WithoutFalseHoles(e::OverlapRegion(s0, orbiter), s0, orbiter));
      shapelike::translate(known.first, reference);
      // the reference the engine's own positioning step leaves where it is
      // (both are the same wherever the orbiter is: the key rightly ignores its place)
      known.second = reference + rightmostUpVertex(s0) - leftmostDownVertex(orbiter);
      if (cache != nullptr) cache->Add(std::move(key), known);
    }
    PolygonImpl nfp = std::move(known.first);
    shapelike::translate(nfp, offset);
    const PointImpl keep = known.second + offset;
    return {nfp, keep};
  }
};

}  // namespace libnest2d::nfp
