#pragma once
// The nest session info: what a job says about the session as a whole,
// attached to the document's technical settings.

#include <memory>
#include <string>

#include "host/core/Object.h"
#include "nesthost/Api.h"

namespace host::inline model {

class NESTHOST_API TNestSessionInfo : public TGksInfo {
 public:
  static constexpr const char* Name = "SessionInfo";

  std::unique_ptr<TGksInfo> Clone() const override { return std::make_unique<TNestSessionInfo>(*this); }
  std::string InfoName() const override { return Name; }
  std::string DescribeJson() const override;
  // <SessionInfo TaskName=""/>
  void SaveToNode(pugi::xml_node& ANode) const override;
  void LoadFromXml(const pugi::xml_node& ANode) override;

  std::string TaskName;  // the job's task name, cleaned for use in file names
};

}  // namespace host::model