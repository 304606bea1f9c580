#include "host/model/PartGroup.h"

#include <vector>

namespace host::inline model {

void TGsPartGroupNode::SetPath(const TGksShapes& AShapes, bool AClearFirst, bool AActiveOnly) {
  // copies first, so a node may be given its own path
  std::vector<std::unique_ptr<TGksShape>> copies;
  for (const auto& shape : AShapes)
    if (!AActiveOnly || shape->IsActive()) copies.push_back(shape->Clone());
  if (AClearFirst) FPath.Clear();
  for (auto& copy : copies) FPath.Add(std::move(copy));
}

TGsPartGroupNode* TGksNestedGroup::CreateNode() {
  FNode = std::make_unique<TGsPartGroupNode>(this);
  return FNode.get();
}

}  // namespace host::model