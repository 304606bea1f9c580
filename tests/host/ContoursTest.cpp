// Outer and inner contours of a shape list, and the cutting order.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/Contours.h"
#include "host/Exceptions.h"
#include "host/ShapeTypes.h"
#include "host/Shapes.h"

namespace host {
namespace {

std::unique_ptr<TGksPolyline> Rect(double AX0, double AY0, double AX1, double AY1) {
  auto poly = std::make_unique<TGksPolyline>();
  poly->Closed = true;
  poly->Vertices = {{{AX0, AY0}, 0}, {{AX1, AY0}, 0}, {{AX1, AY1}, 0}, {{AX0, AY1}, 0}};
  return poly;
}

std::unique_ptr<TGksShape> Named(std::unique_ptr<TGksShape> AShape, const char* AName) {
  AShape->LayerName = AName;
  return AShape;
}

// A plate 100 x 50 with a round and a square hole, an island inside the
// square hole, a marking line and a shape that is switched off.
TGksShapes Plate() {
  TGksShapes shapes;
  shapes.Add(Named(Rect(0, 0, 100, 50), "outer"));
  shapes.Add(Named(std::make_unique<TGksCircle>(TPoint2D(20, 25), 5), "round"));
  shapes.Add(Named(Rect(70, 20, 80, 30), "square"));
  shapes.Add(Named(std::make_unique<TGksLine>(TPoint2D(50, 5), TPoint2D(60, 5)), "mark"));
  shapes.Add(Named(std::make_unique<TGksCircle>(TPoint2D(75, 25), 1), "island"));
  auto off = std::make_unique<TGksCircle>(TPoint2D(50, 40), 2);
  off->Active = false;
  shapes.Add(Named(std::move(off), "off"));
  return shapes;
}

std::vector<std::string> Names(const TGksShapes& AShapes) {
  std::vector<std::string> names;
  for (const auto& shape : AShapes) names.push_back(shape->LayerName);
  return names;
}

TContourRole RoleOf(const TGksShapes& AShapes, const std::string& AName) {
  for (const auto& shape : AShapes)
    if (shape->LayerName == AName) return shape->ContourRole;
  ADD_FAILURE() << AName;
  return TContourRole::None;
}

TEST(ContoursTest, FillInOutAlternatesWithNestingDepth) {
  TGksShapes plate = Plate();
  plate.FillInOut();
  EXPECT_EQ(RoleOf(plate, "outer"), TContourRole::Outer);
  EXPECT_EQ(RoleOf(plate, "round"), TContourRole::Inner);
  EXPECT_EQ(RoleOf(plate, "square"), TContourRole::Inner);
  EXPECT_EQ(RoleOf(plate, "island"), TContourRole::Outer);  // inside a hole: a part again
  EXPECT_EQ(RoleOf(plate, "mark"), TContourRole::None);
  EXPECT_EQ(RoleOf(plate, "off"), TContourRole::None);
}

TEST(ContoursTest, HolesTouchingTheirOuterContourAreStillInner) {
  TGksShapes shapes;
  shapes.Add(Named(Rect(0, 0, 10, 10), "outer"));
  // a triangle with one corner on the outer contour's bottom edge
  auto tri = std::make_unique<TGksPolyline>();
  tri->Closed = true;
  tri->Vertices = {{{5, 0}, 0}, {{8, 6}, 0}, {{2, 6}, 0}};
  shapes.Add(Named(std::move(tri), "tri"));
  // a circle touching the outer contour's left edge from inside
  shapes.Add(Named(std::make_unique<TGksCircle>(TPoint2D(2, 8), 2), "touch"));
  // a second outer contour beside the first, and one identical to it
  shapes.Add(Named(Rect(20, 0, 30, 10), "beside"));
  shapes.Add(Named(Rect(20, 0, 30, 10), "twin"));
  shapes.FillInOut();
  EXPECT_EQ(RoleOf(shapes, "tri"), TContourRole::Inner);
  EXPECT_EQ(RoleOf(shapes, "touch"), TContourRole::Inner);
  EXPECT_EQ(RoleOf(shapes, "beside"), TContourRole::Outer);
  EXPECT_EQ(RoleOf(shapes, "twin"), TContourRole::Outer);
}

TEST(ContoursTest, SortCutsHeldContoursBeforeTheirHolder) {
  struct Case {
    int Method, Open;
    bool InnerFirst;
    std::vector<std::string> Order;
  };
  const Case cases[] = {
      // nearest first, but the square hole waits for its island, the plate for both holes
      {SortNearest, OpenShapesFirst, true, {"mark", "island", "square", "round", "outer", "off"}},
      // without the rule the square hole is nearest to the marking's end
      {SortNearest, OpenShapesFirst, false, {"mark", "square", "island", "round", "outer", "off"}},
      {SortNearest, OpenShapesLast, true, {"round", "island", "square", "outer", "mark", "off"}},
      // list order under the same rules
      {SortListOrder, OpenShapesFirst, true, {"mark", "round", "island", "square", "outer", "off"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Method << " " << c.Open << " " << c.InnerFirst);
    TGksShapes plate = Plate();
    plate.Sort({0, 0}, c.Method, c.Open, c.InnerFirst);
    EXPECT_EQ(Names(plate), c.Order);
  }
}

TEST(ContoursTest, SortBreaksTiesByListOrderAndIsRepeatable) {
  // both circles start 15 away from the point
  for (const bool leftFirst : {true, false}) {
    TGksShapes shapes;
    auto left = Named(std::make_unique<TGksCircle>(TPoint2D(30, 25), 5), "left");
    auto right = Named(std::make_unique<TGksCircle>(TPoint2D(55, 25), 10), "right");
    shapes.Add(leftFirst ? std::move(left) : std::move(right));
    shapes.Add(leftFirst ? std::move(right) : std::move(left));
    const std::vector<std::string> before = Names(shapes);
    shapes.Sort({50, 25}, SortNearest, OpenShapesFirst, true);
    EXPECT_EQ(Names(shapes), before);
  }
  TGksShapes once = Plate(), twice = Plate();
  once.Sort({3, 4}, SortNearest, OpenShapesFirst, true);
  twice.Sort({3, 4}, SortNearest, OpenShapesFirst, true);
  twice.Sort({3, 4}, SortNearest, OpenShapesFirst, true);
  EXPECT_EQ(Names(once), Names(twice));
}

TEST(ContoursTest, SortRefusesUnknownSettings) {
  TGksShapes plate = Plate();
  EXPECT_THROW(plate.Sort({0, 0}, 7, OpenShapesFirst, true), EParamError);
  EXPECT_THROW(plate.Sort({0, 0}, SortNearest, -1, true), EParamError);
  EXPECT_EQ(plate.GetCount(), 6);
  TGksShapes empty;
  empty.Sort({0, 0}, SortNearest, OpenShapesFirst, true);
  empty.FillInOut();
  EXPECT_EQ(empty.GetCount(), 0);
}

TEST(ContoursTest, CopyShapesAndNodesTo) {
  TGksShapes source = Plate();
  TGksShapes target;
  target.Add(std::make_unique<TGksLine>());
  source.CopyShapesAndNodesTo(target, false);
  EXPECT_EQ(target.GetCount(), 7);
  source.CopyShapesAndNodesTo(target, true);
  EXPECT_EQ(Names(target), Names(source));
  EXPECT_NE(target.GetShape(0), source.GetShape(0));  // copies, not shared

  source.CopyShapesAndNodesTo(source, true);  // into itself: unchanged
  EXPECT_EQ(source.GetCount(), 6);
  source.CopyShapesAndNodesTo(source, false);  // appends a copy of each
  EXPECT_EQ(source.GetCount(), 12);
  EXPECT_EQ(source.GetShape(6)->LayerName, "outer");
}

}  // namespace
}  // namespace host
