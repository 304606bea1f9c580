// Material areas of shape lists: outer contours add, holes take away, inserts
// count their block scaled, open outlines fall back to their bounds.

#include <gtest/gtest.h>

#include <memory>

#include "host/shapes/Area.h"
#include "host/shapes/ShapeTypes.h"

namespace host {
namespace {

std::unique_ptr<TGksPolyline> Rect(double X0, double Y0, double X1, double Y1, bool AClockwise = false) {
  auto p = std::make_unique<TGksPolyline>();
  p->Closed = true;
  p->Vertices = {{{X0, Y0}, 0}, {{X1, Y0}, 0}, {{X1, Y1}, 0}, {{X0, Y1}, 0}};
  if (AClockwise) std::swap(p->Vertices[1], p->Vertices[3]);
  return p;
}

TEST(AreaTest, HolesSubtractAndIslandsInHolesAdd) {
  TGksShapes shapes;
  shapes.Add(Rect(0, 0, 100, 50));
  shapes.Add(std::make_unique<TGksCircle>(TPoint2D{30, 25}, 10.0));  // hole
  shapes.Add(Rect(28, 23, 32, 27, true));                             // island in the hole, clockwise
  shapes.Add(std::make_unique<TGksLine>(TPoint2D{60, 10}, TPoint2D{90, 10}));  // marking: no area
  auto slot = std::make_unique<TGksPolyline>();  // hole with half-circle ends: 10 x 2 + pi
  slot->Closed = true;
  slot->Vertices = {{{70, 30}, 0}, {{80, 30}, 1}, {{80, 32}, 0}, {{70, 32}, 1}};
  shapes.Add(std::move(slot));
  EXPECT_NEAR(EnclosedArea(shapes), 5000 - 100 * Pi + 16 - (20 + Pi), 1e-9);

  // an inactive contour does not count, so the island becomes a hole of the plate
  shapes.GetShape(1)->Active = false;
  EXPECT_NEAR(EnclosedArea(shapes), 5000 - 16 - (20 + Pi), 1e-9);
}

TEST(AreaTest, InsertsCountTheirBlockUnderTheirTransform) {
  TGksShapes block;
  block.Add(Rect(0, 0, 4, 3));
  block.Add(std::make_unique<TGksCircle>(TPoint2D{2, 1.5}, 1.0));

  TGksShapes placed;
  auto insert = std::make_unique<TGksInsert>();
  insert->BlockShapes = &block;
  insert->XScale = -2.0;  // mirrored and twice as large: four times the area
  insert->YScale = 2.0;
  insert->Rotation = 0.7;
  insert->InsertPoint = {50, 50};
  placed.Add(std::move(insert));
  EXPECT_NEAR(EnclosedArea(placed), 4 * (12 - Pi), 1e-9);

  // a block that holds an insert of itself does not recurse for ever
  auto self = std::make_unique<TGksInsert>();
  self->BlockShapes = &block;
  block.Add(std::move(self));
  EXPECT_GT(EnclosedArea(block), 0.0);

  // blocks that each place ten of the next one: 10^9 placements, visited only in part
  std::vector<TGksShapes> chain(9);
  chain.back().Add(Rect(0, 0, 1, 1));
  for (std::size_t i = chain.size() - 1; i-- > 0;)
    for (int k = 0; k < 10; ++k) {
      auto next = std::make_unique<TGksInsert>();
      next->BlockShapes = &chain[i + 1];
      chain[i].Add(std::move(next));
    }
  const double area = EnclosedArea(chain.front());
  EXPECT_GT(area, 0.0);
  EXPECT_LT(area, 1e9);
}

TEST(AreaTest, MaterialAreaOfOpenOutlineIsItsBounds) {
  TGksShapes sheet;
  sheet.Add(std::make_unique<TGksLine>(TPoint2D{0, 0}, TPoint2D{200, 0}));
  sheet.Add(std::make_unique<TGksLine>(TPoint2D{200, 0}, TPoint2D{200, 100}));
  EXPECT_EQ(EnclosedArea(sheet), 0.0);
  EXPECT_NEAR(MaterialArea(sheet), 20000, 1e-9);
  EXPECT_EQ(MaterialArea(TGksShapes()), 0.0);

  sheet.Add(Rect(0, 0, 10, 10));
  EXPECT_NEAR(MaterialArea(sheet), 100, 1e-9);
}

}  // namespace
}  // namespace host
