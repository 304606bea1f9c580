// Outer and inner contours of a shape list, and the cutting order.

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "host/core/Exceptions.h"
#include "host/shapes/Contours.h"
#include "host/shapes/ShapeTypes.h"
#include "host/shapes/Shapes.h"

namespace host {
namespace {

// Checks how the closed contours of a shape list nest, which roles follow from that and in which
// order the shapes are cut. Plate supplies a small drawing whose shapes are told apart by layer
// name after FillInOut or Sort has worked on the list. ReferenceNesting and ReferenceOrder work
// out the same answers by plain comparison of pairs, and random drawings are used to hold
// FindContourNesting and CuttingOrder against them. Results are compared index by index, so both
// sides must settle ties alike, in favour of the earlier shape in the list.
std::unique_ptr<TGksPolyline> Rect(double AX0, double AY0, double AX1, double AY1) {
  auto poly = std::make_unique<TGksPolyline>();
  poly->Closed = true;
  poly->Vertices = {{{AX0, AY0}, 0}, {{AX1, AY0}, 0}, {{AX1, AY1}, 0}, {{AX0, AY1}, 0}};
  return poly;
}

// Takes the shape over and hands it back, so it can wrap the argument of Add. The layer name is
// what identifies a shape once sorting has changed its index.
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
  // The circle lies well inside the plate, so only this flag keeps it from counting as a hole.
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
  // A misspelt name must fail here, because the None returned below is also a role that some tests
  // expect.
  ADD_FAILURE() << AName;
  return TContourRole::None;
}

// The outer contour has depth 0, the two holes depth 1 and the island depth 2; even depths are
// outer and odd ones inner. The open line and the switched-off circle take no part in the nesting.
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
  // Two contours of equal area do not hold each other; otherwise one of the twins would turn into
  // a hole.
  EXPECT_EQ(RoleOf(shapes, "twin"), TContourRole::Outer);
}

TEST(ContoursTest, SortCutsHeldContoursBeforeTheirHolder) {
  struct Case {
    int Method, Open;
    bool InnerFirst;
    std::vector<std::string> Order;
  };
  // In the first row the head stands at (60, 5) after the marking. The squared distances to the
  // start points are 325 for the square hole at (70, 20), 656 for the island at (76, 25) and 1625
  // for the round hole at (25, 25). The square is nearest but has to wait, so the island is cut
  // first. The switched-off shape comes last in every row.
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
    // A circle starts at its rightmost point: (35, 25) here and (65, 25) for the other, with the
    // sort point (50, 25) midway.
    auto left = Named(std::make_unique<TGksCircle>(TPoint2D(30, 25), 5), "left");
    auto right = Named(std::make_unique<TGksCircle>(TPoint2D(55, 25), 10), "right");
    shapes.Add(leftFirst ? std::move(left) : std::move(right));
    shapes.Add(leftFirst ? std::move(right) : std::move(left));
    const std::vector<std::string> before = Names(shapes);
    shapes.Sort({50, 25}, SortNearest, OpenShapesFirst, true);
    // Either order of adding must survive, which shows that the list position decides and not the
    // side on which a circle lies.
    EXPECT_EQ(Names(shapes), before);
  }
  TGksShapes once = Plate(), twice = Plate();
  once.Sort({3, 4}, SortNearest, OpenShapesFirst, true);
  twice.Sort({3, 4}, SortNearest, OpenShapesFirst, true);
  // The second pass starts from an already sorted list and must not rearrange it.
  twice.Sort({3, 4}, SortNearest, OpenShapesFirst, true);
  EXPECT_EQ(Names(once), Names(twice));
}

