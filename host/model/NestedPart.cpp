#include "host/model/NestedPart.h"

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

// Placed parts read from XML may hold placed parts in their own shapes. The
// levels being read on this thread: what lies deeper than the limit is left
// out, so a hostile document cannot recurse the reader off its stack.
constexpr int MaxNestingDepth = 32;
thread_local int NestingDepth = 0;

class TNestingGuard {
 public:
  TNestingGuard() { ++NestingDepth; }
  ~TNestingGuard() { --NestingDepth; }
  TNestingGuard(const TNestingGuard&) = delete;
  TNestingGuard& operator=(const TNestingGuard&) = delete;
};

}  // namespace

TGksNestedPart::~TGksNestedPart() = default;

std::unique_ptr<TGksShape> TGksNestedPart::Clone() const { return std::make_unique<TGksNestedPart>(*this); }

void TGksNestedPart::SetOriginPart(TGksNestPart* APart) {
  FOriginPart = APart;
  BlockShapes = APart ? &APart->GetShapes() : nullptr;
}

bool TGksNestedPart::IsMirrored() const { return dynamic_cast<const TGksNestMirrorPart*>(FOriginPart) != nullptr; }

void TGksNestedPart::Move(const TPoint2D& AVector) {
  TGksInsert::Move(AVector);
  FShapes.Move(AVector);
}

void TGksNestedPart::Transform(const TMatrix2D& AMatrix) {
  TGksInsert::Transform(AMatrix);
  FShapes.Transform(AMatrix);
}

TRect2D TGksNestedPart::GetBounds() const {
  return BlockShapes ? TGksInsert::GetBounds() : FShapes.GetBounds();
}

std::vector<TPoint2D> TGksNestedPart::Flatten(double AChordTol) const {
  if (BlockShapes) return TGksInsert::Flatten(AChordTol);
  std::vector<TPoint2D> points;
  for (const auto& shape : FShapes) {
    const std::vector<TPoint2D> part = shape->Flatten(AChordTol);
    points.insert(points.end(), part.begin(), part.end());
  }
  return points;
}

void TGksNestedPart::GetEdges(std::vector<TEdge2D>& AEdges) const {
  if (BlockShapes) TGksInsert::GetEdges(AEdges);
  else FShapes.GetEdges(AEdges);
}

void TGksNestedPart::AddBlockNames(std::set<std::string>& ANames) const {
  TGksInsert::AddBlockNames(ANames);
  for (const auto& shape : FShapes) shape->AddBlockNames(ANames);
}

void TGksNestedPart::LoadFromXml(const pugi::xml_node& ANode) {
  TGksInsert::LoadFromXml(ANode);
  if (const pugi::xml_node shapes = ANode.child("Shapes")) {
    FShapes.Clear();
    if (NestingDepth >= MaxNestingDepth) return;
    const TNestingGuard guard;
    FShapes.LoadFromXml(shapes);
  }
}

void TGksNestedPart::SaveToXml(pugi::xml_node& ANode) const {
  TGksInsert::SaveToXml(ANode);
  if (FShapes.Empty()) return;
  pugi::xml_node shapes = ANode.append_child("Shapes");
  FShapes.SaveToXml(shapes);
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