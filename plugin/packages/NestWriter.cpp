#include "plugin/packages/NestWriter.h"

#include "host/core/Exceptions.h"
#include "plugin/packages/NestReader.h"

namespace plugin::packages {

namespace {

// Writes one AElement per entry of a table of ACount entries (AEntry(i))
// into the part APartName, one at a time, leaving out those whose skip flag
// is set; each entry writes itself. Returns how many were written.
template <class TEntryAt>
int SaveEntries(host::TDbPackage& APackage, const char* APartName, const char* AElement, int ACount,
                const TEntryAt& AEntry) {
  host::TPartStream out(APackage, APartName);
  for (int i = 0; i < ACount; ++i) {
    const auto* entry = AEntry(i);
    if (entry->GetSkip()) continue;
    pugi::xml_node node = out.Root().append_child(AElement);
    entry->SaveToNode(node);
    out.Flush();
  }
  return out.Finish();
}

}  // namespace

void TNestWriter::SaveExt() {
  TSignWriter::SaveExt();
  SaveNestParts();
  SaveNestPlates();
}

host::TCADNestDocument& TNestWriter::NestDocument() const {
  return *host::CheckedCast<host::TCADNestDocument>(FDocument);
}

void TNestWriter::SaveNestParts() {
  const host::TGksNestParts& parts = NestDocument().NestParts();
  Storing().NestParts = SaveEntries(Package(), NestPartsPartName, "NestPart", parts.GetCount(),
                                    [&parts](int AIndex) { return parts.GetPart(AIndex); });
}

void TNestWriter::SaveNestPlates() {
  const host::TGksNestPlates& plates = NestDocument().NestPlates();
  Storing().Plates = SaveEntries(Package(), NestPlatesPartName, "NestPlate", plates.GetCount(),
                                 [&plates](int AIndex) { return plates.GetPlate(AIndex); });
}

}  // namespace plugin::packages
