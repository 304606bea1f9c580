#pragma once
// How a stored document names the entries of its nest part and plate tables:
// by their position among the entries it stores. A package stores the nest
// parts and plates whose skip flag is clear, in table order, and a reader
// appends them after whatever the document held before; sheet layouts and
// attached infos refer to them by those positions.

#include <unordered_map>
#include <vector>

namespace host::inline model {

class TCADNestDocument;
class TGksNestPart;
class TGksNestPlate;

class TNestTableRefs {
 public:
  // Names nothing: every entry is -1, every position nullptr.
  TNestTableRefs() = default;

  // The entries of ADocument as a package of it stores them.
  static TNestTableRefs Saved(const TCADNestDocument& ADocument);
  // The entries of ADocument from AFirstPart and AFirstPlate on, the ones a
  // reader has just appended.
  static TNestTableRefs Loaded(const TCADNestDocument& ADocument, int AFirstPart, int AFirstPlate);

  // The position of APart or APlate, or -1 when it is not stored. A mirror
  // part is not an entry of the table: callers name its origin part.
  int PartIndex(const TGksNestPart* APart) const;
  int PlateIndex(const TGksNestPlate* APlate) const;
  // The entry at AIndex, or nullptr for a position that names none.
  TGksNestPart* Part(int AIndex) const;
  TGksNestPlate* Plate(int AIndex) const;

 private:
  std::vector<TGksNestPart*> FParts;
  std::vector<TGksNestPlate*> FPlates;
  std::unordered_map<const TGksNestPart*, int> FPartIndex;
  std::unordered_map<const TGksNestPlate*, int> FPlateIndex;
};

}  // namespace host::model