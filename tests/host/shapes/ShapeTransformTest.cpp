// Moving, transforming and bounding shapes, the insert's placement included.

#include <gtest/gtest.h>

#include <cmath>

#include "host/shapes/ShapeTypes.h"
#include "host/shapes/Shapes.h"
#include "tests/support/GeometryExpect.h"

namespace host {
namespace {

// Checks how shapes move, mirror, rotate and scale, and that their bounds follow. Where a shape
// cannot hold its image, as a circle under unequal scales, TransformOrReplace returns a new shape
// and a list puts that in the old one's place. An insert keeps its block untouched and takes the
// transform into its own placement, so its bounds and edges are worked out from the block's
// shapes. Most expected values are worked by hand, while the insert bounds are held against
// transformed copies.
constexpr double Eps = 1e-9;

using tests::ExpectNear;
using tests::ExpectRect;

TMatrix2D MirrorX() {
  TMatrix2D m;
  m.Scale(-1, 1);
  return m;
}

TEST(ShapeTransformTest, ArcBoundsFollowTheQuadrantsItCrosses) {
  TGksArc arc;
  arc.Center = {10, 20};
  arc.Radius = 2;
  arc.StartAngle = Pi / 4;      // 45 degrees ...
  arc.EndAngle = 5 * Pi / 4;    // ... to 225 degrees, over the top and the left
  const double s = std::sqrt(2.0);
  // The arc crosses the top at (10, 22) and the left at (8, 20), which give two limits. The other
  // two come from its ends, 2 * cos(45 degrees) = sqrt(2) away from the centre along each axis.
  ExpectRect(arc.GetBounds(), 8, 20 - s, 10 + s, 22);

  // end angle below the start angle wraps through 0
  arc.StartAngle = 3 * Pi / 2;
  arc.EndAngle = Pi / 2;
  ExpectRect(arc.GetBounds(), 10, 18, 12, 22);

  // equal angles: a full turn
  arc.EndAngle = arc.StartAngle;
  ExpectRect(arc.GetBounds(), 8, 18, 12, 22);
}

TEST(ShapeTransformTest, MirrorReversesArcAndBulgeDirection) {
  TGksArc arc;
  arc.Radius = 1;
  arc.StartAngle = 0;
  arc.EndAngle = Pi / 2;  // first quadrant
  // The mirror sends the start to 180 degrees and the end to 90. To stay counter-clockwise the arc
  // must swap them, so it now starts at (0, 1).
  arc.Transform(MirrorX());
  // the image is the second quadrant, still counter-clockwise
  ExpectNear(arc.StartPoint(), 0, 1);
  ExpectNear(arc.EndPoint(), -1, 0);
  ExpectRect(arc.GetBounds(), -1, 0, 0, 1);

  TGksPolyline poly;
  poly.Closed = true;
  poly.Vertices = {{{0, 0}, 0}, {{2, 0}, 1.0}, {{2, 2}, 0}, {{0, 2}, 0}};
  const double area = poly.Area();
  poly.Transform(MirrorX());
  EXPECT_EQ(poly.Vertices[1].Bulge, -1.0);
  // same shape, opposite direction: the bulge still points away from the square
  EXPECT_NEAR(poly.Area(), -area, 1e-12);
  // The half circle on the right side has radius 1 and reaches x = 3, which the mirror turns into
  // -3.
  ExpectRect(poly.GetBounds(), -3, 0, 0, 2);
}

TEST(ShapeTransformTest, RotationAndUniformScaleKeepCurves) {
  TMatrix2D m;
  m.Scale(2, 2);
  m.Rotate(Pi / 2);
  m.Translate({1, 1});

  TGksCircle circle({1, 0}, 1);
  // A null result means that the circle was changed in place.
  ASSERT_EQ(circle.TransformOrReplace(m), nullptr);
  // The steps act in the order they were added: (1, 0) is scaled to (2, 0), turned to (0, 2) and
  // moved to (1, 3).
  ExpectNear(circle.Center, 1, 3);
  EXPECT_NEAR(circle.Radius, 2, Eps);

  TGksArc arc;
  arc.Radius = 1;
  arc.StartAngle = 0;
  arc.EndAngle = Pi / 2;
  ASSERT_EQ(arc.TransformOrReplace(m), nullptr);
  ExpectNear(arc.StartPoint(), 1, 3);
  ExpectNear(arc.EndPoint(), -1, 1);

  TGksText text;
  text.Height = 1;
  text.Transform(m);
  EXPECT_NEAR(text.Rotation, Pi / 2, Eps);
  EXPECT_NEAR(text.Height, 2, Eps);
}

TEST(ShapeTransformTest, NonUniformScaleTurnsCirclesIntoPolylinesInAList) {
  TGksShapes shapes;
  shapes.Add(std::make_unique<TGksCircle>(TPoint2D(0, 0), 1))->LayerName = "Holes";
  shapes.Add(std::make_unique<TGksLine>(TPoint2D(0, 0), TPoint2D(1, 1)));
  TMatrix2D m;
  m.Scale(3, 1);
  shapes.Transform(m);

  auto* ellipse = dynamic_cast<TGksPolyline*>(shapes.GetShape(0));
  ASSERT_NE(ellipse, nullptr);
  EXPECT_TRUE(ellipse->IsClosed());
  // The replacement has to take over the layer of the circle it stands for.
  EXPECT_EQ(ellipse->LayerName, "Holes");
  ExpectRect(ellipse->GetBounds(), -3, -1, 3, 1, DefChordTol);
  // The chords between vertices on the ellipse cut off a little area, hence the wide limit.
  EXPECT_NEAR(ellipse->Area(), 3 * Pi, 0.05);
  for (const TBulgeVertex& v : ellipse->Vertices)
    EXPECT_NEAR(v.P.X * v.P.X / 9 + v.P.Y * v.P.Y, 1, 1e-9);
  ExpectNear(dynamic_cast<TGksLine&>(*shapes.GetShape(1)).End, 3, 1);
}

TEST(ShapeTransformTest, InsertComposesTransformsIntoItsPlacement) {
  TGksShapes block;
  block.Add(std::make_unique<TGksLine>(TPoint2D(0, 0), TPoint2D(2, 0)));
  block.Add(std::make_unique<TGksCircle>(TPoint2D(1, 1), 0.5));

  TGksInsert insert;
  insert.BlockShapes = &block;
  insert.InsertPoint = {10, 0};
  insert.Rotation = Pi / 2;
  // block transform: scale, then rotate, then move
  const TMatrix2D placed = insert.GetBlockTransform();
  ExpectNear(placed.Apply({2, 0}), 10, 2);
  // The line now runs along x = 10 from y 0 to 2. The circle's centre (1, 1) turns to (-1, 1) and
  // moves to (9, 1), so its radius of 0.5 sets the left limit of 8.5.
  ExpectRect(insert.GetBounds(), 8.5, 0, 10, 2);

  // mirror the whole placement and move it: every block point follows
  TMatrix2D m = MirrorX();
  m.Translate({0, 5});
  insert.Transform(m);
  for (const TPoint2D p : {TPoint2D(0, 0), TPoint2D(2, 0), TPoint2D(1, 1)}) {
    TMatrix2D expected = placed;
    // Append adds the mirror and the move after the old placement, so each block point goes
    // through both in turn.
    expected.Append(m);
    const TPoint2D want = expected.Apply(p);
    const TPoint2D got = insert.GetBlockTransform().Apply(p);
    ExpectNear(got, want.X, want.Y);
  }
  ExpectRect(insert.GetBounds(), -10, 5, -8.5, 7);

  // edges come out in sheet coordinates
  std::vector<TEdge2D> edges;
  insert.GetEdges(edges);
  ASSERT_EQ(edges.size(), 3u);  // the line and two half circles
  ExpectNear(edges[0].Start, -10, 5);
  ExpectNear(edges[0].End, -10, 7);
}

TEST(ShapeTransformTest, InsertBoundsAreThoseOfItsPlacedCopies) {
  // the bounds of a placement equal, to the bit, the bounds of the block's
  // shapes copied and transformed, under every kind of placement
  TGksShapes block;
  auto outline = std::make_unique<TGksPolyline>();
  outline->Closed = true;
  outline->Vertices = {{{0, 0}, 0.0}, {{4, 0}, 0.4}, {{4, 3}, 0.0}, {{1, 3}, -0.7}, {{0, 1.5}, 0.0}};
  block.Add(std::move(outline));
  auto ring = std::make_unique<TGksPolyline>();  // closed by repeating its first vertex
  // Two half circles between (1, 1) and (2, 1) form a full ring, closed without setting Closed.
  ring->Vertices = {{{1, 1}, 1.0}, {{2, 1}, 1.0}, {{1, 1}, 0.0}};
  block.Add(std::move(ring));
  block.Add(std::make_unique<TGksCircle>(TPoint2D(3, 2), 0.25));

  struct Case {
    double Rotation, XScale, YScale;
  };
  // The rows cover no change, even scaling, mirrors with either axis negative, and unequal scales,
  // where the circle needs a replacement.
  const Case cases[] = {{0.0, 1.0, 1.0}, {0.7, 1.5, 1.5}, {2.1, -2.0, 2.0}, {-1.3, 1.0, -1.0}, {0.4, 2.0, 1.0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "rotation " << c.Rotation << " scale " << c.XScale << ", " << c.YScale);
    TGksInsert insert;
    insert.BlockShapes = &block;
    insert.InsertPoint = {123.25, -7.5};
    insert.Rotation = c.Rotation;
    insert.XScale = c.XScale;
    insert.YScale = c.YScale;
    TRect2D expected;
    for (const auto& shape : block) {
      std::unique_ptr<TGksShape> copy = shape->Clone();
      // If an image is returned, the copy itself is no longer the wanted shape, so the bounds must
      // be taken from the image.
      if (auto image = copy->TransformOrReplace(insert.GetBlockTransform())) copy = std::move(image);
      expected.Include(copy->GetBounds());
    }
    const TRect2D got = insert.GetBounds();
    EXPECT_EQ(got.Min.X, expected.Min.X);
    EXPECT_EQ(got.Min.Y, expected.Min.Y);
    EXPECT_EQ(got.Max.X, expected.Max.X);
    EXPECT_EQ(got.Max.Y, expected.Max.Y);
  }
}

TEST(ShapeTransformTest, InsertWithoutBlockOrInsideItself) {
  TGksInsert lonely;
  lonely.InsertPoint = {3, 4};
  // Without a block the bounds shrink to the insert point.
  ExpectRect(lonely.GetBounds(), 3, 4, 3, 4);
  EXPECT_TRUE(lonely.Flatten(0.1).empty());

  // a block holding inserts of itself: the inner copies are left out
  TGksShapes block;
  block.Add(std::make_unique<TGksLine>(TPoint2D(0, 0), TPoint2D(1, 0)));
  for (int i = 0; i < 2; ++i) {
    auto* self = static_cast<TGksInsert*>(block.Add(std::make_unique<TGksInsert>()));
    self->BlockShapes = &block;
    self->InsertPoint = {1, 0};
  }
  TGksInsert outer;
  outer.BlockShapes = &block;
  outer.InsertPoint = {5, 0};
  // Only the line counts, moved to x 5 to 6. Following the inner inserts would add copies from x =
  // 6 on and, as the block holds itself, would not end.
  ExpectRect(outer.GetBounds(), 5, 0, 6, 0);
  std::vector<TEdge2D> edges;
  outer.GetEdges(edges);
  EXPECT_EQ(edges.size(), 1u);
}

TEST(ShapeTransformTest, MoveShiftsEveryClass) {
  TGksShapes shapes;
  shapes.Add(std::make_unique<TGksLine>(TPoint2D(0, 0), TPoint2D(1, 0)));
  shapes.Add(std::make_unique<TGksCircle>(TPoint2D(0, 0), 1));
  auto* poly = static_cast<TGksPolyline*>(shapes.Add(std::make_unique<TGksPolyline>()));
  poly->Vertices = {{{0, 0}, 0}, {{1, 1}, 0}};
  auto* text = static_cast<TGksText*>(shapes.Add(std::make_unique<TGksText>()));
  text->Text = std::string(1, 'A');
  const TRect2D before = shapes.GetBounds();
  shapes.Move({-5, 2});
  const TRect2D after = shapes.GetBounds();
  // The bounds of the whole list must shift by exactly the move, so a shape at their edge that
  // stayed behind would show.
  ExpectNear(after.Min, before.Min.X - 5, before.Min.Y + 2);
  ExpectNear(after.Max, before.Max.X - 5, before.Max.Y + 2);
}

}  // namespace
}  // namespace host
