#pragma once
// Parts placed together on a sheet so that they share cutting edges: the
// group of placed parts, and the group node that holds the group's own
// cutting path (the block geometry the group was drawn with, in sheet
// coordinates).

#include <memory>

#include "host/core/Object.h"
#include "host/model/NestedPart.h"
#include "host/shapes/Shapes.h"
#include "nesthost/Api.h"

namespace host::inline model {

class TGksNestedGroup;

// The cutting path of one group: copies of the shapes it is given.
class NESTHOST_API TGsPartGroupNode : public TGksObject {
 public:
  // A node of AGroup (not owned; the group owns its node).
  explicit TGsPartGroupNode(TGksNestedGroup* AGroup) : FGroup(AGroup) {}

  TGksNestedGroup* GetGroup() const { return FGroup; }
  // Copies AShapes into the path: AClearFirst drops what the path held
  // before (otherwise the copies are appended), AActiveOnly leaves inactive
  // shapes out. AShapes stays as it is.
  void SetPath(const TGksShapes& AShapes, bool AClearFirst, bool AActiveOnly);
  TGksShapes& GetPath() { return FPath; }
  const TGksShapes& GetPath() const { return FPath; }

 private:
  TGksNestedGroup* FGroup;
  TGksShapes FPath;
};

// Placed parts that belong together; the group owns its members and its node.
class NESTHOST_API TGksNestedGroup : public TGksObject {
 public:
  // AGroupType tells what holds the group together; 0 is a shared-edge group.
  explicit TGksNestedGroup(int AGroupType = 0) : FGroupType(AGroupType) {}
  TGksNestedGroup(const TGksNestedGroup&) = delete;
  TGksNestedGroup& operator=(const TGksNestedGroup&) = delete;

  int GetGroupType() const { return FGroupType; }
  int GetCount() const { return FMembers.GetCount(); }
  // Member AIndex; an index outside the group raises EListError.
  TGksNestedPart* GetItem(int AIndex) const { return FMembers.Get(AIndex); }
  // Appends APart (the group owns it from now on) and returns it.
  TGksNestedPart* Add(std::unique_ptr<TGksNestedPart> APart) { return FMembers.Add(std::move(APart)); }
  // Removes member AIndex and hands it to the caller.
  std::unique_ptr<TGksNestedPart> Extract(int AIndex) { return FMembers.Extract(AIndex); }
  auto begin() const { return FMembers.begin(); }
  auto end() const { return FMembers.end(); }

  // Gives the group a new node (replacing an earlier one) and returns it.
  TGsPartGroupNode* CreateNode();
  // The group's node, or nullptr before CreateNode.
  TGsPartGroupNode* GetNode() const { return FNode.get(); }

 private:
  int FGroupType;
  TGksDictionary<TGksNestedPart> FMembers;
  std::unique_ptr<TGsPartGroupNode> FNode;
};

}  // namespace host::model