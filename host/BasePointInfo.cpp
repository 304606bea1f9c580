#include "host/BasePointInfo.h"

#include <nlohmann/json.hpp>

namespace host {

std::string TSourceBasePointInfo::DescribeJson() const {
  return nlohmann::json{{"x", BasePoint.X}, {"y", BasePoint.Y}}.dump();
}

}  // namespace host
