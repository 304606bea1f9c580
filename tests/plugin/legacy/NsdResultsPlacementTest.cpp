// Where placed parts land: the two placement forms, recorded and block base
// points, mirrored members, groups with their paths, and the shared edges
// recorded between group members.

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "host/model/NestMirrorPart.h"
#include "host/shapes/ShapeTypes.h"
#include "tests/plugin/legacy/NsdResultsSupport.h"

namespace {

using tests::ExpectRect;
using tests::NestedAt;
using tests::ResultSession;
using tests::TNsdFixture;

constexpr const char* QuarterTurn = "1.5707963267948966";

// An entity of block ABlock placed at (AX, AY), turned by ARotation radians,
// holding AInner (its "NestedPart" child, for instance).
std::string Entity(const std::string& ABlock, double AX, double AY, const std::string& ARotation = "0",
                   const std::string& AInner = "", const std::string& AScales = "") {
  return "<E Class=\"Insert\" LayerName=\"Parts\"><BlockName>" + ABlock + "</BlockName><InsertPoint X=\"" +
         std::to_string(AX) + "\" Y=\"" + std::to_string(AY) + "\"/><Rotation>" + ARotation + "</Rotation>" +
         AScales + AInner + "</E>";
}

std::string Member(int AHandle, double AX, double AY, int AAngle, bool AMirror = false) {
  return "<P RefNestPartHandle=\"" + std::to_string(AHandle) + "\" Angle=\"" + std::to_string(AAngle) + "\"" +
         (AMirror ? " MirrorPart=\"true\"" : "") + "><TransPoint X=\"" + std::to_string(AX) + "\" Y=\"" +
         std::to_string(AY) + "\"/></P>";
}

class NsdResultsPlacementTest : public TNsdFixture {
 protected:
  const host::TGksNestResult& Load1(const std::string& AEntities, const std::string& AResultAttributes = "") {
    Load(ResultSession("<R" + AResultAttributes + "><Entities>" + AEntities + "</Entities></R>"));
    return *Doc->NestResults().GetResult(0);
  }
};

TEST_F(NsdResultsPlacementTest, ASingleMemberIsPlacedByTheEntityWithRotationAndScale) {
  const host::TGksNestResult& r = Load1(Entity("EntA", 100, 50, QuarterTurn, "<NestedPart>" + Member(3, 9, 9, 45) +
                                                                                 "</NestedPart>",
                                               "<XScale>2</XScale><YScale>1</YScale>"));
  ASSERT_EQ(r.GetShapes().GetCount(), 1);
  EXPECT_EQ(r.GetGroups().GetCount(), 0);
  const host::TGksNestedPart& p = NestedAt(r, 0);
  EXPECT_EQ(p.GetOriginPart(), &Part(0));
  EXPECT_EQ(p.GetInsertionPoint(), host::TPoint2D(100, 50));  // the member's own values are not used
  EXPECT_DOUBLE_EQ(p.XScale, 2);
  EXPECT_EQ(p.LayerName, "Parts");  // read from the entity as an insert
  // 10 x 5 scaled to 20 x 5, turned a quarter, moved to (100, 50)
  ExpectRect(p.GetBounds(), 95, 50, 100, 70);
  ExpectRect(p.GetShapes().GetBounds(), 95, 50, 100, 70);  // the block geometry, placed the same way
}

TEST_F(NsdResultsPlacementTest, MembersOfSeveralAddTheirRecordedBasePointsTurned) {
  const host::TGksNestResult& r =
      Load1(Entity("", 500, 500, "0", "<NestedPart>" + Member(3, 10, 10, 90) + Member(4, 30, 0, 0) +
                                         Member(99, 0, 0, 0) + Member(7, 0, 0, 0) + "</NestedPart>"));
  EXPECT_EQ(r.GetShapes().GetCount(), 0);
  ASSERT_EQ(r.GetGroups().GetCount(), 1);
  const host::TGksNestedGroup& g = *r.GetGroups().Get(0);
  ASSERT_EQ(g.GetCount(), 2);  // unknown handle and plate handle contribute nothing
  // part 0's base point (2, 1) turned a quarter is (-1, 2): placed at (9, 12)
  EXPECT_NEAR(g.GetItem(0)->GetInsertionPoint().X, 9, 1e-9);
  EXPECT_NEAR(g.GetItem(0)->GetInsertionPoint().Y, 12, 1e-9);
  ExpectRect(g.GetItem(0)->GetBounds(), 4, 12, 9, 22);
  ExpectRect(g.GetItem(1)->GetBounds(), 30, 0, 34, 4);
  EXPECT_DOUBLE_EQ(g.GetItem(1)->XScale, 1);
  ASSERT_NE(g.GetNode(), nullptr);
  EXPECT_EQ(g.GetNode()->GetPath().GetCount(), 0);  // no block: no path
  EXPECT_TRUE(r.GetCoedgeRecorder().GetRelations().empty());
}

TEST_F(NsdResultsPlacementTest, AMirroredMemberIsPlacedByItselfAndItsGeometryByTheEntity) {
  const host::TGksNestResult& r =
      Load1(Entity("MirBlk", 200, 100, "0", "<NestedPart>" + Member(3, 20, 20, 0, true) + "</NestedPart>"));
  ASSERT_EQ(r.GetShapes().GetCount(), 1);
  const host::TGksNestedPart& p = NestedAt(r, 0);
  EXPECT_TRUE(p.IsMirrored());
  auto& origin = *host::CheckedCast<host::TGksNestOriginPart>(&Part(0));
  EXPECT_EQ(p.GetOriginPart(), origin.GetMirrorPart());
  EXPECT_EQ(p.GetInsertionPoint(), host::TPoint2D(20, 20));  // no base point recorded for the mirror
  ExpectRect(p.GetBounds(), 10, 20, 20, 25);
  ExpectRect(p.GetShapes().GetBounds(), 190, 100, 200, 105);
}

TEST_F(NsdResultsPlacementTest, ABlockBasePointIsUsedOnceThenSeenAsTheOrigin) {
  const host::TGksNestResult& r = Load1(
      Entity("Base5", 100, 100, QuarterTurn) +  // NestedInfo form, entity 0
          Entity("Base5", 0, 0, "0", "<NestedPart>" + Member(4, 0, 0, 0) + "</NestedPart>"),
      " NestedCount=\"1\"><NestedChildsCount>1</NestedChildsCount><NestedInfo00>1;0;0;0;0</NestedInfo00");
  ASSERT_EQ(r.GetShapes().GetCount(), 2);
  const host::TGksNestedPart& first = NestedAt(r, 0);
  // (100, 100) - (5, 5) + (5, 5) turned a quarter, then moved by -(5, 5)
  EXPECT_NEAR(first.GetInsertionPoint().X, 85, 1e-9);
  EXPECT_NEAR(first.GetInsertionPoint().Y, 95, 1e-9);
  ExpectRect(first.GetBounds(), 81, 95, 85, 99);
  ExpectRect(first.GetShapes().GetBounds(), 81, 95, 85, 99);
  // the block itself moved, so the second entity sees base (0, 0)
  const host::TGksBlock* block = Doc->Blocks().BlockByName("Base5");
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(block->GetBasePoint(), host::TPoint2D(0, 0));
  ExpectRect(block->GetShapes().GetBounds(), 0, 0, 4, 4);
  const host::TGksNestedPart& second = NestedAt(r, 1);
  EXPECT_EQ(second.GetInsertionPoint(), host::TPoint2D(0, 0));
  ExpectRect(second.GetShapes().GetBounds(), 0, 0, 4, 4);
}

// Parts placed from one block hold its geometry once between them; changing
// one part's shapes gives it a copy of its own and leaves the others and the
// block as they were.
TEST_F(NsdResultsPlacementTest, PartsOfOneBlockShareItsGeometryUntilOneChangesIt) {
  const std::string member = "<NestedPart>" + Member(4, 0, 0, 0) + "</NestedPart>";
  const host::TGksNestResult& r = Load1(Entity("Base5", 100, 100, QuarterTurn, member) +
                                        Entity("Base5", 0, 0, "0", member) + Entity("EntA", 50, 0, "0", member));
  ASSERT_EQ(r.GetShapes().GetCount(), 3);
  host::TGksNestedPart& first = NestedAt(r, 0);
  const host::TGksNestedPart& second = NestedAt(r, 1);
  ASSERT_NE(first.GetSharedShapes(), nullptr);
  EXPECT_EQ(first.GetSharedShapes(), second.GetSharedShapes());
  EXPECT_NE(NestedAt(r, 2).GetSharedShapes(), first.GetSharedShapes());  // another block
  EXPECT_TRUE(first.GetOwnShapes().Empty());
  EXPECT_EQ(first.GetShapeCount(), 1);
  ExpectRect(first.GetShapesBounds(), 86, 100, 90, 104);
  ExpectRect(second.GetShapesBounds(), 0, 0, 4, 4);

  first.GetShapes().Add(std::make_unique<host::TGksLine>(host::TPoint2D{0, 0}, host::TPoint2D{1, 1}));
  EXPECT_EQ(first.GetSharedShapes(), nullptr);
  EXPECT_EQ(first.GetShapeCount(), 2);
  ExpectRect(first.GetShapes().GetShape(0)->GetBounds(), 86, 100, 90, 104);  // the copy stands where the view was
  EXPECT_EQ(second.GetShapeCount(), 1);
  ExpectRect(second.GetShapesBounds(), 0, 0, 4, 4);
  ExpectRect(Doc->Blocks().BlockByName("Base5")->GetShapes().GetBounds(), 0, 0, 4, 4);
}

TEST_F(NsdResultsPlacementTest, NestedInfoGroupsGetTheirPartsAndThePathFollowsTheEntity) {
  const host::TGksNestResult& r = Load1(
      Entity("", 0, 0) + Entity("GroupBlk", 50, 60, "0", "", "<XScale>2</XScale>") + Entity("", 0, 0),
      " NestedCount=\"2\"><NestedChildsCount>1;3</NestedChildsCount>"
      "<NestedInfo00>0;0;0;0;0</NestedInfo00>"
      "<NestedInfo10>1;1;0;0;0</NestedInfo10><NestedInfo11>1;1;0;4;0</NestedInfo11>"
      "<NestedInfo12>1;1;90;12;0</NestedInfo12>");
  ASSERT_EQ(r.GetShapes().GetCount(), 1);  // entity 0; entity 2 finds no entry
  EXPECT_EQ(NestedAt(r, 0).GetOriginPart(), &Part(0));
  ASSERT_EQ(r.GetGroups().GetCount(), 1);
  const host::TGksNestedGroup& g = *r.GetGroups().Get(0);
  ASSERT_EQ(g.GetCount(), 3);
  ExpectRect(g.GetItem(0)->GetBounds(), 0, 0, 4, 4);
  ExpectRect(g.GetItem(1)->GetBounds(), 4, 0, 8, 4);
  ExpectRect(g.GetItem(2)->GetBounds(), 8, 0, 12, 4);  // turned a quarter about (12, 0)
  // the path: the block's 12 x 4 rectangle from (1, 1), its base point kept,
  // scaled by 2 in x and moved by (50, 60) - (1, 1)
  ASSERT_NE(g.GetNode(), nullptr);
  ExpectRect(g.GetNode()->GetPath().GetBounds(), 51, 60, 75, 64);
  // 0 shares an edge with 1, 1 with 2
  const auto& relations = r.GetCoedgeRecorder().GetRelations();
  ASSERT_EQ(relations.size(), 2u);
  EXPECT_EQ(relations[0].First, g.GetItem(0));
  EXPECT_EQ(relations[0].Second, g.GetItem(1));
  EXPECT_EQ(relations[1].First, g.GetItem(1));
  EXPECT_EQ(relations[1].Second, g.GetItem(2));
}

TEST_F(NsdResultsPlacementTest, OnlyMembersThatTrulyShareAnEdgeAreRelated) {
  // a row of three squares, and a fourth touching the last one at a corner
  const host::TGksNestResult& r = Load1(Entity("", 0, 0, "0",
                                               "<NestedPart>" + Member(4, 0, 0, 0) + Member(4, 4, 0, 0) +
                                                   Member(4, 8, 0, 0) + Member(4, 12, 4, 0) + "</NestedPart>"));
  const host::TGksNestedGroup& g = *r.GetGroups().Get(0);
  ASSERT_EQ(g.GetCount(), 4);
  const host::TGksNestCoedgeRelationRecorder& rec = r.GetCoedgeRecorder();
  EXPECT_EQ(rec.GetRelations().size(), 2u);
  EXPECT_TRUE(rec.Related(g.GetItem(0), g.GetItem(1)));
  EXPECT_TRUE(rec.Related(g.GetItem(1), g.GetItem(2)));
  EXPECT_FALSE(rec.Related(g.GetItem(0), g.GetItem(2)));
  EXPECT_FALSE(rec.Related(g.GetItem(2), g.GetItem(3)));
}

TEST_F(NsdResultsPlacementTest, EntitiesOfNeitherFormGiveNothing) {
  const host::TGksNestResult& r = Load1(Entity("EntA", 1, 1) + Entity("Missing", 1, 1, "0", "<NestedPart/>"));
  EXPECT_EQ(r.GetShapes().GetCount(), 0);
  EXPECT_EQ(r.GetGroups().GetCount(), 0);
}

}  // namespace
