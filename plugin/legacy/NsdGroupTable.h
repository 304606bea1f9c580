#pragma once
// The group table of a nest result: for each group of placed parts, the
// member texts ("NestedInfo" followed by the group's and the member's
// number) under the group's key. A group has as many members as the result
// says; only the members the file holds are kept, so a forged count costs
// nothing, and a member that is not there fails the load only when an entity
// places its group.

#include <map>
#include <string>

#include "plugin/legacy/OwnValueDic.h"

namespace plugin::legacy {

struct TGroupMembers {
  int Group = 0;  // its number in the table
  int Count = 0;  // how many members the result says it has
  std::map<int, std::string> Present;  // the texts the file holds, by member number

  // The text of member AMember; raises EParamError naming the member when
  // the file does not hold it.
  const std::string& Text(int AMember) const;
};

using TGroupTable = TOwnValueDicOf<TGroupMembers>;

}  // namespace plugin::legacy
