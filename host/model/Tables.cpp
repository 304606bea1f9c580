#include "host/model/Tables.h"

#include <memory>

#include "host/core/ModelBudget.h"

#include "host/text/XmlVisit.h"

namespace host::inline model {

namespace {

// Element names and fields of the plain records.
template <class V, class Self>
void VisitRecord(V& AVisitor, Self& ALayer, const TGksLayer*) {
  AVisitor.Field("Name", ALayer.Name);
  AVisitor.Field("ColorIdx", ALayer.ColorIndex);
  AVisitor.Field("Visible", ALayer.Visible);
  AVisitor.Field("Locked", ALayer.Locked);
}
template <class V, class Self>
void VisitRecord(V& AVisitor, Self& AStyle, const TGksTextStyle*) {
  AVisitor.Field("Name", AStyle.Name);
  AVisitor.Field("Font", AStyle.FontName);
  AVisitor.Field("Height", AStyle.Height);
  AVisitor.Field("WidthFactor", AStyle.WidthFactor);
}
template <class V, class Self>
void VisitRecord(V& AVisitor, Self& AView, const TGksViewport*) {
  AVisitor.Field("Name", AView.Name);
  AVisitor.Point("Center", AView.Center);
  AVisitor.Field("Height", AView.Height);
}

const char* ElementName(const TGksLayer*) { return "Layer"; }
const char* ElementName(const TGksTextStyle*) { return "TextStyle"; }
const char* ElementName(const TGksViewport*) { return "Viewport"; }

}  // namespace

template <class T>
void TGksRecordTable<T>::LoadFromXml(const pugi::xml_node& ANode) {
  if (!ANode) return;
  for (const pugi::xml_node& child : ANode.children()) {
    if (child.type() != pugi::node_element) continue;
    TModelBudget::ChargeNew<T>();
    auto record = std::make_unique<T>();
    TXmlReadVisitor v(child);
    VisitRecord(v, *record, static_cast<const T*>(nullptr));
    this->Add(std::move(record));
  }
}

template <class T>
void TGksRecordTable<T>::SaveToXml(pugi::xml_node& ANode) const {
  for (const auto& record : *this) {
    pugi::xml_node child = ANode.append_child(ElementName(static_cast<const T*>(nullptr)));
    TXmlWriteVisitor v(child);
    VisitRecord(v, static_cast<const T&>(*record), static_cast<const T*>(nullptr));
  }
}

template <class T>
T* TGksRecordTable<T>::ByName(const std::string& AName) const {
  for (const auto& record : *this)
    if (record->Name == AName) return record.get();
  return nullptr;
}

template class TGksRecordTable<TGksLayer>;
template class TGksRecordTable<TGksTextStyle>;
template class TGksRecordTable<TGksViewport>;

TGksBlock* TGksCADBlockTable::BlockByName(const std::string& AName) const {
  for (const auto& block : *this)
    if (block->GetName() == AName) return block.get();
  return nullptr;
}

void TGksCADBlockTable::LoadFromXml(const pugi::xml_node& ANode) {
  if (!ANode) return;
  for (const pugi::xml_node& child : ANode.children()) {
    if (child.type() != pugi::node_element) continue;
    auto block = std::make_unique<TGksBlock>();
    block->LoadFromXml(child);
    Add(std::move(block));
  }
}

void TGksCADBlockTable::SaveToXml(pugi::xml_node& ANode) const {
  for (const auto& block : *this) {
    pugi::xml_node child = ANode.append_child("Block");
    block->SaveToNode(child);
  }
}

}  // namespace host::model