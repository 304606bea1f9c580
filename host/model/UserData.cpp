#include "host/model/UserData.h"

namespace host::inline model {

std::string TJsonUserData::DescribeJson() const { return FData ? FData->AsJson() : "null"; }

void TJsonUserData::SaveToNode(pugi::xml_node& ANode) const {
  if (FData) ANode.text().set(FData->AsJson().c_str());
}

void TJsonUserData::LoadFromXml(const pugi::xml_node& ANode) {
  const pugi::xml_text text = ANode.text();
  FData = text ? Json(text.get()) : nullptr;
}

}  // namespace host::model