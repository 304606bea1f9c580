#include "host/model/NestRefs.h"

#include "host/model/Document.h"

namespace host::inline model {

namespace {

template <class T>
T* At(const std::vector<T*>& AEntries, int AIndex) {
  return AIndex >= 0 && static_cast<std::size_t>(AIndex) < AEntries.size() ? AEntries[static_cast<std::size_t>(AIndex)]
                                                                            : nullptr;
}

template <class T>
int IndexOf(const std::unordered_map<const T*, int>& AIndex, const T* AEntry) {
  const auto it = AIndex.find(AEntry);
  return it == AIndex.end() ? -1 : it->second;
}

// Appends the entries of ATable from AFirst on, those with the skip flag set
// only when AWithSkipped.
template <class T, class TTable>
void Collect(const TTable& ATable, int AFirst, bool AWithSkipped, std::vector<T*>& AEntries,
             std::unordered_map<const T*, int>& AIndex) {
  for (int i = AFirst < 0 ? 0 : AFirst; i < ATable.GetCount(); ++i) {
    T* entry = ATable.Get(i);
    if (!AWithSkipped && entry->GetSkip()) continue;
    AIndex.emplace(entry, static_cast<int>(AEntries.size()));
    AEntries.push_back(entry);
  }
}

}  // namespace

TNestTableRefs TNestTableRefs::Saved(const TCADNestDocument& ADocument) {
  TNestTableRefs refs;
  Collect(ADocument.NestParts(), 0, false, refs.FParts, refs.FPartIndex);
  Collect(ADocument.NestPlates(), 0, false, refs.FPlates, refs.FPlateIndex);
  return refs;
}

TNestTableRefs TNestTableRefs::Loaded(const TCADNestDocument& ADocument, int AFirstPart, int AFirstPlate) {
  TNestTableRefs refs;
  Collect(ADocument.NestParts(), AFirstPart, true, refs.FParts, refs.FPartIndex);
  Collect(ADocument.NestPlates(), AFirstPlate, true, refs.FPlates, refs.FPlateIndex);
  return refs;
}

int TNestTableRefs::PartIndex(const TGksNestPart* APart) const { return IndexOf(FPartIndex, APart); }

int TNestTableRefs::PlateIndex(const TGksNestPlate* APlate) const { return IndexOf(FPlateIndex, APlate); }

TGksNestPart* TNestTableRefs::Part(int AIndex) const { return At(FParts, AIndex); }

TGksNestPlate* TNestTableRefs::Plate(int AIndex) const { return At(FPlates, AIndex); }

}  // namespace host::model