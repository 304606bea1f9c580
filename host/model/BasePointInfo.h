#pragma once
// Where a part's base point lay in the file it was read from. Readers that
// move a part's geometry so that its base point becomes the origin attach
// it, so that a host can still show and use the original offset.

#include <memory>
#include <string>

#include "host/core/Object.h"
#include "host/geometry/Geometry.h"
#include "nesthost/Api.h"

namespace host::inline model {

class NESTHOST_API TSourceBasePointInfo : public TGksInfo {
 public:
  static constexpr const char* Name = "SourceBasePoint";

  TSourceBasePointInfo() = default;
  explicit TSourceBasePointInfo(const TPoint2D& ABasePoint) : BasePoint(ABasePoint) {}
  std::unique_ptr<TGksInfo> Clone() const override { return std::make_unique<TSourceBasePointInfo>(*this); }
  std::string InfoName() const override { return Name; }
  // {"x": number, "y": number}
  std::string DescribeJson() const override;
  // <SourceBasePoint X="" Y=""/>
  void SaveToNode(pugi::xml_node& ANode) const override;
  void LoadFromXml(const pugi::xml_node& ANode) override;

  TPoint2D BasePoint;
};

}  // namespace host::model