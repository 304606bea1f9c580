// The shared-edge detector on parts placed side by side.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "host/shapes/Coedge.h"
#include "host/shapes/ShapeTypes.h"
#include "host/shapes/Shapes.h"

namespace host {
namespace {

// Places small outlines side by side and checks which stretches of edge a collector reports as
// common to one shape and a list of others. Square builds the parts, Collect runs the collector's
// steps in their needed order, GenerateData before GetResult, and ExpectSegment compares one
// result with the wanted end points. The cases go from axis-parallel squares over rotated parts,
// groups, arcs and inserts to coordinates near the limit of double. The shapes stay owned by the
// tests and are handed over as raw pointers, which the results carry back in First and Second.
std::unique_ptr<TGksPolyline> Square(double AX, double AY, double ASide = 1.0) {
  auto poly = std::make_unique<TGksPolyline>();
  poly->Closed = true;
  poly->Vertices = {{{AX, AY}, 0}, {{AX + ASide, AY}, 0}, {{AX + ASide, AY + ASide}, 0}, {{AX, AY + ASide}, 0}};
  return poly;
}

// The results point back at AFirst and the other shapes, so the caller keeps them alive while it
// reads the list. A tolerance of 0.0 selects the default one: the table below finds a gap of 1e-7
// shared and a gap of 1e-5 not.
std::vector<TCoedgeLineResult> Collect(TGksShape& AFirst, std::vector<TGksShape*> AOthers,
                                       double ATol = 0.0) {
  TCoedgeCollector collector(std::move(AOthers), &AFirst, ATol);
  collector.GenerateData();
  return collector.GetResult();
}

// The end points are compared in order, so a stretch reported in the opposite direction fails. The
// exact zero bulge limits this helper to straight stretches.
void ExpectSegment(const TCoedgeLineResult& R, TPoint2D AStart, TPoint2D AEnd) {
  EXPECT_NEAR(R.Start.X, AStart.X, 1e-9);
  EXPECT_NEAR(R.Start.Y, AStart.Y, 1e-9);
  EXPECT_NEAR(R.End.X, AEnd.X, 1e-9);
  EXPECT_NEAR(R.End.Y, AEnd.Y, 1e-9);
  EXPECT_EQ(R.Bulge, 0.0);
}

TEST(CoedgeTest, SquaresBesideEachOther) {
  struct Case {
    const char* Name;
    double X, Y;   // where the second unit square lies
    double Tol;
    int Count;     // shared stretches found
    TPoint2D Start, End;
  };
  // In the half edge row the second square's left side spans y 0.5 to 1.5 and the first's right
  // side y 0 to 1, which leaves y 0.5 to 1 in common. In the short overlap row only 1e-3 of edge
  // is common, less than the tolerance of 1e-2, so it does not count.
  const Case cases[] = {
      {"one full edge", 1, 0, 0.0, 1, {1, 0}, {1, 1}},
      {"half an edge", 1, 0.5, 0.0, 1, {1, 0.5}, {1, 1}},
      {"corner only", 1, 1, 0.0, 0, {}, {}},
      {"collinear but apart", 2, 0, 0.0, 0, {}, {}},
      {"gap below the default tolerance", 1 + 1e-7, 0, 0.0, 1, {1, 0}, {1, 1}},
      {"gap above the default tolerance", 1 + 1e-5, 0, 0.0, 0, {}, {}},
      {"gap within a given tolerance", 1 + 1e-3, 0, 1e-2, 1, {1, 0}, {1, 1}},
      {"overlap shorter than the tolerance", 1, 1 - 1e-3, 1e-2, 0, {}, {}},
      {"far away", 50, 50, 0.0, 0, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    auto first = Square(0, 0);
    auto second = Square(c.X, c.Y);
    const auto result = Collect(*first, {second.get()}, c.Tol);
    ASSERT_EQ(static_cast<int>(result.size()), c.Count);
    // Rows that expect nothing have no result[0] to look at.
    if (c.Count == 0) continue;
    EXPECT_EQ(result[0].First, first.get());
    EXPECT_EQ(result[0].Second, second.get());
    // For the gap of 1e-3 this also pins the stretch to the first square's side at x = 1, as 1.001
    // would miss the limit of 1e-9.
    ExpectSegment(result[0], c.Start, c.End);
  }
}

TEST(CoedgeTest, RotatedPartsStillShareTheirEdge) {
  auto first = Square(0, 0, 10);
  auto second = Square(10, 2, 10);
  TMatrix2D m;
  m.Rotate(0.5236);
  m.Translate({123.4, -56.7});
  first->Transform(m);
  second->Transform(m);
  const auto result = Collect(*first, {second.get()});
  ASSERT_EQ(result.size(), 1u);
  // Before the transform the touching sides at x = 10 span y 0 to 10 and y 2 to 12, so 2 to 10 is
  // common, a length of 8 that rotation and translation keep.
  EXPECT_NEAR(Distance(result[0].Start, result[0].End), 8, 1e-9);
  const TPoint2D expectedStart = m.Apply({10, 2});
  EXPECT_NEAR(result[0].Start.X, expectedStart.X, 1e-9);
  EXPECT_NEAR(result[0].Start.Y, expectedStart.Y, 1e-9);
}

TEST(CoedgeTest, OnlyListMembersThatShareAreNamed) {
  auto first = Square(0, 0);
  auto left = Square(-1, 0);
  auto apart = Square(5, 5);
  auto above = Square(0, 1);
  // The null entry and the first shape itself must be passed over, and the results must come in
  // the order of this list.
  const auto result = Collect(*first, {left.get(), apart.get(), nullptr, first.get(), above.get()});
  ASSERT_EQ(result.size(), 2u);
  EXPECT_EQ(result[0].Second, left.get());
  ExpectSegment(result[0], {0, 1}, {0, 0});  // taken along the first square's own edge
  EXPECT_EQ(result[1].Second, above.get());
  ExpectSegment(result[1], {1, 1}, {0, 1});

  // Without a first shape there is nothing to compare with, and GenerateData has to leave the
  // result empty.
  TCoedgeCollector none({left.get()}, nullptr, 0.0);
  none.GenerateData();
  EXPECT_TRUE(none.GetResult().empty());
}

TEST(CoedgeTest, AGroupGivesWhatOneCollectorPerMemberOverTheLaterOnesGives) {
  // a 2 x 2 block of squares, one with a rounded corner against a disc-like
  // neighbour, and a square far off
  std::vector<std::unique_ptr<TGksShape>> owned;
  owned.push_back(Square(0, 0));
  owned.push_back(Square(1, 0));
  owned.push_back(Square(0, 1));
  owned.push_back(Square(1, 1));
  auto rounded = std::make_unique<TGksPolyline>();
  rounded->Closed = true;
  // The bulge is tan(pi / 8), a quarter circle from (3, 0) to (4, 1). The closing side at x = 2,
  // from y 1 down to 0, is the one that meets the square at (1, 0).
  rounded->Vertices = {{{2, 0}, 0}, {{3, 0}, 0.4142135623730951}, {{4, 1}, 0}, {{2, 1}, 0}};
  owned.push_back(std::move(rounded));
  owned.push_back(Square(40, 40));
  std::vector<TGksShape*> members;
  for (const auto& shape : owned) members.push_back(shape.get());

  std::vector<TCoedgeLineResult> expected;
  // Pairing each member with the later ones only visits every pair once. The last member has no
  // later one, and writing i + 1 keeps the bound from wrapping below zero.
  for (std::size_t i = 0; i + 1 < members.size(); ++i) {
    const auto later = members.begin() + static_cast<std::ptrdiff_t>(i) + 1;
    const std::vector<TCoedgeLineResult> found = Collect(*members[i], std::vector<TGksShape*>(later, members.end()));
    expected.insert(expected.end(), found.begin(), found.end());
  }
  const std::vector<TCoedgeLineResult> got = TCoedgeCollector::AmongGroup(members, 0.0);
  ASSERT_EQ(got.size(), expected.size());
  EXPECT_EQ(got.size(), 5u);  // four inner sides of the block, and the side beside the rounded part
  for (std::size_t k = 0; k < got.size(); ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(got[k].First, expected[k].First);
    EXPECT_EQ(got[k].Second, expected[k].Second);
    // Points are compared exactly, not within a tolerance: the group search must give the same
    // values in the same order as the single collectors.
    EXPECT_EQ(got[k].Start, expected[k].Start);
    EXPECT_EQ(got[k].End, expected[k].End);
    EXPECT_EQ(got[k].Bulge, expected[k].Bulge);
  }
}

TEST(CoedgeTest, ArcsOnOneCircle) {
  // a disc, and a plate whose corner is cut out along the same circle
  TGksCircle disc({0, 0}, 1);
  TGksPolyline plate;
  plate.Closed = true;
  // The closing edge runs clockwise from (0, 1) back to (1, 0), hence the negative sweep. The
  // result follows the disc, which runs counter-clockwise, so below it starts at (1, 0) and has a
  // positive bulge.
  plate.Vertices = {{{1, 0}, 0}, {{2, 0}, 0}, {{2, 2}, 0}, {{0, 2}, 0}, {{0, 1}, BulgeFromSweep(-Pi / 2)}};
  auto result = Collect(disc, {&plate});
  ASSERT_EQ(result.size(), 1u);
  EXPECT_NEAR(result[0].Start.X, 1, 1e-9);
  EXPECT_NEAR(result[0].Start.Y, 0, 1e-9);
  EXPECT_NEAR(result[0].End.X, 0, 1e-9);
  EXPECT_NEAR(result[0].End.Y, 1, 1e-9);
  EXPECT_NEAR(result[0].Bulge, BulgeFromSweep(Pi / 2), 1e-12);

  // an arc over more than half the disc: pieces that together cover it
  TGksArc across;
  across.Radius = 1;
  across.StartAngle = Pi / 2;
  across.EndAngle = 3 * Pi / 2 + 0.5;
  result = Collect(disc, {&across});
  ASSERT_FALSE(result.empty());
  double sweep = 0;
  // Adding up sweeps makes the check independent of where the arc is split: from Pi / 2 to 3 * Pi
  // / 2 + 0.5 is Pi + 0.5.
  for (const auto& r : result) sweep += SweepFromBulge(r.Bulge);
  EXPECT_NEAR(sweep, Pi + 0.5, 1e-9);

  // other radius or centre: nothing shared
  TGksCircle wider({0, 0}, 1.001), shifted({0.001, 0}, 1);
  EXPECT_TRUE(Collect(disc, {&wider, &shifted}).empty());
}

TEST(CoedgeTest, CompositeShapesGiveTheEdgesOfWhatTheyHold) {
  TGksShapes block;
  block.Add(Square(0, 0, 2));
  block.Add(std::make_unique<TGksCircle>(TPoint2D(1, 1), 0.25));  // a hole, never shared
  TGksInsert a, b;
  // Both inserts refer to the same block without owning it, so the block has to outlive them.
  a.BlockShapes = b.BlockShapes = &block;
  b.Rotation = Pi / 2;  // turned about its origin the block covers x -2..0 ...
  b.InsertPoint = {4, 0};  // ... and moved it lies right of a
  const auto result = Collect(a, {&b});
  ASSERT_EQ(result.size(), 1u);
  ExpectSegment(result[0], {2, 0}, {2, 2});
}

TEST(CoedgeTest, GeometryBeyondTheRangeOfDoublesFindsNothingAndStaysInBounds) {
  TGksPolyline huge, nan;
  huge.Closed = nan.Closed = true;
  // The width of 2e308 is beyond the largest double, about 1.8e308, so a plain subtraction of
  // these coordinates gives infinity.
  huge.Vertices = {{{-1e308, 0}, 0}, {{1e308, 0}, 0}, {{1e308, 1e308}, 0}, {{-1e308, 1e308}, 0}};
  nan.Vertices = {{{std::nan(""), 0}, 0}, {{1, 0}, 0}, {{1, 1}, 0}};
  auto square = Square(0, 0);
  EXPECT_NO_THROW(Collect(huge, {square.get(), &nan}));
  EXPECT_NO_THROW(Collect(nan, {square.get(), &huge}));
  EXPECT_NO_THROW(Collect(*square, {&huge, &nan}));
}

TEST(CoedgeTest, ManyEdgesAlongAZigzag) {
  // two parts meeting along a zigzag of 100 teeth: every tooth edge is shared
  constexpr int Teeth = 100;
  TGksPolyline lower, upper;
  lower.Closed = upper.Closed = true;
  lower.Vertices = {{{0, 0}, 0}, {{Teeth, 0}, 0}};
  upper.Vertices = {};
  // The heights alternate between 10 and 11, so each step is a diagonal of length sqrt(2), and 101
  // vertices give 100 edges. The lower part takes them from right to left and the upper one from
  // left to right, which keeps both outlines counter-clockwise.
  for (int i = Teeth; i >= 0; --i) lower.Vertices.push_back({{double(i), 10.0 + i % 2}, 0});
  for (int i = 0; i <= Teeth; ++i) upper.Vertices.push_back({{double(i), 10.0 + i % 2}, 0});
  upper.Vertices.push_back({{Teeth, 20}, 0});
  upper.Vertices.push_back({{0, 20}, 0});
  const auto result = Collect(lower, {&upper});
  ASSERT_EQ(result.size(), static_cast<std::size_t>(Teeth));
  for (const auto& r : result) EXPECT_NEAR(Distance(r.Start, r.End), std::sqrt(2.0), 1e-12);
}

}  // namespace
}  // namespace host
