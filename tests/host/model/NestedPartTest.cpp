// Placed parts: instances of nest parts, their placement and own shapes,
// mirror parts, and their XML.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "host/model/Nest.h"
#include "host/model/NestMirrorPart.h"
#include "host/model/NestedPart.h"
#include "host/shapes/ShapeTypes.h"
#include "tests/support/GeometryExpect.h"

namespace host {
namespace {

using tests::ExpectRect;

std::unique_ptr<TGksPolyline> Rect(double AX, double AY, double AW, double AH) {
  auto poly = std::make_unique<TGksPolyline>();
  poly->Closed = true;
  poly->Vertices = {{{AX, AY}, 0}, {{AX + AW, AY}, 0}, {{AX + AW, AY + AH}, 0}, {{AX, AY + AH}, 0}};
  return poly;
}

// A 4 x 2 part with its lower-left corner at the origin.
std::unique_ptr<TGksNestOriginPart> MakePart() {
  auto part = std::make_unique<TGksNestOriginPart>();
  part->SetName("plate-4x2");
  part->GetShapes().Add(Rect(0, 0, 4, 2));
  return part;
}

std::unique_ptr<TGksNestedPart> Place(TGksNestPart& APart, TPoint2D AAt, double ARadians, double ASx = 1,
                                      double ASy = 1) {
  std::unique_ptr<TGksInsert> instance =
      APart.CreateInstance(InsertClass<TGksNestedPart>(), AAt, ARadians, ASx, ASy);
  return std::unique_ptr<TGksNestedPart>(CheckedCast<TGksNestedPart>(instance.release()));
}

TEST(NestedPartTest, AnInstanceIsThePartPlacedByScaleRotateMove) {
  auto part = MakePart();
  auto placed = Place(*part, {10, 20}, Pi / 2, 2, 1);
  EXPECT_EQ(placed->GetOriginPart(), part.get());
  EXPECT_FALSE(placed->IsMirrored());
  EXPECT_EQ(placed->BlockName, "plate-4x2");
  // 8 x 2 after scaling, then turned a quarter: x -2..0, y 0..8, then moved
  ExpectRect(placed->GetBounds(), 8, 20, 10, 28);
  const TPoint2D corner = placed->GetBlockTransform().Apply({4, 0});
  EXPECT_NEAR(corner.X, 10, 1e-9);
  EXPECT_NEAR(corner.Y, 28, 1e-9);

  // a plain insert class makes a plain insert
  std::unique_ptr<TGksInsert> plain = part->CreateInstance(InsertClass<TGksInsert>(), {1, 1}, 0, 1, 1);
  EXPECT_EQ(dynamic_cast<TGksNestedPart*>(plain.get()), nullptr);
  ExpectRect(plain->GetBounds(), 1, 1, 5, 3);
}

TEST(NestedPartTest, OwnShapesFollowTheirPartButNotTheOtherWayRound) {
  auto part = MakePart();
  auto placed = Place(*part, {0, 0}, 0);
  placed->GetShapes().Add(Rect(0, 0, 1, 1));
  TMatrix2D m;
  m.Rotate(Pi);
  placed->TransformShapes(m);
  ExpectRect(placed->GetShapes().GetBounds(), -1, -1, 0, 0);
  ExpectRect(placed->GetBounds(), 0, 0, 4, 2);  // the placement is untouched

  placed->Move({5, 5});
  EXPECT_EQ(placed->GetInsertionPoint(), TPoint2D(5, 5));
  ExpectRect(placed->GetShapes().GetBounds(), 4, 4, 5, 5);
  ExpectRect(placed->GetBounds(), 5, 5, 9, 7);

  TMatrix2D turn;
  turn.Rotate(Pi / 2);
  placed->Transform(turn);  // both turn about the sheet's origin
  ExpectRect(placed->GetShapes().GetBounds(), -5, 4, -4, 5);
  ExpectRect(placed->GetBounds(), -7, 5, -5, 9);

  // copies own their shapes
  std::unique_ptr<TGksShape> copy = placed->Clone();
  placed->GetShapes().Clear();
  EXPECT_EQ(CheckedCast<TGksNestedPart>(copy.get())->GetShapes().GetCount(), 1);
}

TEST(NestedPartTest, ReadsASerialisedInsertAndRoundTripsItsOwnShapes) {
  pugi::xml_document doc;
  ASSERT_TRUE(doc.load_string(R"(<Entity Class="Insert" LayerName="Parts" ColorIdx="3">
      <BlockName>B1</BlockName><InsertPoint X="7" Y="8"/><Rotation>0.5</Rotation>
      <XScale>2</XScale><YScale>3</YScale></Entity>)"));
  TGksNestedPart placed;
  placed.LoadFromXml(doc.document_element());
  EXPECT_EQ(placed.BlockName, "B1");
  EXPECT_EQ(placed.LayerName, "Parts");
  EXPECT_EQ(placed.ColorIndex, 3);
  EXPECT_EQ(placed.InsertPoint, TPoint2D(7, 8));
  EXPECT_DOUBLE_EQ(placed.Rotation, 0.5);
  EXPECT_DOUBLE_EQ(placed.XScale, 2);
  EXPECT_DOUBLE_EQ(placed.YScale, 3);

  placed.GetShapes().Add(Rect(1, 1, 2, 2));
  pugi::xml_document out;
  pugi::xml_node node = out.append_child(placed.ClassName().c_str());
  placed.SaveToXml(node);
  std::unique_ptr<TGksShape> back = TGksShape::FromXmlNode(node);
  auto* read = dynamic_cast<TGksNestedPart*>(back.get());
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->InsertPoint, TPoint2D(7, 8));
  EXPECT_EQ(read->GetOriginPart(), nullptr);
  ASSERT_EQ(read->GetShapes().GetCount(), 1);
  // without its origin part the outline is its own shapes
  ExpectRect(read->GetBounds(), 1, 1, 3, 3);
}

TEST(NestedPartTest, PartsNestedTooDeepInOwnShapesAreLeftOut) {
  std::string xml;
  for (int i = 0; i < 100; ++i) xml += "<NestedPart><Shapes>";
  xml += "<Line/>";
  for (int i = 0; i < 100; ++i) xml += "</Shapes></NestedPart>";
  pugi::xml_document doc;
  ASSERT_TRUE(doc.load_string(xml.c_str()));
  std::unique_ptr<TGksShape> outer = TGksShape::FromXmlNode(doc.document_element());
  int depth = 0;
  for (auto* part = dynamic_cast<TGksNestedPart*>(outer.get()); part && !part->GetShapes().Empty();
       part = dynamic_cast<TGksNestedPart*>(part->GetShapes().GetShape(0)))
    ++depth;
  EXPECT_EQ(depth, 32);
}

TEST(NestedPartTest, TheMirrorPartIsMadeOnceAndOwnedByItsOriginPart) {
  auto part = MakePart();
  part->GetShapes().Add(std::make_unique<TGksArc>());
  auto* arc = CheckedCast<TGksArc>(part->GetShapes().GetShape(1));
  arc->Center = {3, 1};
  arc->Radius = 0.5;
  arc->StartAngle = 0;
  arc->EndAngle = Pi / 2;  // the quarter towards +x, +y
  part->SetBasePoint({1, 0});

  TGksNestPart* mirror = part->GetMirrorPart();
  ASSERT_NE(mirror, nullptr);
  EXPECT_EQ(part->GetMirrorPart(), mirror);
  auto* typed = dynamic_cast<TGksNestMirrorPart*>(mirror);
  ASSERT_NE(typed, nullptr);
  EXPECT_EQ(typed->GetSource(), part.get());
  EXPECT_EQ(mirror->GetName(), "plate-4x2");
  // mirrored about x = 1, the base point's vertical
  ExpectRect(mirror->GetShapes().GetShape(0)->GetBounds(), -2, 0, 2, 2);
  ExpectRect(mirror->GetShapes().GetShape(1)->GetBounds(), -1.5, 1, -1, 1.5);
  EXPECT_EQ(mirror->GetBasePoint(), TPoint2D(1, 0));
  // the original is untouched, and an instance of the mirror says so
  ExpectRect(part->GetShapes().GetBounds(), 0, 0, 4, 2);
  EXPECT_TRUE(Place(*mirror, {0, 0}, 0)->IsMirrored());
  // a copy of the part makes its own mirror
  std::unique_ptr<TGksNestPart> copy = part->Clone();
  EXPECT_NE(CheckedCast<TGksNestOriginPart>(copy.get())->GetMirrorPart(), mirror);
}

}  // namespace
}  // namespace host