// What the nesting and the order mean, by comparing every pair: the
// reference the indexed search must agree with.
TContourNesting ReferenceNesting(const std::vector<const TGksShape*>& AShapes) {
  const std::size_t n = AShapes.size();
  // An open or switched-off shape keeps -1 in both lists. An outermost contour has Parent -1 too,
  // but Depth 0, so Depth tells the two apart.
  TContourNesting nesting{std::vector<int>(n, -1), std::vector<int>(n, -1)};
  const auto contour = [&](std::size_t i) { return AShapes[i]->IsActive() && AShapes[i]->IsClosed(); };
  const auto holds = [&](std::size_t AOuter, std::size_t AInner) {
    const double outerArea = std::fabs(AShapes[AOuter]->Area()), innerArea = std::fabs(AShapes[AInner]->Area());
    // The holder must be strictly larger. This keeps twins apart and makes the area grow with
    // every step from a contour to its parent, so the parent links cannot form a loop.
    if (outerArea <= innerArea) return false;
    if (!AShapes[AOuter]->GetBounds().ContainsRect(AShapes[AInner]->GetBounds(), TGeTolerance::DefTol.Tol)) return false;
    const std::vector<TPoint2D> points = AShapes[AInner]->Flatten(DefChordTol);
    // At most 16 points are tested. An outline of 40 points gives a step of 2 and the samples 0, 2
    // and so on up to 30.
    const std::size_t step = points.size() > 16 ? points.size() / 16 : 1;
    std::size_t inside = 0, samples = 0;
    for (std::size_t k = 0; k < points.size() && samples < 16; k += step, ++samples)
      if (AShapes[AOuter]->Contains(points[k])) ++inside;
    // A majority is asked for, not every point, because a point lying on the outer contour may be
    // judged either way. Exactly half is not enough, and an outline without points is held by
    // nothing, as 0 > 0 is false.
    return 2 * inside > samples;
  };
  for (std::size_t i = 0; i < n; ++i) {
    if (!contour(i)) continue;
    int holder = -1;
    for (std::size_t j = 0; j < n; ++j) {
      if (j == i || !contour(j)) continue;
      // A candidate that is not smaller than the holder found so far is skipped, so the smallest
      // holder wins, and among equal areas the first in the list.
      if (holder >= 0 && std::fabs(AShapes[j]->Area()) >= std::fabs(AShapes[static_cast<std::size_t>(holder)]->Area()))
        continue;
      if (holds(j, i)) holder = static_cast<int>(j);
    }
    nesting.Parent[i] = holder;
  }
  // Depths need a pass of their own, since a parent may stand later in the list and its own parent
  // must be known before the chain is walked.
  for (std::size_t i = 0; i < n; ++i) {
    if (!contour(i)) continue;
    int depth = 0;
    for (int p = nesting.Parent[i]; p >= 0; p = nesting.Parent[static_cast<std::size_t>(p)]) ++depth;
    nesting.Depth[i] = depth;
  }
  return nesting;
}

// Goes through three groups in turn and, within each, repeatedly takes the nearest shape that is
// free to be cut, measured from the end of the one before. Groups 0 and 1 are the open and the
// closed shapes in the order AOpen asks for, and group 2 holds the inactive ones.
std::vector<std::size_t> ReferenceOrder(const std::vector<const TGksShape*>& AShapes, const TPoint2D& AFrom,
                                        int AMethod, int AOpen, bool AInnerFirst) {
  const std::size_t n = AShapes.size();
  const TContourNesting nesting = ReferenceNesting(AShapes);
  std::vector<int> group(n, 2), heldLeft(n, 0);
  for (std::size_t i = 0; i < n; ++i) {
    if (!AShapes[i]->IsActive()) continue;
    // Depth is at least 0 just for closed contours. With OpenShapesFirst a closed one compares
    // true with true and goes to group 1, an open one to group 0; with OpenShapesLast it is the
    // other way round.
    group[i] = ((nesting.Depth[i] >= 0) == (AOpen == OpenShapesFirst)) ? 1 : 0;
    // Counts the contours directly inside each holder that are still uncut. Holder and held are
    // both closed and so in the same group, which means the wait ends within that group.
    if (AInnerFirst && nesting.Parent[i] >= 0) ++heldLeft[static_cast<std::size_t>(nesting.Parent[i])];
  }
  std::vector<std::size_t> order;
  std::vector<bool> done(n, false);
  TPoint2D head = AFrom;
  for (int g = 0; g <= 2; ++g) {
    for (;;) {
      std::size_t best = n;
      double bestDistance = 0;
      for (std::size_t i = 0; i < n; ++i) {
        if (done[i] || group[i] != g || heldLeft[i] > 0) continue;
        const TPoint2D d = AShapes[i]->StartPoint() - head;
        // Squared distances order the shapes as well as true ones. With 0.0 for all, the strict
        // comparison below keeps the first candidate, which gives list order.
        const double distance = g == 2 || AMethod == SortListOrder ? 0.0 : d.X * d.X + d.Y * d.Y;
        if (best == n || distance < bestDistance) best = i, bestDistance = distance;
      }
      if (best == n) break;
      done[best] = true;
      order.push_back(best);
      // Inactive shapes are not cut, so they do not move the head.
      if (g < 2) head = AShapes[best]->EndPoint();
      // Frees the holder once its last held contour is taken; without this it would never be
      // picked and would be absent from the order.
      if (AInnerFirst && nesting.Parent[best] >= 0) --heldLeft[static_cast<std::size_t>(nesting.Parent[best])];
    }
  }
  return order;
}

