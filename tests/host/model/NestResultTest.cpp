// Sheet layouts: the groups they hold, the group nodes' paths and the
// shared-edge relations recorded between placed parts.

#include <gtest/gtest.h>

#include <memory>

#include "host/model/Nest.h"
#include "host/model/NestedPart.h"
#include "host/model/PartGroup.h"
#include "host/shapes/ShapeTypes.h"

namespace host {
namespace {

TEST(NestResultTest, TheRecorderKeepsEachPairOnceAndCountsItsStretches) {
  TGksNestedPart a, b, c;
  TGksNestCoedgeRelationRecorder recorder;
  recorder.AddRelation(&a, &b);
  recorder.AddRelation(&b, &a);  // the same pair the other way round
  recorder.AddRelation(&a, &c);
  recorder.AddRelation(&a, &a);  // ignored
  recorder.AddRelation(nullptr, &c);
  const auto& relations = recorder.GetRelations();
  ASSERT_EQ(relations.size(), 2u);
  EXPECT_EQ(relations[0].First, &a);
  EXPECT_EQ(relations[0].Second, &b);
  EXPECT_EQ(relations[0].Count, 2);
  EXPECT_EQ(relations[1].Second, &c);
  EXPECT_EQ(relations[1].Count, 1);
  EXPECT_TRUE(recorder.Related(&c, &a));
  EXPECT_FALSE(recorder.Related(&b, &c));
}

TEST(NestResultTest, AResultOwnsItsGroupsAndAGroupItsMembersAndNode) {
  TGksNestResult result;
  auto group = std::make_unique<TGksNestedGroup>(0);
  TGksNestedPart* first = group->Add(std::make_unique<TGksNestedPart>());
  group->Add(std::make_unique<TGksNestedPart>());
  EXPECT_EQ(group->GetNode(), nullptr);
  TGsPartGroupNode* node = group->CreateNode();
  EXPECT_EQ(node->GetGroup(), group.get());
  TGksNestedGroup* held = result.AddCoedgeParts(std::move(group));
  ASSERT_EQ(result.GetGroups().GetCount(), 1);
  EXPECT_EQ(result.GetGroups().Get(0), held);
  EXPECT_EQ(held->GetCount(), 2);
  EXPECT_EQ(held->GetItem(0), first);
  EXPECT_EQ(held->GetNode(), node);
  EXPECT_THROW(held->GetItem(2), EListError);
  EXPECT_THROW(result.AddCoedgeParts(nullptr), EParamError);

  // a member taken out belongs to the caller
  std::unique_ptr<TGksNestedPart> taken = held->Extract(0);
  EXPECT_EQ(taken.get(), first);
  EXPECT_EQ(held->GetCount(), 1);
}

TEST(NestResultTest, APathIsACopyOfTheShapesItIsGiven) {
  TGksShapes block;
  block.Add(std::make_unique<TGksLine>());
  block.Add(std::make_unique<TGksCircle>(TPoint2D(0, 0), 1));
  block.GetShape(1)->Active = false;

  TGksNestedGroup group;
  TGsPartGroupNode& node = *group.CreateNode();
  node.SetPath(block, true, false);
  node.SetPath(block, false, true);  // appends the active one only
  ASSERT_EQ(node.GetPath().GetCount(), 3);
  EXPECT_EQ(node.GetPath().GetShape(2)->ClassName(), "Line");
  node.SetPath(block, true, true);  // replaces
  ASSERT_EQ(node.GetPath().GetCount(), 1);
  node.SetPath(node.GetPath(), false, false);  // its own path, appended
  EXPECT_EQ(node.GetPath().GetCount(), 2);

  node.GetPath().Move({5, 0});
  EXPECT_EQ(block.GetBounds().Min, TPoint2D(-1, -1));  // the block stays as it was
}

}  // namespace
}  // namespace host
