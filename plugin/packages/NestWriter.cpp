#include "plugin/packages/NestWriter.h"

#include "host/core/Exceptions.h"
#include "plugin/packages/NestReader.h"

namespace plugin::packages {

namespace {

// Appends one AElement per entry of a table of ACount entries (AEntry(i)),
// leaving out those whose skip flag is set; each entry writes itself.
template <class TEntryAt>
void SaveEntries(pugi::xml_node& ARoot, const char* AElement, int ACount, const TEntryAt& AEntry) {
  for (int i = 0; i < ACount; ++i) {
    const auto* entry = AEntry(i);
    if (entry->GetSkip()) continue;
    pugi::xml_node node = ARoot.append_child(AElement);
    entry->SaveToNode(node);
  }
}

}  // namespace

void TNestWriter::SaveExt() {
  TSignWriter::SaveExt();
  SaveNestParts();
  SaveNestPlates();
}

void TNestWriter::CountStored(host::TStoredCounts& ACounts) {
  TSignWriter::CountStored(ACounts);
  ACounts.NestParts = StoredElements(NestPartsPartName);
  ACounts.Plates = StoredElements(NestPlatesPartName);
}

host::TCADNestDocument& TNestWriter::NestDocument() const {
  return *host::CheckedCast<host::TCADNestDocument>(FDocument);
}

void TNestWriter::SaveNestParts() {
  pugi::xml_node root = Package().GetPart(NestPartsPartName)->GetXml().document_element();
  const host::TGksNestParts& parts = NestDocument().NestParts();
  SaveEntries(root, "NestPart", parts.GetCount(), [&parts](int AIndex) { return parts.GetPart(AIndex); });
}

void TNestWriter::SaveNestPlates() {
  pugi::xml_node root = Package().GetPart(NestPlatesPartName)->GetXml().document_element();
  const host::TGksNestPlates& plates = NestDocument().NestPlates();
  SaveEntries(root, "NestPlate", plates.GetCount(), [&plates](int AIndex) { return plates.GetPlate(AIndex); });
}

}  // namespace plugin::packages
