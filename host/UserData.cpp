#include "host/UserData.h"

namespace host {

std::string TJsonUserData::DescribeJson() const { return FData ? FData->AsJson() : "null"; }

}  // namespace host
