// Placed parts: instances of nest parts, their placement and own shapes,
// mirror parts, and their XML.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "host/core/ModelBudget.h"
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

// The shapes as XML, to compare lists shape by shape and bit by bit.
std::string ShapesXml(const TGksShapes& AShapes) {
  pugi::xml_document doc;
  pugi::xml_node node = doc.append_child("Shapes");
  AShapes.SaveToXml(node);
  std::ostringstream out;
  doc.save(out, "", pugi::format_raw);
  return out.str();
}

std::string PartXml(const TGksNestedPart& APart) {
  pugi::xml_document doc;
  pugi::xml_node node = doc.append_child(APart.ClassName().c_str());
  APart.SaveToXml(node);
  std::ostringstream out;
  doc.save(out, "", pugi::format_raw);
  return out.str();
}

// Block geometry of a rectangle, a circle and an arc.
std::shared_ptr<const TGksShapes> BlockGeometry() {
  auto shapes = std::make_shared<TGksShapes>();
  shapes->Add(Rect(0, 0, 4, 2));
  shapes->Add(std::make_unique<TGksCircle>(TPoint2D{1, 1}, 0.5));
  auto arc = std::make_unique<TGksArc>();
  arc->Center = {3, 1};
  arc->Radius = 0.5;
  arc->EndAngle = Pi / 2;
  shapes->Add(std::move(arc));
  return shapes;
}

// A part sharing block geometry shows exactly what a copy of it placed by
// the same matrix holds, whatever the matrix (one that does not keep circles
// turns them into polylines in both).
TEST(NestedPartTest, ASharedGeometryShowsWhatAPlacedCopyHolds) {
  const std::shared_ptr<const TGksShapes> block = BlockGeometry();
  TMatrix2D turned, stretched, mirrored;
  turned.Rotate(0.3);
  turned.Translate({10.1, -7.3});
  stretched.Scale(2, 0.5);
  stretched.Rotate(1);
  mirrored.Scale(-1, 1);
  for (const TMatrix2D& m : {TMatrix2D(), turned, stretched, mirrored}) {
    TGksShapes copy = *block;
    copy.Transform(m);
    TGksNestedPart copied, shared;
    copied.GetShapes() = copy;
    shared.AddBlockShapes(block, m);
    ASSERT_EQ(shared.GetSharedShapes(), block);
    EXPECT_EQ(ShapesXml(shared.GetShapes()), ShapesXml(copy));
    EXPECT_EQ(shared.GetShapeCount(), copy.GetCount());
    const TRect2D a = shared.GetShapesBounds(), b = copy.GetBounds();
    EXPECT_TRUE(a.Min == b.Min && a.Max == b.Max);
    std::vector<TEdge2D> sharedEdges, copiedEdges;
    shared.GetEdges(sharedEdges);
    copied.GetEdges(copiedEdges);
    ASSERT_EQ(sharedEdges.size(), copiedEdges.size());
    for (std::size_t i = 0; i < sharedEdges.size(); ++i)
      EXPECT_TRUE(sharedEdges[i].Start == copiedEdges[i].Start && sharedEdges[i].End == copiedEdges[i].End &&
                  sharedEdges[i].Bulge == copiedEdges[i].Bulge);
    EXPECT_EQ(PartXml(shared), PartXml(copied));
  }
}

// Whatever changes a part's shapes makes them its own first; the block
// geometry and the parts that share it stay as they were, and so do copies.
TEST(NestedPartTest, ChangingSharedShapesCopiesThemFirst) {
  const std::shared_ptr<const TGksShapes> block = BlockGeometry();
  const std::string blockXml = ShapesXml(*block);
  TMatrix2D at;
  at.Translate({5, 5});
  TMatrix2D turn;
  turn.Rotate(Pi / 2);
  const std::vector<std::function<void(TGksNestedPart&)>> changes = {
      [](TGksNestedPart& APart) { APart.GetShapes().Clear(); },
      [](TGksNestedPart& APart) { APart.Move({1, 2}); },
      [&](TGksNestedPart& APart) { APart.Transform(turn); },
      [&](TGksNestedPart& APart) { APart.TransformShapes(turn); },
      [&](TGksNestedPart& APart) { APart.AddBlockShapes(block, turn); },
  };
  for (std::size_t i = 0; i < changes.size(); ++i) {
    TGksNestedPart part, other;
    part.AddBlockShapes(block, at);
    other.AddBlockShapes(block, at);
    const std::unique_ptr<TGksShape> copy = part.Clone();
    EXPECT_EQ(CheckedCast<TGksNestedPart>(copy.get())->GetSharedShapes(), block);  // copies share too
    const std::string before = ShapesXml(other.GetShapes());

    // what the change gives, worked on a copy of its own from the start
    TGksNestedPart owned;
    owned.GetShapes() = other.GetShapes();
    changes[i](owned);
    changes[i](part);
    EXPECT_EQ(part.GetSharedShapes(), nullptr) << i;
    EXPECT_EQ(ShapesXml(part.GetShapes()), ShapesXml(owned.GetShapes())) << i;
    EXPECT_EQ(ShapesXml(other.GetShapes()), before) << i;
    EXPECT_EQ(ShapesXml(CheckedCast<TGksNestedPart>(copy.get())->GetShapes()), before) << i;
    EXPECT_EQ(ShapesXml(*block), blockXml) << i;
  }
}

// Sharing charges nothing but the part's record; a copy is charged as it is made.
TEST(NestedPartTest, TheBudgetIsChargedForCopiesOnly) {
  const std::shared_ptr<const TGksShapes> block = BlockGeometry();
  const TModelBudget budget(1 << 20);
  TGksNestedPart part;
  part.AddBlockShapes(block, TMatrix2D());
  EXPECT_EQ(budget.Used(), 0u);
  part.GetShapes();
  const std::uint64_t copied = budget.Used();
  EXPECT_GE(copied, 3 * sizeof(TGksShape));
  part.GetShapes();  // already its own
  part.AddBlockShapes(block, TMatrix2D());  // holds shapes: appends a copy
  EXPECT_EQ(budget.Used(), 2 * copied);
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
