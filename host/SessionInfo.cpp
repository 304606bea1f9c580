#include "host/SessionInfo.h"

#include <nlohmann/json.hpp>

namespace host {

std::string TNestSessionInfo::DescribeJson() const {
  return nlohmann::json{{"taskName", TaskName}}.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace host
