#include "host/model/Nest.h"

#include <memory>

#include "host/shapes/ShapePolyline.h"
#include "host/text/XmlVisit.h"

namespace host::inline model {

template <class V, class Self>
void TGksNestPart::VisitFields(V& AVisitor, Self& ASelf) {
  AVisitor.Field("PartType", ASelf.FPartType);
  AVisitor.Field("Skip", ASelf.FSkip);
  AVisitor.Field("PartRotCount", ASelf.FNestParam.RotCount);
  AVisitor.Field("PartGap", ASelf.FNestParam.Gap);
  AVisitor.Field("PartPriority", ASelf.FNestParam.Priority);
  AVisitor.Field("PartDisableCodege", ASelf.FNestParam.DisableCoedge);
  AVisitor.Field("CanFreeRotate", ASelf.FNestParam.CanFreeRotate);
  AVisitor.Field("AllowMirror", ASelf.FNestParam.AllowMirror);
  AVisitor.Field("RotStep", ASelf.FNestParam.RotStep);
  AVisitor.Field("OuterCompensation", ASelf.FCompensation.Outer);
  AVisitor.Field("InnerCompensation", ASelf.FCompensation.Inner);
  AVisitor.Field("CompensationStyle", ASelf.FCompensation.Style);
  AVisitor.Field("CornerStyle", ASelf.FCompensation.Corner);
}

TGksNestPart::~TGksNestPart() = default;

std::unique_ptr<TGksNestPart> TGksNestPart::Clone() const { return std::make_unique<TGksNestPart>(*this); }

TPoint2D TGksNestPart::GetRefPoint() const {
  const TRect2D bounds = FShapes.GetBounds();
  return bounds.Empty ? TPoint2D::FZero : bounds.Min;
}

void TGksNestPart::LoadFromXml(const pugi::xml_node& ANode) {
  if (!ANode) return;
  TGksBlock::LoadFromXml(ANode);
  TXmlReadVisitor v(ANode);
  VisitFields(v, *this);
}

void TGksNestPart::SaveToNode(pugi::xml_node& ANode) const {
  TGksBlock::SaveToNode(ANode);
  TXmlWriteVisitor v(ANode);
  VisitFields(v, *this);
}

TGksNestOriginPart::~TGksNestOriginPart() = default;

std::unique_ptr<TGksNestPart> TGksNestOriginPart::Clone() const {
  return std::make_unique<TGksNestOriginPart>(*this);
}

template <class V, class Self>
void TGksNestPlate::VisitFields(V& AVisitor, Self& ASelf) {
  AVisitor.Field("PlateMargin", ASelf.FMargin);
  AVisitor.Field("GapDist", ASelf.FGapDist);
  AVisitor.Field("Skip", ASelf.FSkip);
}

TGksNestPlate::~TGksNestPlate() = default;

void TGksNestPlate::LoadFromXml(const pugi::xml_node& ANode) {
  if (!ANode) return;
  TGksBlock::LoadFromXml(ANode);
  TXmlReadVisitor v(ANode);
  VisitFields(v, *this);
}

void TGksNestPlate::SaveToNode(pugi::xml_node& ANode) const {
  TGksBlock::SaveToNode(ANode);
  TXmlWriteVisitor v(ANode);
  VisitFields(v, *this);
}

TGksPortionTable::~TGksPortionTable() = default;

TGksNestPart* TGksNestParts::AddPart(const TGksNestPart& APart, int AAmount) {
  std::unique_ptr<TGksNestPart> copy = APart.Clone();
  copy->SetAmount(AAmount);
  return Add(std::move(copy));
}

TGksDocPortion* TGksNestParts::ReadPortion(const pugi::xml_node& ANode) {
  auto part = std::make_unique<TGksNestOriginPart>();
  part->LoadFromXml(ANode);
  return Add(std::move(part));
}

TGksNestPlate* TGksNestPlates::AddRect(double AWidth, double AHeight, int AAmount, const std::string& AName,
                                       double AMargin) {
  auto plate = std::make_unique<TGksNestPlate>();
  plate->SetName(AName);
  plate->SetAmount(AAmount);
  plate->SetMargin(AMargin);
  auto outline = std::make_unique<TGksPolyline>();
  outline->Closed = true;
  outline->Vertices = {{{0, 0}, 0}, {{AWidth, 0}, 0}, {{AWidth, AHeight}, 0}, {{0, AHeight}, 0}};
  plate->GetShapes().Add(std::move(outline));
  return Add(std::move(plate));
}

TGksDocPortion* TGksNestPlates::ReadPortion(const pugi::xml_node& ANode) {
  auto plate = std::make_unique<TGksNestPlate>();
  plate->LoadFromXml(ANode);
  return Add(std::move(plate));
}

TGksNestResult* TGksNestResults::NewPlate(TGksNestPlate* APlate) {
  auto result = std::make_unique<TGksNestResult>();
  result->SetPlate(APlate);
  result->SetPlateAmount(1);
  if (APlate) {
    result->SetDocument(APlate->GetDocument());
    result->SetName(APlate->GetName());
    const TRect2D bounds = APlate->GetShapes().GetBounds();
    if (!bounds.Empty) result->SetExtents(bounds.Min, bounds.Max);
    result->SetGapDist(APlate->GetGapDist());
  }
  return Add(std::move(result));
}

}  // namespace host::model