#pragma once
// Portions (named pieces of geometry with a shape list and a home reference)
// and blocks (portions with a base point, an outline and colours).

#include <memory>
#include <string>

#include <pugixml.hpp>

#include "host/core/CADDocument.h"
#include "host/core/Guid.h"
#include "host/core/Object.h"
#include "host/geometry/Geometry.h"
#include "host/shapes/Shapes.h"
#include "nesthost/Api.h"

namespace host::inline model {

class NESTHOST_API TGksNamedObject : public TGksObject {
 public:
  const std::string& GetName() const { return FName; }
  void SetName(const std::string& AName) {
    FName = AName;
    FHasName = true;
  }
  // True once a name was given (SetName, or a "Name" read from XML), an
  // empty one included: GetName alone cannot tell an empty name given from
  // no name at all.
  bool HasName() const { return FHasName; }

 protected:
  std::string FName;  // "Name"
  bool FHasName = false;
};

class NESTHOST_API TGksDocPortion : public TGksNamedObject {
 public:
  TGksDocPortion() = default;
  ~TGksDocPortion() override;
  TGksDocPortion(const TGksDocPortion&) = default;
  TGksDocPortion& operator=(const TGksDocPortion&) = default;

  // Binds the portion to the document it belongs to (not owned).
  void SetDocument(TCADDocument* ADocument) { FDocument = ADocument; }
  TCADDocument* GetDocument() const { return FDocument; }

  const TGUID& GetGUID() const { return FGUID; }
  void SetGUID(const TGUID& AGUID) { FGUID = AGUID; }
  int GetAmount() const { return FAmount; }
  // The number a source file used to refer to this portion (0 when none).
  int GetHandle() const { return FHandle; }
  void SetHandle(int AHandle) { FHandle = AHandle; }
  void SetAmount(int AAmount) { FAmount = AAmount; }

  TGksShapes& GetShapes() { return FShapes; }
  const TGksShapes& GetShapes() const { return FShapes; }

  int GetHomeRefType() const { return FHomeRefType; }
  void SetHomeRefType(int AType) { FHomeRefType = AType; }
  const TPoint2D& GetHomeRef() const { return FHomeRef; }
  void SetHomeRef(const TPoint2D& APoint) { FHomeRef = APoint; }
  bool GetHomeRefEnabled() const { return FHomeRefEnabled; }
  void SetHomeRefEnabled(bool AEnabled) { FHomeRefEnabled = AEnabled; }

  // Reads and writes the portion's own values and shapes as XML.
  virtual void LoadFromXml(const pugi::xml_node& ANode);
  virtual void SaveToNode(pugi::xml_node& ANode) const;
  // The portion's own values alone (name, GUID, amount, handle, home
  // reference), for a portion whose shapes are stored elsewhere.
  void LoadValuesFromXml(const pugi::xml_node& ANode);
  void SaveValuesToNode(pugi::xml_node& ANode) const;

 protected:
  TCADDocument* FDocument = nullptr;
  TGUID FGUID = TGUID::New();  // "GUID"
  int FAmount = 1;             // "Amount"
  int FHandle = 0;             // "Handle"
  TGksShapes FShapes;          // <Shapes>
  int FHomeRefType = 0;        // <HomeRef RefType>
  TPoint2D FHomeRef;           // <HomeRef X Y>
  bool FHomeRefEnabled = false;  // <HomeRef Enabled>

 private:
  template <class V, class Self>
  static void VisitFields(V& AVisitor, Self& ASelf);
  template <class V, class Self>
  static void VisitHomeRef(V& AVisitor, Self& ASelf);
};

class NESTHOST_API TGksBlock : public TGksDocPortion {
 public:
  // A block, part or plate made during a load is charged to its budget
  // (host/core/ModelBudget.h), and so is each copy.
  TGksBlock();
  ~TGksBlock() override;
  TGksBlock(const TGksBlock& AOther);
  TGksBlock& operator=(const TGksBlock& AOther);

  const TPoint2D& GetBasePoint() const { return FBasePoint; }
  void SetBasePoint(const TPoint2D& APoint) { FBasePoint = APoint; }
  // The block's outline shape, or nullptr when it has none.
  TGksShape* GetOutlineB() const { return FOutline.get(); }
  void SetOutline(std::unique_ptr<TGksShape> AOutline) { FOutline = std::move(AOutline); }
  int GetColorIndex() const { return FColorIndex; }
  void SetColorIndex(int AIndex) { FColorIndex = AIndex; }
  int GetColor() const { return FColor; }
  void SetColor(int AColor) { FColor = AColor; }

  // Takes over ABlock's content: its shapes, base point, outline and colours.
  // Name, GUID and amount stay the portion's own.
  void AssignContent(const TGksBlock& ABlock);

  void LoadFromXml(const pugi::xml_node& ANode) override;
  void SaveToNode(pugi::xml_node& ANode) const override;

 protected:
  TPoint2D FBasePoint;                // <BasePoint X Y>
  std::unique_ptr<TGksShape> FOutline;  // <Outline>
  int FColorIndex = 0;                // "ColorIdx"
  int FColor = 0;                     // "Color"

 private:
  template <class V, class Self>
  static void VisitFields(V& AVisitor, Self& ASelf);
};

}  // namespace host::model