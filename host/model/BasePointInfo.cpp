#include "host/model/BasePointInfo.h"

#include <nlohmann/json.hpp>

#include "host/text/Xml.h"

namespace host::inline model {

std::string TSourceBasePointInfo::DescribeJson() const {
  return nlohmann::json{{"x", BasePoint.X}, {"y", BasePoint.Y}}.dump();
}

void TSourceBasePointInfo::SaveToNode(pugi::xml_node& ANode) const {
  TXmlNodeHelper::WriteDouble(ANode, "X", BasePoint.X);
  TXmlNodeHelper::WriteDouble(ANode, "Y", BasePoint.Y);
}

void TSourceBasePointInfo::LoadFromXml(const pugi::xml_node& ANode) {
  BasePoint.X = TXmlNodeHelper::ReadDouble(ANode, "X", BasePoint.X);
  BasePoint.Y = TXmlNodeHelper::ReadDouble(ANode, "Y", BasePoint.Y);
}

}  // namespace host::model