// Outlines of shapes: flattening, edges, signed area and containment.

#include <gtest/gtest.h>

#include <cmath>

#include "host/shapes/ShapeTypes.h"

namespace host {
namespace {

// Checks what single shapes report about their outline: whether it is closed, its signed area, the
// points it contains, its flattened points and its edges. A slot with curved ends serves most
// tests, because its arcs show whether a method follows the curve or only the chord between
// vertices. Expected values come from plain geometry.
TGksPolyline RoundedSlot() {
  // 10 x 2 slot with half-circle ends, counter-clockwise
  TGksPolyline slot;
  slot.Closed = true;
  // A bulge is the tangent of a quarter of the sweep, so 1 is a half circle. Each end has radius 1
  // over a chord of 2, which gives the area 10 * 2 + Pi.
  slot.Vertices = {{{0, 0}, 0}, {{10, 0}, 1}, {{10, 2}, 0}, {{0, 2}, 1}};
  return slot;
}

TEST(ShapeOutlineTest, AreaOfClosedContours) {
  EXPECT_NEAR(RoundedSlot().Area(), 20 + Pi, 1e-12);
  EXPECT_NEAR(TGksCircle({5, 5}, 2).Area(), 4 * Pi, 1e-12);

  // a polyline closed by repeating its first vertex counts as closed
  TGksPolyline tri;
  tri.Vertices = {{{0, 0}, 0}, {{4, 0}, 0}, {{0, 3}, 0}, {{0, 0}, 0}};
  EXPECT_TRUE(tri.IsClosed());
  EXPECT_NEAR(tri.Area(), 6, 1e-12);
  // The repeated vertex is dropped, leaving three points.
  EXPECT_EQ(tri.Flatten(0.1).size(), 3u);

  // open shapes enclose nothing
  tri.Vertices.pop_back();
  EXPECT_FALSE(tri.IsClosed());
  EXPECT_EQ(tri.Area(), 0.0);
  EXPECT_FALSE(tri.Contains({1, 1}));
  TGksArc arc;
  arc.Radius = 1;
  EXPECT_FALSE(arc.IsClosed());
  EXPECT_EQ(arc.Area(), 0.0);
}

TEST(ShapeOutlineTest, ContainsFollowsTheArcs) {
  const TGksPolyline slot = RoundedSlot();
  struct Case {
    TPoint2D P;
    bool Inside;
  };
  // The right end is centred at (10, 1) with radius 1. (10.9, 1) is 0.9 away and inside; (10.9,
  // 0.1) is about 1.27 away and outside, though within the bounds.
  for (const Case& c : {Case{{5, 1}, true}, Case{{10.9, 1}, true}, Case{{-0.9, 1}, true},
                        Case{{11.1, 1}, false}, Case{{10.9, 0.1}, false}, Case{{5, 2.1}, false}}) {
    EXPECT_EQ(slot.Contains(c.P), c.Inside) << c.P.X << "," << c.P.Y;
  }
  const TGksCircle circle({0, 0}, 1);
  EXPECT_TRUE(circle.Contains({0.7, 0.7}));
  // 0.7 twice gives a squared distance of 0.98, 0.71 twice gives 1.0082.
  EXPECT_FALSE(circle.Contains({0.71, 0.71}));
}

TEST(ShapeOutlineTest, FlattenKeepsEndsAndTolerance) {
  TGksArc arc;
  arc.Center = {1, 1};
  arc.Radius = 10;
  arc.StartAngle = 0;
  arc.EndAngle = Pi;
  const std::vector<TPoint2D> pts = arc.Flatten(0.01);
  ASSERT_GT(pts.size(), 10u);
  // The ends are compared exactly, so neighbouring outlines can join without a gap.
  EXPECT_EQ(pts.front(), arc.StartPoint());
  EXPECT_EQ(pts.back(), arc.EndPoint());
  for (std::size_t i = 1; i < pts.size(); ++i)
    EXPECT_LE(10 - Distance((pts[i - 1] + pts[i]) * 0.5, arc.Center), 0.01 + 1e-12);

  const std::vector<TPoint2D> ring = TGksCircle({0, 0}, 1).Flatten(0.01);
  EXPECT_NE(ring.front(), ring.back());  // closed outlines do not repeat the start

  const std::vector<TPoint2D> slot = RoundedSlot().Flatten(0.01);
  EXPECT_EQ(slot.front(), TPoint2D(0, 0));
  EXPECT_NE(slot.back(), TPoint2D(0, 0));
}

TEST(ShapeOutlineTest, EdgesCoverTheOutlineWithArcsAsBulges) {
  std::vector<TEdge2D> edges;
  RoundedSlot().GetEdges(edges);
  ASSERT_EQ(edges.size(), 4u);  // the closing edge included
  EXPECT_EQ(edges[3].Start, TPoint2D(0, 2));
  EXPECT_EQ(edges[3].End, TPoint2D(0, 0));
  EXPECT_EQ(edges[3].Bulge, 1.0);

  edges.clear();
  TGksArc big;
  big.Radius = 2;
  big.StartAngle = 0;
  big.EndAngle = 1.5 * Pi;
  big.GetEdges(edges);
  ASSERT_EQ(edges.size(), 2u);  // more than half a turn: two pieces
  for (const TEdge2D& e : edges) EXPECT_LE(std::fabs(e.Bulge), 1.0);
  // Radius 2 times a sweep of 1.5 * Pi is 3 * Pi, however the arc is split.
  EXPECT_NEAR(edges[0].Length() + edges[1].Length(), 3 * Pi, 1e-12);

  edges.clear();
  TGksText text;
  text.Text = "no outline";
  text.GetEdges(edges);
  EXPECT_TRUE(edges.empty());
  EXPECT_FALSE(text.GetBounds().Empty);
}

}  // namespace
}  // namespace host
