#pragma once
// Nest entities: parts to be nested, plates (sheets) to nest them on, and
// nest results (one sheet layout each), with the document tables that own them.

#include <memory>
#include <string>

#include <pugixml.hpp>

#include "host/core/Object.h"
#include "host/model/NestResult.h"
#include "host/model/Portion.h"
#include "nesthost/Api.h"

namespace host::inline shapes {
class TGksInsert;
class TGksInsertClass;
}  // namespace host::shapes
namespace host::inline model {

class TGksNestPlate;

// Nesting parameters of a part. The legacy session format carries the first
// five; the rest are host defaults kept through package round trips.
struct NESTHOST_API TNestParam {
  int RotCount = 0;             // "PartRotCount": allowed rotations (0 = any the nester likes)
  double Gap = 2.0;             // "PartGap": minimal distance to other parts
  int Priority = 0;             // "PartPriority"
  bool DisableCoedge = false;   // "PartDisableCodege"
  bool CanFreeRotate = false;   // "CanFreeRotate"
  bool AllowMirror = false;     // "AllowMirror"
  double RotStep = 90.0;        // "RotStep": degrees between allowed rotations
  bool operator==(const TNestParam&) const = default;
};

// Cutting compensation of a part.
struct NESTHOST_API TCompensation {
  double Outer = 0.0;  // "OuterCompensation"
  double Inner = 0.0;  // "InnerCompensation"
  int Style = 0;       // "CompensationStyle": 0 none, 1 kerf offset outward on outer, inward on inner contours
  int Corner = -1;     // "CornerStyle": -1 unset, 0 sharp, 1 round, 2 loop
  bool operator==(const TCompensation&) const = default;
};

// A part to be nested.
class NESTHOST_API TGksNestPart : public TGksBlock {
 public:
  TGksNestPart() = default;
  ~TGksNestPart() override;
  TGksNestPart(const TGksNestPart&) = default;
  TGksNestPart& operator=(const TGksNestPart&) = default;

  // A copy of this part of the same class, infos included.
  virtual std::unique_ptr<TGksNestPart> Clone() const;

  int GetPartType() const { return FPartType; }
  void SetPartType(int AType) { FPartType = AType; }
  const TNestParam& GetNestParam() const { return FNestParam; }
  void SetNestParam(const TNestParam& AParam) { FNestParam = AParam; }
  bool GetSkip() const { return FSkip; }
  void SetSkip(bool ASkip) { FSkip = ASkip; }
  const TCompensation& GetCompensation() const { return FCompensation; }
  void SetCompensationStyle(double AOuter, double AInner, int AStyle, int ACorner) {
    FCompensation = {AOuter, AInner, AStyle, ACorner};
  }
  // The part's reference point: the lower-left corner of its geometry.
  TPoint2D GetRefPoint() const;
  // A new placed instance made by AClass (host/model/NestedPart.h): its block is
  // this part's shape list, scaled by AXScale and AYScale, turned by ARadians
  // and moved to AInsertPoint. The instance refers to this part, which must
  // outlive it.
  std::unique_ptr<TGksInsert> CreateInstance(const TGksInsertClass& AClass, const TPoint2D& AInsertPoint,
                                             double ARadians, double AXScale, double AYScale);

  void LoadFromXml(const pugi::xml_node& ANode) override;
  void SaveToNode(pugi::xml_node& ANode) const override;

 protected:
  int FPartType = 0;        // "PartType"
  TNestParam FNestParam;
  TCompensation FCompensation;
  bool FSkip = false;       // "Skip"

 private:
  template <class V, class Self>
  static void VisitFields(V& AVisitor, Self& ASelf);
};

// A part as defined, from which placed instances are made.
class NESTHOST_API TGksNestOriginPart : public TGksNestPart {
 public:
  TGksNestOriginPart() = default;
  ~TGksNestOriginPart() override;
  TGksNestOriginPart(const TGksNestOriginPart& AOther) : TGksNestPart(AOther) {}
  TGksNestOriginPart& operator=(const TGksNestOriginPart& AOther) {
    TGksNestPart::operator=(AOther);
    FMirrorPart.reset();
    return *this;
  }
  std::unique_ptr<TGksNestPart> Clone() const override;

  // The part mirrored about the vertical axis through its base point
  // (host/model/NestMirrorPart.h), made from the part as it is on the first call
  // and owned by this part; copies of the part make their own. Safe to call
  // from several threads at once.
  TGksNestPart* GetMirrorPart();

 private:
  std::unique_ptr<TGksNestPart> FMirrorPart;
};

// A plate (sheet) to nest parts on.
class NESTHOST_API TGksNestPlate : public TGksBlock {
 public:
  TGksNestPlate() = default;
  ~TGksNestPlate() override;
  TGksNestPlate(const TGksNestPlate&) = default;
  TGksNestPlate& operator=(const TGksNestPlate&) = default;

  double GetMargin() const { return FMargin; }
  void SetMargin(double AMargin) { FMargin = AMargin; }
  bool GetSkip() const { return FSkip; }
  void SetSkip(bool ASkip) { FSkip = ASkip; }
  double GetGapDist() const { return FGapDist; }
  void SetGapDist(double AGap) { FGapDist = AGap; }

  void LoadFromXml(const pugi::xml_node& ANode) override;
  void SaveToNode(pugi::xml_node& ANode) const override;

 protected:
  double FMargin = 0.01;  // "PlateMargin"
  double FGapDist = 2.0;  // "GapDist": distance between parts on this plate
  bool FSkip = false;     // "Skip"

 private:
  template <class V, class Self>
  static void VisitFields(V& AVisitor, Self& ASelf);
};

// A table that builds one entity from one XML node (a package's nest parts
// or plates part).
class NESTHOST_API TGksPortionTable {
 public:
  TGksPortionTable() = default;
  virtual ~TGksPortionTable();
  TGksPortionTable(const TGksPortionTable&) = delete;
  TGksPortionTable& operator=(const TGksPortionTable&) = delete;
  // Reads one entity from ANode and appends it; returns the entity.
  virtual TGksDocPortion* ReadPortion(const pugi::xml_node& ANode) = 0;
};

class NESTHOST_API TGksNestParts : public TGksDictionary<TGksNestPart>, public TGksPortionTable {
 public:
  TGksNestPart* GetPart(int AIndex) const { return Get(AIndex); }
  // Adds the table's own copy of APart with quantity AAmount and returns it;
  // the table keeps nothing of APart.
  TGksNestPart* AddPart(const TGksNestPart& APart, int AAmount);
  TGksDocPortion* ReadPortion(const pugi::xml_node& ANode) override;
};

class NESTHOST_API TGksNestPlates : public TGksDictionary<TGksNestPlate>, public TGksPortionTable {
 public:
  TGksNestPlate* GetPlate(int AIndex) const { return Get(AIndex); }
  // Adds a rectangular plate of AWidth by AHeight with its lower-left corner
  // at the origin, for AAmount sheets, named AName, with margin AMargin.
  TGksNestPlate* AddRect(double AWidth, double AHeight, int AAmount, const std::string& AName,
                         double AMargin);
  TGksDocPortion* ReadPortion(const pugi::xml_node& ANode) override;
};

class NESTHOST_API TGksNestResults : public TGksDictionary<TGksNestResult> {
 public:
  TGksNestResult* GetResult(int AIndex) const { return Get(AIndex); }
  // Adds an empty layout for APlate (amount 1) and returns it.
  TGksNestResult* NewPlate(TGksNestPlate* APlate);
};

}  // namespace host::model