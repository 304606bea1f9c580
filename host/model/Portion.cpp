#include "host/model/Portion.h"

#include "host/core/ModelBudget.h"

#include "host/text/XmlVisit.h"

namespace host::inline model {

template <class V, class Self>
void TGksDocPortion::VisitFields(V& AVisitor, Self& ASelf) {
  AVisitor.Field("Name", ASelf.FName);
  AVisitor.Field("GUID", ASelf.FGUID);
  AVisitor.Field("Amount", ASelf.FAmount);
  AVisitor.Field("Handle", ASelf.FHandle);
}

template <class V, class Self>
void TGksDocPortion::VisitHomeRef(V& AVisitor, Self& ASelf) {
  AVisitor.Field("Enabled", ASelf.FHomeRefEnabled);
  AVisitor.Field("RefType", ASelf.FHomeRefType);
  AVisitor.Field("X", ASelf.FHomeRef.X);
  AVisitor.Field("Y", ASelf.FHomeRef.Y);
}

TGksDocPortion::~TGksDocPortion() = default;

void TGksDocPortion::LoadFromXml(const pugi::xml_node& ANode) {
  if (!ANode) return;
  LoadValuesFromXml(ANode);
  FShapes.LoadFromXml(ANode.child("Shapes"));
}

void TGksDocPortion::SaveToNode(pugi::xml_node& ANode) const {
  SaveValuesToNode(ANode);
  pugi::xml_node shapes = ANode.append_child("Shapes");
  FShapes.SaveToXml(shapes);
}

void TGksDocPortion::LoadValuesFromXml(const pugi::xml_node& ANode) {
  if (!ANode) return;
  TXmlReadVisitor v(ANode);
  VisitFields(v, *this);
  if (ANode.attribute("Name")) FHasName = true;
  if (pugi::xml_node home = ANode.child("HomeRef")) {
    TXmlReadVisitor h(home);
    VisitHomeRef(h, *this);
  }
}

void TGksDocPortion::SaveValuesToNode(pugi::xml_node& ANode) const {
  TXmlWriteVisitor v(ANode);
  VisitFields(v, *this);
  // a portion never named stays so when read back
  if (!FHasName) ANode.remove_attribute("Name");
  if (FHomeRefEnabled || FHomeRefType != 0 || !(FHomeRef == TPoint2D::FZero)) {
    pugi::xml_node home = ANode.append_child("HomeRef");
    TXmlWriteVisitor h(home);
    VisitHomeRef(h, *this);
  }
}

template <class V, class Self>
void TGksBlock::VisitFields(V& AVisitor, Self& ASelf) {
  AVisitor.Field("ColorIdx", ASelf.FColorIndex);
  AVisitor.Field("Color", ASelf.FColor);
  AVisitor.Point("BasePoint", ASelf.FBasePoint);
}

TGksBlock::TGksBlock() { TModelBudget::ChargeNew<TGksBlock>(); }

TGksBlock::~TGksBlock() = default;

TGksBlock::TGksBlock(const TGksBlock& AOther)
    : TGksDocPortion(AOther),
      FBasePoint(AOther.FBasePoint),
      FOutline(AOther.FOutline ? AOther.FOutline->Clone() : nullptr),
      FColorIndex(AOther.FColorIndex),
      FColor(AOther.FColor) {
  TModelBudget::ChargeNew<TGksBlock>();
}

TGksBlock& TGksBlock::operator=(const TGksBlock& AOther) {
  if (this == &AOther) return *this;
  TGksDocPortion::operator=(AOther);
  AssignContent(AOther);
  return *this;
}

void TGksBlock::AssignContent(const TGksBlock& ABlock) {
  if (this == &ABlock) return;
  FShapes = ABlock.FShapes;
  FBasePoint = ABlock.FBasePoint;
  FOutline = ABlock.FOutline ? ABlock.FOutline->Clone() : nullptr;
  FColorIndex = ABlock.FColorIndex;
  FColor = ABlock.FColor;
}

void TGksBlock::LoadFromXml(const pugi::xml_node& ANode) {
  if (!ANode) return;
  TGksDocPortion::LoadFromXml(ANode);
  TXmlReadVisitor v(ANode);
  VisitFields(v, *this);
  if (pugi::xml_node outline = ANode.child("Outline")) FOutline = TGksShape::FromXmlNode(outline.first_child());
}

void TGksBlock::SaveToNode(pugi::xml_node& ANode) const {
  TGksDocPortion::SaveToNode(ANode);
  TXmlWriteVisitor v(ANode);
  VisitFields(v, *this);
  if (FOutline) {
    pugi::xml_node outline = ANode.append_child("Outline");
    pugi::xml_node shape = outline.append_child(FOutline->ClassName().c_str());
    FOutline->SaveToXml(shape);
  }
}

}  // namespace host::model