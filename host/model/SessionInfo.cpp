#include "host/model/SessionInfo.h"

#include <nlohmann/json.hpp>

namespace host::inline model {

std::string TNestSessionInfo::DescribeJson() const {
  return nlohmann::json{{"taskName", TaskName}}.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

void TNestSessionInfo::SaveToNode(pugi::xml_node& ANode) const {
  ANode.append_attribute("TaskName") = TaskName.c_str();
}

void TNestSessionInfo::LoadFromXml(const pugi::xml_node& ANode) {
  TaskName = ANode.attribute("TaskName").as_string(TaskName.c_str());
}

}  // namespace host::model