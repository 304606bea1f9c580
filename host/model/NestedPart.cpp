#include "host/model/NestedPart.h"

#include <cstring>

#include "host/core/ModelBudget.h"
#include "host/model/Nest.h"
#include "host/model/NestMirrorPart.h"
#include "host/shapes/ShapeTypes.h"

namespace host::inline model {

namespace {

// Instances read back from XML come through the shape class table.
const bool Registered = [] {
  RegisterShapeClass(TGksNestedPart::XmlClass, [] { return std::unique_ptr<TGksShape>(new TGksNestedPart); });
  return true;
}();

// Placed parts read from XML may hold placed parts in their own shapes: what
// lies deeper than the limit is left out, so a hostile document cannot
// recurse the reader off its stack.
constexpr int MaxNestingDepth = 32;

// Whether ANode is read as a placed part (TGksShape::FromXmlNode's choice).
bool IsPlacedPartElement(const pugi::xml_node& ANode) {
  const char* className = ANode.attribute("Class").value();
  return std::strcmp(className[0] != '\0' ? className : ANode.name(), TGksNestedPart::XmlClass) == 0;
}

// The placed parts being read around the one of ANode: those whose own
// "Shapes" hold it, directly or not, as far as the limit. Taken from the
// document itself, so the depth needs no state kept while reading.
int NestingDepth(const pugi::xml_node& ANode) {
  int depth = 0;
  for (pugi::xml_node node = ANode; depth < MaxNestingDepth; ++depth) {
    const pugi::xml_node shapes = node.parent();
    const pugi::xml_node part = shapes.parent();
    if (!part || part.child("Shapes") != shapes || !IsPlacedPartElement(part)) break;
    node = part;
  }
  return depth;
}

}  // namespace

TGksNestedPart::~TGksNestedPart() = default;

// Copies share the block geometry as the original does; the own shapes are copied.
std::unique_ptr<TGksShape> TGksNestedPart::Clone() const { return std::make_unique<TGksNestedPart>(*this); }

void TGksNestedPart::SetOriginPart(TGksNestPart* APart) {
  FOriginPart = APart;
  BlockShapes = APart ? &APart->GetShapes() : nullptr;
}

bool TGksNestedPart::IsMirrored() const { return dynamic_cast<const TGksNestMirrorPart*>(FOriginPart) != nullptr; }

template <class Visit>
void TGksNestedPart::ForEachShape(Visit AVisit) const {
  if (!FSharedShapes) {
    for (const auto& shape : FShapes) AVisit(*shape);
    return;
  }
  // the copy a shape had when its part copied the block and transformed it
  for (const auto& shape : *FSharedShapes) {
    std::unique_ptr<TGksShape> placed = shape->Clone();
    if (auto image = placed->TransformOrReplace(FSharedMatrix)) placed = std::move(image);
    AVisit(*placed);
  }
}

void TGksNestedPart::OwnShapes() {
  if (!FSharedShapes) return;
  FSharedShapes->ChargeCopy();
  TGksShapes own;
  ForEachShape([&](const TGksShape& AShape) { own.Add(AShape.Clone()); });
  FShapes = std::move(own);
  FSharedShapes.reset();
  FSharedMatrix.Reset();
}

TGksShapes& TGksNestedPart::GetShapes() {
  OwnShapes();
  return FShapes;
}

TGksShapes TGksNestedPart::GetShapes() const {
  if (!FSharedShapes) return FShapes;
  TGksShapes shapes;
  ForEachShape([&](const TGksShape& AShape) { shapes.Add(AShape.Clone()); });
  return shapes;
}

int TGksNestedPart::GetShapeCount() const {
  // a transform replaces a shape by one image at most
  return FSharedShapes ? FSharedShapes->GetCount() : FShapes.GetCount();
}

TRect2D TGksNestedPart::GetShapesBounds() const {
  if (!FSharedShapes) return FShapes.GetBounds();
  TRect2D r;
  ForEachShape([&](const TGksShape& AShape) { r.Include(AShape.GetBounds()); });
  return r;
}

void TGksNestedPart::AddBlockShapes(std::shared_ptr<const TGksShapes> ABlockShapes, const TMatrix2D& AMatrix) {
  if (!ABlockShapes) return;
  if (!FSharedShapes && FShapes.Empty()) {
    FSharedShapes = std::move(ABlockShapes);
    FSharedMatrix = AMatrix;
    return;
  }
  OwnShapes();
  ABlockShapes->ChargeCopy();
  ABlockShapes->CopyShapesAndNodesTo(FShapes, false);
  FShapes.Transform(AMatrix);
}

void TGksNestedPart::TransformShapes(const TMatrix2D& AMatrix) {
  OwnShapes();
  FShapes.Transform(AMatrix);
}

void TGksNestedPart::Move(const TPoint2D& AVector) {
  TGksInsert::Move(AVector);
  OwnShapes();
  FShapes.Move(AVector);
}

void TGksNestedPart::Transform(const TMatrix2D& AMatrix) {
  TGksInsert::Transform(AMatrix);
  OwnShapes();
  FShapes.Transform(AMatrix);
}

TRect2D TGksNestedPart::GetBounds() const {
  return BlockShapes ? TGksInsert::GetBounds() : GetShapesBounds();
}

std::vector<TPoint2D> TGksNestedPart::Flatten(double AChordTol) const {
  if (BlockShapes) return TGksInsert::Flatten(AChordTol);
  std::vector<TPoint2D> points;
  ForEachShape([&](const TGksShape& AShape) {
    const std::vector<TPoint2D> part = AShape.Flatten(AChordTol);
    points.insert(points.end(), part.begin(), part.end());
  });
  return points;
}

void TGksNestedPart::GetEdges(std::vector<TEdge2D>& AEdges) const {
  if (BlockShapes) TGksInsert::GetEdges(AEdges);
  else ForEachShape([&](const TGksShape& AShape) { AShape.GetEdges(AEdges); });
}

void TGksNestedPart::AddBlockNames(std::set<std::string>& ANames) const {
  TGksInsert::AddBlockNames(ANames);
  // placing a shape keeps the blocks it names
  for (const auto& shape : FSharedShapes ? *FSharedShapes : FShapes) shape->AddBlockNames(ANames);
}

void TGksNestedPart::LoadFromXml(const pugi::xml_node& ANode) {
  TGksInsert::LoadFromXml(ANode);
  if (const pugi::xml_node shapes = ANode.child("Shapes")) {
    FShapes.Clear();
    FSharedShapes.reset();
    FSharedMatrix.Reset();
    if (NestingDepth(ANode) >= MaxNestingDepth) return;
    FShapes.LoadFromXml(shapes);
  }
}

void TGksNestedPart::SaveToXml(pugi::xml_node& ANode) const {
  TGksInsert::SaveToXml(ANode);
  if (GetShapeCount() == 0) return;
  pugi::xml_node shapes = ANode.append_child("Shapes");
  ForEachShape([&](const TGksShape& AShape) {
    pugi::xml_node child = shapes.append_child(AShape.ClassName().c_str());
    AShape.SaveToXml(child);
  });
}

std::unique_ptr<TGksInsert> TGksNestPart::CreateInstance(const TGksInsertClass& AClass,
                                                         const TPoint2D& AInsertPoint, double ARadians,
                                                         double AXScale, double AYScale) {
  std::unique_ptr<TGksInsert> instance = AClass.Create();
  TModelBudget::ChargeBlock(instance->RecordBytes());
  instance->BlockName = GetName();
  instance->BlockShapes = &GetShapes();
  instance->InsertPoint = AInsertPoint;
  instance->Rotation = ARadians;
  instance->XScale = AXScale;
  instance->YScale = AYScale;
  if (auto* nested = dynamic_cast<TGksNestedPart*>(instance.get())) nested->SetOriginPart(this);
  return instance;
}

}  // namespace host::model