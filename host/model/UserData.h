#pragma once
// User data: a piece of a job ticket (any JSON value) carried by a nest part
// or plate for whoever works on the job later.

#include <memory>
#include <string>

#include "host/core/Object.h"
#include "host/text/Json.h"
#include "nesthost/Api.h"

namespace host::inline model {

class NESTHOST_API TJsonUserData : public TGksInfo {
 public:
  static constexpr const char* Name = "UserData";

  TJsonUserData() = default;
  std::unique_ptr<TGksInfo> Clone() const override { return std::make_unique<TJsonUserData>(*this); }
  std::string InfoName() const override { return Name; }
  // The value as JSON; "null" when none was set.
  std::string DescribeJson() const override;
  // <UserData>the value as compact JSON text</UserData>; no text for no
  // value. Text that is not one JSON value reads as no value.
  void SaveToNode(pugi::xml_node& ANode) const override;
  void LoadFromXml(const pugi::xml_node& ANode) override;

  // Keeps a shared reference to AData (and so to the tree it came from); a
  // copy of the info shares the same value, which nobody changes.
  void SetData(ISuperObjectPtr AData) { FData = std::move(AData); }
  const ISuperObjectPtr& GetData() const { return FData; }

 private:
  ISuperObjectPtr FData;
};

}  // namespace host::model