// Random drawings of nested rectangles and circles, lines, repeated shapes
// (equal distances and equal areas) and switched-off shapes: the indexed
// nesting and order are those of comparing every pair.
TEST(ContoursTest, IndexedSearchAgreesWithComparingEveryPair) {
  // The fixed seed repeats the same drawings in each run, so a failing round can be run again.
  std::mt19937 random(2026);
  const auto uniform = [&](double A, double B) { return std::uniform_real_distribution<double>(A, B)(random); };
  for (int round = 0; round < 40; ++round) {
    SCOPED_TRACE(round);
    TGksShapes shapes;
    const int count = 1 + static_cast<int>(random() % 120);
    for (int k = 0; k < count; ++k) {
      // Whole numbers make touching edges, equal areas and equal distances likely, which is where
      // two searches would differ.
      const double x = std::round(uniform(0, 100)), y = std::round(uniform(0, 60)), size = std::round(uniform(1, 40));
      switch (random() % 6) {
        case 0: shapes.Add(Rect(x, y, x + size, y + size / 2)); break;
        case 1: shapes.Add(std::make_unique<TGksCircle>(TPoint2D(x, y), size / 4)); break;
        case 2: shapes.Add(std::make_unique<TGksLine>(TPoint2D(x, y), TPoint2D(x + size, y))); break;
        case 3:  // a ring of nested squares around one centre
          for (int r = 1; r <= 3; ++r) shapes.Add(Rect(x - r * 3, y - r * 3, x + r * 3, y + r * 3));
          break;
        case 4:
          // The check for an empty list also keeps the remainder from dividing by zero.
          if (shapes.GetCount() > 0) shapes.Add(shapes.GetShape(static_cast<int>(random() % static_cast<unsigned>(shapes.GetCount())))->Clone());
          break;
        default: {
          auto off = std::make_unique<TGksCircle>(TPoint2D(x, y), 2);
          off->Active = false;
          shapes.Add(std::move(off));
        }
      }
    }
    std::vector<const TGksShape*> list;
    for (const auto& shape : shapes) list.push_back(shape.get());
    const TContourNesting got = FindContourNesting(list), want = ReferenceNesting(list);
    EXPECT_EQ(got.Parent, want.Parent);
    EXPECT_EQ(got.Depth, want.Depth);
    for (int method : {SortNearest, SortListOrder})
      for (int open : {OpenShapesFirst, OpenShapesLast})
        for (bool innerFirst : {false, true})
          EXPECT_EQ(CuttingOrder(list, {0, 0}, method, open, innerFirst),
                    ReferenceOrder(list, {0, 0}, method, open, innerFirst))
              << method << open << innerFirst;
  }
}

TEST(ContoursTest, SortRefusesUnknownSettings) {
  TGksShapes plate = Plate();
  EXPECT_THROW(plate.Sort({0, 0}, 7, OpenShapesFirst, true), EParamError);
  EXPECT_THROW(plate.Sort({0, 0}, SortNearest, -1, true), EParamError);
  // A refused sort must not lose shapes.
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
  // With false the copies are appended: one line and six copies make 7. With true, as in the next
  // call, they replace what the target held.
  source.CopyShapesAndNodesTo(target, false);
  EXPECT_EQ(target.GetCount(), 7);
  source.CopyShapesAndNodesTo(target, true);
  EXPECT_EQ(Names(target), Names(source));
  EXPECT_NE(target.GetShape(0), source.GetShape(0));  // copies, not shared

  source.CopyShapesAndNodesTo(source, true);  // into itself: unchanged
  EXPECT_EQ(source.GetCount(), 6);
  source.CopyShapesAndNodesTo(source, false);  // appends a copy of each
  EXPECT_EQ(source.GetCount(), 12);
  // Indexes 0 to 5 are the originals, so 6 is the copy of the first shape.
  EXPECT_EQ(source.GetShape(6)->LayerName, "outer");
}

}  // namespace
}  // namespace host
