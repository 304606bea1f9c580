#pragma once
// One sheet layout: the plate it is cut from, the parts placed on it (alone
// in its shape list, or in shared-edge groups) and the shared edges recorded
// between placed parts.

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include <pugixml.hpp>

#include "host/core/Object.h"
#include "host/geometry/Geometry.h"
#include "host/model/PartGroup.h"
#include "host/model/Portion.h"
#include "nesthost/Api.h"

namespace host::inline model {

class TGksNestPlate;
class TGksNestedPart;
class TNestTableRefs;

// The pairs of placed parts that share cutting edges on one sheet. Each pair
// is kept once, in the order first recorded, with the number of shared
// stretches reported for it; the parts are not owned.
class NESTHOST_API TGksNestCoedgeRelationRecorder {
 public:
  struct TRelation {
    TGksNestedPart* First = nullptr;
    TGksNestedPart* Second = nullptr;
    int Count = 0;  // shared stretches recorded between the two
  };

  // Records that AFirst and ASecond share ACount stretches of edge (one
  // unless given); a pair recorded before (in either order) only counts up,
  // to at most the int range. A null part, a part paired with itself or a
  // count below one is ignored.
  void AddRelation(TGksNestedPart* AFirst, TGksNestedPart* ASecond, int ACount = 1);
  const std::vector<TRelation>& GetRelations() const { return FRelations; }
  // True when the two parts were recorded as sharing an edge, in either order.
  bool Related(const TGksNestedPart* A, const TGksNestedPart* B) const;
  void Clear() {
    FRelations.clear();
    FIndex.clear();
  }

 private:
  struct TPairHash {
    std::size_t operator()(const std::pair<const void*, const void*>& APair) const noexcept;
  };
  // The pair in one order, whichever order it was given in.
  static std::pair<const void*, const void*> Key(const TGksNestedPart* A, const TGksNestedPart* B);

  std::vector<TRelation> FRelations;
  std::unordered_map<std::pair<const void*, const void*>, std::size_t, TPairHash> FIndex;  // pair -> relation
};

// One sheet layout. Its shape list holds the plain shapes (remnants, cut-up
// lines) and the parts placed alone; parts placed together so that they
// share edges live in its groups.
class NESTHOST_API TGksNestResult : public TGksDocPortion {
 public:
  TGksNestResult();
  ~TGksNestResult() override;
  TGksNestResult(const TGksNestResult&) = delete;
  TGksNestResult& operator=(const TGksNestResult&) = delete;

  const TPoint2D& GetExtMin() const { return FExtMin; }
  const TPoint2D& GetExtMax() const { return FExtMax; }
  void SetExtents(const TPoint2D& AMin, const TPoint2D& AMax) { FExtMin = AMin; FExtMax = AMax; }
  // The plate this layout is cut from (not owned), or nullptr.
  TGksNestPlate* GetPlate() const { return FPlate; }
  void SetPlate(TGksNestPlate* APlate) { FPlate = APlate; }
  int GetPlateAmount() const { return FPlateAmount; }
  void SetPlateAmount(int AAmount) { FPlateAmount = AAmount; }
  double GetGapDist() const { return FGapDist; }
  void SetGapDist(double AGap) { FGapDist = AGap; }

  // Takes over a group of parts placed so that they share edges; returns it.
  // The group's relations are recorded separately (GetCoedgeRecorder).
  TGksNestedGroup* AddCoedgeParts(std::unique_ptr<TGksNestedGroup> AGroup);
  const TGksDictionary<TGksNestedGroup>& GetGroups() const { return FGroups; }
  TGksNestCoedgeRelationRecorder& GetCoedgeRecorder() { return FCoedgeRecorder; }
  const TGksNestCoedgeRelationRecorder& GetCoedgeRecorder() const { return FCoedgeRecorder; }

  // Writes the whole layout into ANode: the portion's values and shapes, the
  // extents, the plate and its amount, the groups with their members and
  // cutting paths, and the shared-edge relations between placed parts. The
  // plate and the part each placed part is made from are named by their
  // positions in ARefs (docs/package-format.md).
  void SaveToNode(pugi::xml_node& ANode, const TNestTableRefs& ARefs) const;
  // Reads what SaveToNode wrote, appending shapes and groups; names that
  // ARefs does not resolve leave the plate or a placed part's origin unset.
  void LoadFromXml(const pugi::xml_node& ANode, const TNestTableRefs& ARefs);
  // The same with nothing named: no plate, no origin parts.
  void SaveToNode(pugi::xml_node& ANode) const override;
  void LoadFromXml(const pugi::xml_node& ANode) override;

 protected:
  TPoint2D FExtMin;             // <ExtMin>
  TPoint2D FExtMax;             // <ExtMax>
  TGksNestPlate* FPlate = nullptr;
  int FPlateAmount = 0;         // "PlateAmount"
  double FGapDist = 2.0;        // "PlateGap"
  TGksDictionary<TGksNestedGroup> FGroups;
  TGksNestCoedgeRelationRecorder FCoedgeRecorder;

 private:
  template <class V, class Self>
  static void VisitFields(V& AVisitor, Self& ASelf);
};

}  // namespace host::model