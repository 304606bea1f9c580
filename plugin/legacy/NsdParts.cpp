// The nest parts and plates of a session ("NestParts", "NestPlates").

#include <memory>

#include "host/model/BasePointInfo.h"
#include "host/text/Xml.h"
#include "plugin/legacy/GuidText.h"
#include "plugin/legacy/NsdReader.h"

namespace plugin::legacy {

using host::TXmlNodeHelper;

namespace {

// The class name that makes a part or plate a copy of a block.
constexpr const char* InsertClass = "Insert";

// Every child element of ANode, in document order, whatever its name.
template <class Visit>
void ForEachChildElement(const pugi::xml_node& ANode, Visit AVisit) {
  for (const pugi::xml_node& child : ANode.children())
    if (child.type() == pugi::node_element) AVisit(child);
}

}  // namespace

void TNsdReader::LoadNestParts(const pugi::xml_node& ANode) {
  ForEachChildElement(ANode, [this](const pugi::xml_node& AChild) {
    auto part = std::make_unique<host::TGksNestOriginPart>();
    part->SetDocument(FNestDoc);
    ReadPortionInfo(AChild, *part);
    ReadPortionShape(AChild, *part);
    // placed copies of the part are positioned by where its base point was
    const host::TPoint2D basePoint = part->GetBasePoint();
    FBasePointRec.insert_or_assign(part.get(), basePoint);
    part->AttachInfo(std::make_unique<host::TSourceBasePointInfo>(basePoint));
    ResetBasePoint(*part);
    part->SetPartType(TXmlNodeHelper::ReadInt(AChild, "PartType", 0));
    host::TNestParam param = part->GetNestParam();
    param.RotCount = TXmlNodeHelper::ReadInt(AChild, "PartRotCount", 0);
    param.Gap = TXmlNodeHelper::ReadDouble(AChild, "PartGap", 2.0);
    param.Priority = TXmlNodeHelper::ReadInt(AChild, "PartPriority", 0);
    param.DisableCoedge = TXmlNodeHelper::ReadBool(AChild, "PartDisableCodege", false);
    param.CanFreeRotate = TXmlNodeHelper::ReadBool(AChild, "CanFreeRotate", false);
    part->SetNestParam(param);
    const std::int32_t handle = TXmlNodeHelper::ReadInt(AChild, "Handle", 0);
    part->SetHandle(handle);
    host::TGksNestPart* added = FNestDoc->NestParts().Add(std::move(part));
    FHandleDic.insert_or_assign(handle, added);
  });
}

void TNsdReader::LoadNestPlates(const pugi::xml_node& ANode) {
  ForEachChildElement(ANode, [this](const pugi::xml_node& AChild) {
    auto plate = std::make_unique<host::TGksNestPlate>();
    plate->SetDocument(FNestDoc);
    ReadPortionInfo(AChild, *plate);
    ReadPortionShape(AChild, *plate);
    plate->SetMargin(TXmlNodeHelper::ReadDouble(AChild, "PlateMargin", 0.01));
    const std::int32_t handle = TXmlNodeHelper::ReadInt(AChild, "Handle", 0);
    plate->SetHandle(handle);
    host::TGksNestPlate* added = FNestDoc->NestPlates().Add(std::move(plate));
    FHandleDic.insert_or_assign(handle, added);
  });
}

void TNsdReader::ReadPortionInfo(const pugi::xml_node& ANode, host::TGksDocPortion& APortion) {
  APortion.SetAmount(TXmlNodeHelper::ReadInt(ANode, "Amount", 1));
  APortion.SetName(TXmlNodeHelper::ReadString(ANode, "Name", ""));
  // a zero GUID on a part or plate means "none yet"
  APortion.SetGUID(GuidFromText(TXmlNodeHelper::ReadString(ANode, "GUID", ""), TZeroGuid::Renew));
}

void TNsdReader::ReadPortionShape(const pugi::xml_node& ANode, host::TGksBlock& APortion) {
  const std::string shapeElement = TXmlNodeHelper::ReadString(ANode, "ShapeCls", "");
  if (shapeElement.empty()) return;
  const pugi::xml_node shape = ANode.child(shapeElement.c_str());
  if (!shape) return;
  std::string cls = TXmlNodeHelper::ReadString(shape, "Class", "");
  if (cls.empty()) cls = shape.name();
  if (cls == InsertClass) {
    const std::string blockName = TXmlNodeHelper::ElementText(shape, "BlockName", "");
    if (const auto found = FBlockIndex.find(blockName); found != FBlockIndex.end())
      APortion.AssignContent(*found->second);
  } else if (std::unique_ptr<host::TGksShape> read = host::TGksShape::FromXmlNode(shape)) {
    APortion.GetShapes().Add(std::move(read));
  }
  APortion.SetColorIndex(TXmlNodeHelper::ReadInt(shape, "ColorIdx", 0));
  APortion.SetColor(TXmlNodeHelper::ReadInt(shape, "Color", APortion.GetColor()));
}

void TNsdReader::ResetBasePoint(host::TGksBlock& APortion) {
  const host::TPoint2D basePoint = APortion.GetBasePoint();
  if (host::TGeTolerance::DefTol.PointEquals(basePoint, host::TPoint2D::FZero)) return;
  const host::TPoint2D v = -basePoint;
  APortion.GetShapes().Move(v);
  if (host::TGksShape* outline = APortion.GetOutlineB()) outline->Move(v);
  APortion.SetBasePoint(host::TPoint2D::FZero);
}

}  // namespace plugin::legacy
