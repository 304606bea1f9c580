#include "host/Document.h"

#include "host/XmlVisit.h"

namespace host {

TCADDocument::~TCADDocument() = default;

void TGksDocHeader::SetFlagBit(int ABit, bool AValue) {
  if (ABit < 0 || ABit >= 32) return;
  const std::uint32_t mask = 1U << ABit;
  FFlags = AValue ? (FFlags | mask) : (FFlags & ~mask);
}

void TGksTechnical::LoadFromXml(const pugi::xml_node& ANode) {
  if (!ANode) return;
  TXmlReadVisitor v(ANode);
  v.Field("Material", FMaterialName);
  v.Field("Thickness", FThickness);
}

void TGksTechnical::SaveToXml(pugi::xml_node& ANode) const {
  TXmlWriteVisitor v(ANode);
  v.Field("Material", FMaterialName);
  v.Field("Thickness", FThickness);
}

TCADNestDocument::TCADNestDocument() { FMainPortion.SetDocument(this); }

TCADNestDocument::~TCADNestDocument() = default;

}  // namespace host
