// Arc, bulge and transform arithmetic that every shape relies on.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

#include "host/geometry/Geometry.h"
#include "tests/support/GeometryExpect.h"

namespace host {
namespace {

constexpr double Eps = 1e-12;

using tests::ExpectRect;

TEST(GeometryTest, ArcBoundsIncludeEveryAxisExtremeTheArcPasses) {
  struct Case {
    double Start, Sweep;
    double MinX, MinY, MaxX, MaxY;
  };
  const double s = std::sqrt(0.5);
  const Case cases[] = {
      {0.0, Pi / 2, 0, 0, 1, 1},                  // first quadrant: end points only
      {Pi / 4, Pi / 2, -s, s, s, 1},              // crosses +Y
      {Pi / 4, Pi, -1, -s, s, 1},                 // crosses +Y and -X
      {-Pi / 4, Pi / 2, s, -s, 1, s},             // crosses +X (start below the axis)
      {3 * Pi / 4, 3 * Pi / 2, -1, -1, 1, s},     // crosses -X, -Y and +X
      {0.0, TwoPi, -1, -1, 1, 1},                 // full turn
      {Pi / 4, -Pi / 2, s, -s, 1, s},             // clockwise through +X
      {Pi / 2, -Pi, 0, -1, 1, 1},                 // clockwise right half
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "start " << c.Start << " sweep " << c.Sweep);
    const TArc2D arc{{0, 0}, 1.0, c.Start, c.Sweep};
    ExpectRect(arc.Bounds(), c.MinX, c.MinY, c.MaxX, c.MaxY);
  }
}

TEST(GeometryTest, EdgeClearOfABoxOnlyWhenItsExactBoundsMissIt) {
  // boxes touching each side of an edge's exact bounds from outside must not
  // be judged clear; boxes a little further off are, for arcs up to half a turn
  std::mt19937 random(7);
  std::uniform_real_distribution<double> coordinate(-1000.0, 1000.0), bulge(-1.0, 1.0);
  int clear = 0;
  for (int i = 0; i < 2000; ++i) {
    const TEdge2D edge{{coordinate(random), coordinate(random)},
                       {coordinate(random), coordinate(random)},
                       i % 10 == 0 ? 0.0 : bulge(random) * (i % 7 == 0 ? 3.0 : 1.0)};
    const TRect2D exact = edge.Bounds();
    const double size = 1.0 + exact.Width() + exact.Height();
    const auto box = [](double AX0, double AY0, double AX1, double AY1) {
      TRect2D r;
      r.Include({AX0, AY0});
      r.Include({AX1, AY1});
      return r;
    };
    const TRect2D touching[] = {box(exact.Max.X, exact.Min.Y, exact.Max.X + 5, exact.Max.Y),
                                box(exact.Min.X - 5, exact.Min.Y, exact.Min.X, exact.Max.Y),
                                box(exact.Min.X, exact.Max.Y, exact.Max.X, exact.Max.Y + 5),
                                box(exact.Min.X, exact.Min.Y - 5, exact.Max.X, exact.Min.Y)};
    for (const TRect2D& b : touching) EXPECT_FALSE(edge.ClearOf(b)) << "edge " << i;
    const TRect2D away = box(exact.Max.X + size, exact.Min.Y, exact.Max.X + 2 * size, exact.Max.Y);
    if (edge.ClearOf(away)) ++clear;
    else EXPECT_GT(std::fabs(edge.Bulge), 1.0) << "edge " << i;
  }
  EXPECT_GT(clear, 1500);
}

TEST(GeometryTest, BulgeArcHasTheExpectedCentreRadiusAndSide) {
  // half circle from (1,0) to (-1,0): counter-clockwise passes over the top
  TArc2D up = TArc2D::FromBulge({1, 0}, {-1, 0}, 1.0);
  EXPECT_NEAR(up.Center.X, 0, Eps);
  EXPECT_NEAR(up.Center.Y, 0, Eps);
  EXPECT_NEAR(up.Radius, 1, Eps);
  EXPECT_NEAR(up.PointAt(up.StartAngle + up.Sweep / 2).Y, 1, Eps);
  TArc2D down = TArc2D::FromBulge({1, 0}, {-1, 0}, -1.0);
  EXPECT_NEAR(down.PointAt(down.StartAngle + down.Sweep / 2).Y, -1, Eps);

  // quarter arc from (1,0) to (0,1) about the origin, both ways round
  const double b = BulgeFromSweep(Pi / 2);
  TArc2D q = TArc2D::FromBulge({1, 0}, {0, 1}, b);
  EXPECT_NEAR(q.Center.X, 0, Eps);
  EXPECT_NEAR(q.Center.Y, 0, Eps);
  EXPECT_NEAR(q.Radius, 1, Eps);
  EXPECT_NEAR(q.EndPoint().X, 0, Eps);
  EXPECT_NEAR(q.EndPoint().Y, 1, Eps);
  TArc2D big = TArc2D::FromBulge({1, 0}, {0, 1}, BulgeFromSweep(-3 * Pi / 2));
  EXPECT_NEAR(big.Center.X, 0, Eps);
  EXPECT_NEAR(big.Center.Y, 0, Eps);
  EXPECT_NEAR(big.EndPoint().Y, 1, Eps);
}

TEST(GeometryTest, EdgeLengthIsTheArcsLength) {
  // arcs of radius 2 from (2, 0), sweeping a quarter, a half and three quarters either way
  for (const double sweep : {Pi / 2, Pi, 1.5 * Pi, -Pi / 2, -Pi, -1.5 * Pi}) {
    const TPoint2D end{2 * std::cos(sweep), 2 * std::sin(sweep)};
    const TEdge2D e{{2, 0}, end, BulgeFromSweep(sweep)};
    EXPECT_NEAR(e.Length(), 2 * std::fabs(sweep), 1e-12) << sweep;
    EXPECT_NEAR(e.Length(), e.Arc().Radius * std::fabs(e.Arc().Sweep), 1e-12) << sweep;
  }
  EXPECT_EQ((TEdge2D{{0, 0}, {3, 4}, 0}.Length()), 5.0);
  EXPECT_EQ((TEdge2D{{1, 1}, {1, 1}, 0.5}.Length()), 0.0);  // no chord, no arc
}

TEST(GeometryTest, ChordsKeepWithinTheTolerance) {
  const TArc2D arc{{3, -2}, 50.0, 0.3, 2.5};
  for (const double tol : {0.5, 0.01, 1e-4}) {
    std::vector<TPoint2D> pts{arc.StartPoint()};
    arc.AppendInnerPoints(tol, pts);
    pts.push_back(arc.EndPoint());
    ASSERT_GE(pts.size(), 3u);
    for (std::size_t i = 1; i < pts.size(); ++i) {
      const TPoint2D mid = (pts[i - 1] + pts[i]) * 0.5;
      EXPECT_LE(arc.Radius - Distance(mid, arc.Center), tol * (1 + 1e-9));
    }
  }
  // absurd tolerances still give a bounded, usable count
  const TArc2D huge{{0, 0}, 1e9, 0, TwoPi}, unit{{0, 0}, 1.0, 0, TwoPi};
  EXPECT_EQ(huge.ChordCount(1e-12), 4096);
  EXPECT_EQ(unit.ChordCount(10.0), 4);
}

TEST(GeometryTest, PathAreaAndContainsAreExactForBulges) {
  // a 2 x 2 square whose right side is replaced by an outward half circle
  const std::vector<TBulgeVertex> path{{{0, 0}, 0}, {{2, 0}, 1.0}, {{2, 2}, 0}, {{0, 2}, 0}};
  EXPECT_NEAR(PathArea(path), 4 + Pi / 2, 1e-12);
  EXPECT_TRUE(PathContains(path, {2.9, 1}));   // inside the bulge
  EXPECT_FALSE(PathContains(path, {3.1, 1}));  // beyond it
  EXPECT_TRUE(PathContains(path, {1, 1}));

  // the same side bulging inwards removes the half disc
  std::vector<TBulgeVertex> dented = path;
  dented[1].Bulge = -1.0;
  EXPECT_NEAR(PathArea(dented), 4 - Pi / 2, 1e-12);
  EXPECT_FALSE(PathContains(dented, {1.5, 1}));
  EXPECT_TRUE(PathContains(dented, {0.5, 1}));

  // clockwise traversal gives the negative area
  const std::vector<TBulgeVertex> cw{{{0, 0}, 0}, {{0, 2}, 0}, {{2, 2}, -1.0}, {{2, 0}, 0}};
  EXPECT_NEAR(PathArea(cw), -(4 + Pi / 2), 1e-12);
  ExpectRect(PathBounds(path, true), 0, 0, 3, 2);
}

// Containment with arcs against the even-odd test of the finely flattened
// outline, on paths with minor and major arcs bulging either way, for points
// near the arcs and far from them (the quick rejection of far arcs must never
// change an answer). Points within a hair of the outline are left out.
TEST(GeometryTest, PathContainsAgreesWithTheFlattenedOutline) {
  std::mt19937 random(11);
  std::uniform_real_distribution<double> bulge(-3.0, 3.0), unit(0.0, 1.0);
  const auto polygonContains = [](const std::vector<TPoint2D>& APoly, const TPoint2D& AP) {
    bool inside = false;
    for (std::size_t i = 0, j = APoly.size() - 1; i < APoly.size(); j = i++) {
      const TPoint2D& a = APoly[j];
      const TPoint2D& b = APoly[i];
      if ((a.Y > AP.Y) != (b.Y > AP.Y) && AP.X < a.X + (AP.Y - a.Y) * (b.X - a.X) / (b.Y - a.Y)) inside = !inside;
    }
    return inside;
  };
  const auto nearOutline = [](const std::vector<TPoint2D>& APoly, const TPoint2D& AP, double AHair) {
    for (std::size_t i = 0, j = APoly.size() - 1; i < APoly.size(); j = i++) {
      const TPoint2D d = APoly[i] - APoly[j];
      const double t = std::clamp(Dot(AP - APoly[j], d) / Dot(d, d), 0.0, 1.0);
      if (Distance(AP, APoly[j] + d * t) < AHair) return true;
    }
    return false;
  };
  int checked = 0;
  for (int shape = 0; shape < 40; ++shape) {
    std::vector<TBulgeVertex> path;
    const int corners = 3 + shape % 5;
    for (int k = 0; k < corners; ++k) {
      const double angle = TwoPi * k / corners, radius = 50.0 + 50.0 * unit(random);
      path.push_back({{radius * std::cos(angle), radius * std::sin(angle)}, k % 2 == 0 ? bulge(random) : 0.0});
    }
    const std::vector<TPoint2D> outline = PathFlatten(path, true, 1e-3);
    const TRect2D box = PathBounds(path, true);
    for (int n = 0; n < 400; ++n) {
      const TPoint2D p{box.Min.X - 20 + (box.Width() + 40) * unit(random),
                       box.Min.Y - 20 + (box.Height() + 40) * unit(random)};
      if (nearOutline(outline, p, 0.05)) continue;
      ++checked;
      ASSERT_EQ(PathContains(path, p), polygonContains(outline, p)) << "shape " << shape << " at " << p.X << "," << p.Y;
    }
  }
  EXPECT_GT(checked, 10000);
}

TEST(GeometryTest, TransformEdgesMirrorsBulgesAndFlattensUnderNonUniformScale) {
  const std::vector<TEdge2D> src{{{1, 0}, {-1, 0}, 1.0}, {{-1, 0}, {1, 0}, 0.0}};
  std::vector<TEdge2D> mirrored = src;
  TMatrix2D mirror;
  mirror.Scale(1, -1);
  TransformEdges(mirrored, mirror);
  ASSERT_EQ(mirrored.size(), 2u);
  EXPECT_EQ(mirrored[0].Bulge, -1.0);
  // the mirrored half circle now passes below the axis
  const TArc2D arc = mirrored[0].Arc();
  EXPECT_NEAR(arc.PointAt(arc.StartAngle + arc.Sweep / 2).Y, -1, Eps);

  std::vector<TEdge2D> stretched = src;
  TMatrix2D stretch;
  stretch.Scale(3, 1);
  TransformEdges(stretched, stretch, 0.01);
  ASSERT_GT(stretched.size(), 3u);
  for (const TEdge2D& e : stretched) {
    EXPECT_FALSE(e.IsArc());
    // every chord end lies on the ellipse (x/3)^2 + y^2 = 1 or on the axis
    const double onEllipse = e.End.X * e.End.X / 9 + e.End.Y * e.End.Y;
    EXPECT_TRUE(std::fabs(onEllipse - 1) < 1e-9 || e.End.Y == 0);
  }
}

TEST(GeometryTest, MatrixClassification) {
  TMatrix2D m;
  m.Scale(2, 2);
  m.Rotate(0.7);
  m.Translate({5, 6});
  EXPECT_TRUE(m.IsSimilarity());
  EXPECT_FALSE(m.Mirrors());
  EXPECT_NEAR(m.LengthScale(), 2, Eps);
  EXPECT_NEAR(m.MapAngle(0.1), 0.8, Eps);

  TMatrix2D mirror;
  mirror.Scale(-1, 1);
  mirror.Rotate(0.3);
  EXPECT_TRUE(mirror.IsSimilarity());
  EXPECT_TRUE(mirror.Mirrors());

  TMatrix2D shear;
  shear.Rotate(0.5);
  shear.Scale(2, 1);
  EXPECT_FALSE(shear.IsSimilarity());
  EXPECT_NEAR(shear.MaxStretch(), 2, 1e-12);
}

TEST(GeometryTest, MatrixStepsApplyInTheOrderTheyAreCalled) {
  // scale, then rotate a quarter, then move: (1, 0) -> (3, 0) -> (0, 3) -> (10, 23)
  TMatrix2D m;
  m.Translate({99, 99});
  m.Reset();
  m.Scale(3, 2);
  m.Rotate(Pi / 2);
  m.Translate({10, 20});
  const TPoint2D p = m.Apply({1, 0});
  EXPECT_NEAR(p.X, 10, Eps);
  EXPECT_NEAR(p.Y, 23, Eps);
  const TPoint2D q = m.Apply({0, 1});  // (0, 2) -> (-2, 0) -> (8, 20)
  EXPECT_NEAR(q.X, 8, Eps);
  EXPECT_NEAR(q.Y, 20, Eps);
  // rotating a point turns it counter-clockwise about the origin
  const TPoint2D r = TPoint2D(2, 1).RotateBy(Pi / 2);
  EXPECT_NEAR(r.X, -1, Eps);
  EXPECT_NEAR(r.Y, 2, Eps);
}


TEST(GeometryTest, PathPointsPickedByIndexAreThoseOfTheWholeFlattening) {
  // open and closed paths with lines, small and large bulges, a repeated
  // vertex and a closing arc; every index, and a few, picked by index
  const std::vector<TBulgeVertex> rounded{{{0, 0}, 0}, {{10, 0}, 0.4}, {{12, 2}, 0}, {{12, 8}, 1}, {{8, 8}, 0},
                                          {{8, 8}, 0.3}, {{0, 8}, -0.2}};
  const std::vector<TBulgeVertex> disc{{{-5, 0}, 1}, {{5, 0}, 1}};
  const std::vector<TBulgeVertex> line{{{0, 0}, 0}, {{3, 4}, 0}};
  for (const auto& path : {rounded, disc, line, std::vector<TBulgeVertex>{}})
    for (const bool closed : {false, true})
      for (const double tol : {0.5, 0.01}) {
        const std::vector<TPoint2D> all = PathFlatten(path, closed, tol);
        ASSERT_EQ(PathFlattenCount(path, closed, tol), all.size());
        std::vector<std::size_t> every(all.size()), some;
        for (std::size_t i = 0; i < all.size(); ++i) every[i] = i;
        for (std::size_t i = 1; i < all.size(); i += 3) some.push_back(i);
        for (const auto& indexes : {every, some}) {
          const std::vector<TPoint2D> picked = PathFlattenAt(path, closed, tol, indexes);
          ASSERT_EQ(picked.size(), indexes.size());
          for (std::size_t k = 0; k < indexes.size(); ++k) {
            // the same arithmetic, so the same bits
            EXPECT_EQ(picked[k].X, all[indexes[k]].X) << "point " << indexes[k];
            EXPECT_EQ(picked[k].Y, all[indexes[k]].Y) << "point " << indexes[k];
          }
        }
      }
}

}  // namespace
}  // namespace host
