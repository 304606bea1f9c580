#include "host/package/PackageNestParts.h"

#include "host/model/Document.h"
#include "host/model/InfoClasses.h"
#include "host/model/NestRefs.h"
#include "host/text/Xml.h"

namespace host::inline package {

namespace {

// Element names of the owners in the infos part.
constexpr const char* DocumentOwner = "Document";
constexpr const char* TechnicalOwner = "Technical";
constexpr const char* MainPortionOwner = "MainPortion";
constexpr const char* PartOwner = "NestPart";
constexpr const char* PlateOwner = "NestPlate";
constexpr const char* ResultOwner = "NestResult";

// Appends an element AOwner holding AObject's infos to ARoot, with "Index"
// when AIndex is not negative; nothing when the object has no info to store.
void SaveOwner(pugi::xml_node& ARoot, const char* AOwner, int AIndex, const TGksObject& AObject) {
  if (AObject.Infos().empty()) return;
  pugi::xml_node owner = ARoot.append_child(AOwner);
  if (AIndex >= 0) owner.append_attribute("Index") = AIndex;
  if (SaveInfosToNode(AObject, owner) == 0) ARoot.remove_child(owner);
}

}  // namespace

void SaveMainPortion(const TCADNestDocument& ADocument, IDbPackPart& APart) {
  pugi::xml_node root = APart.GetXml().document_element();
  ADocument.MainPortion().SaveValuesToNode(root);
}

void SaveNestResults(const TCADNestDocument& ADocument, const TNestTableRefs& ARefs, TPartStream& AOut) {
  for (const auto& result : ADocument.NestResults()) {
    pugi::xml_node node = AOut.Root().append_child("NestResult");
    result->SaveToNode(node, ARefs);
    AOut.Flush();
  }
}

void SaveInfos(const TCADNestDocument& ADocument, const TNestTableRefs& ARefs, bool AWithNestTables,
               IDbPackPart& APart) {
  pugi::xml_node root = APart.GetXml().document_element();
  SaveOwner(root, DocumentOwner, -1, ADocument);
  SaveOwner(root, TechnicalOwner, -1, ADocument.Technical());
  SaveOwner(root, MainPortionOwner, -1, ADocument.MainPortion());
  if (!AWithNestTables) return;
  for (const auto& part : ADocument.NestParts())
    if (const int index = ARefs.PartIndex(part.get()); index >= 0) SaveOwner(root, PartOwner, index, *part);
  for (const auto& plate : ADocument.NestPlates())
    if (const int index = ARefs.PlateIndex(plate.get()); index >= 0) SaveOwner(root, PlateOwner, index, *plate);
  for (int i = 0; i < ADocument.NestResults().GetCount(); ++i)
    SaveOwner(root, ResultOwner, i, *ADocument.NestResults().GetResult(i));
}

void ReadMainPortion(IDbPackPart& APart, TCADNestDocument& ADocument) {
  ADocument.MainPortion().LoadValuesFromXml(APart.GetXml().document_element());
}

void ReadNestResults(IDbPackPart& APart, const TNestTableRefs& ARefs, TCADNestDocument& ADocument) {
  for (const pugi::xml_node& node : APart.GetXml().document_element().children()) {
    if (node.type() != pugi::node_element) continue;
    auto result = std::make_unique<TGksNestResult>();
    result->SetDocument(&ADocument);
    result->LoadFromXml(node, ARefs);
    ADocument.NestResults().Add(std::move(result));
  }
}

void ReadInfos(IDbPackPart& APart, const TNestTableRefs& ARefs, int AFirstResult, TCADNestDocument& ADocument) {
  const TGksNestResults& results = ADocument.NestResults();
  for (const pugi::xml_node& owner : APart.GetXml().document_element().children()) {
    if (owner.type() != pugi::node_element) continue;
    const std::string_view name = owner.name();
    const int index = TXmlNodeHelper::ReadInt(owner, "Index", -1);
    TGksObject* object = nullptr;
    if (name == DocumentOwner) object = &ADocument;
    else if (name == TechnicalOwner) object = &ADocument.Technical();
    else if (name == MainPortionOwner) object = &ADocument.MainPortion();
    else if (name == PartOwner) object = ARefs.Part(index);
    else if (name == PlateOwner) object = ARefs.Plate(index);
    else if (name == ResultOwner && index >= 0 && index < results.GetCount() - AFirstResult)
      object = results.GetResult(AFirstResult + index);
    if (object) LoadInfosFromXml(*object, owner);
  }
}

}  // namespace host::package