#include "host/shapes/Shapes.h"

#include "host/core/ModelBudget.h"
#include "host/shapes/Contours.h"
#include "host/shapes/ShapePolyline.h"

namespace host::inline shapes {

void TGksShapes::Assign(const TGksShapes& AOther) {
  FItems.clear();
  for (const auto& shape : AOther) FItems.push_back(shape->Clone());
}

void TGksShapes::CopyShapesAndNodesTo(TGksShapes& ATarget, bool AClearFirst) const {
  if (&ATarget == this && AClearFirst) return;
  std::vector<std::unique_ptr<TGksShape>> copies;
  copies.reserve(FItems.size());
  for (const auto& shape : FItems) copies.push_back(shape->Clone());
  if (AClearFirst) ATarget.Clear();
  for (auto& copy : copies) ATarget.Add(std::move(copy));
}

void TGksShapes::ChargeCopy() const {
  if (!TModelBudget::Current()) return;
  for (const auto& shape : FItems) {
    TModelBudget::ChargeBlock(shape->RecordBytes());
    if (const auto* polyline = dynamic_cast<const TGksPolyline*>(shape.get()))
      TModelBudget::Charge(polyline->Vertices.size() * sizeof(TBulgeVertex));
  }
}

int TGksShapes::GetCountActive() const {
  int n = 0;
  for (const auto& shape : FItems)
    if (shape->IsActive()) ++n;
  return n;
}

void TGksShapes::Move(const TPoint2D& AVector) {
  for (const auto& shape : FItems) shape->Move(AVector);
}

void TGksShapes::Transform(const TMatrix2D& AMatrix) {
  for (auto& shape : FItems)
    if (auto image = shape->TransformOrReplace(AMatrix)) shape = std::move(image);
}

TRect2D TGksShapes::GetBounds() const {
  TRect2D r;
  for (const auto& shape : FItems) r.Include(shape->GetBounds());
  return r;
}

void TGksShapes::GetEdges(std::vector<TEdge2D>& AEdges) const {
  for (const auto& shape : FItems) shape->GetEdges(AEdges);
}

std::vector<const TGksShape*> TGksShapes::ShapePointers() const {
  std::vector<const TGksShape*> shapes;
  shapes.reserve(FItems.size());
  for (const auto& shape : FItems) shapes.push_back(shape.get());
  return shapes;
}

void TGksShapes::FillInOut() {
  const TContourNesting nesting = FindContourNesting(ShapePointers());
  for (std::size_t i = 0; i < FItems.size(); ++i) {
    const int depth = nesting.Depth[i];
    FItems[i]->ContourRole = depth < 0        ? TContourRole::None
                             : depth % 2 == 0 ? TContourRole::Outer
                                              : TContourRole::Inner;
  }
}

void TGksShapes::Sort(const TPoint2D& AFrom, int AMethod, int AOpenShapes, bool AInnerFirst) {
  const std::vector<std::size_t> order =
      CuttingOrder(ShapePointers(), AFrom, AMethod, AOpenShapes, AInnerFirst);
  std::vector<std::unique_ptr<TGksShape>> sorted;
  sorted.reserve(FItems.size());
  for (const std::size_t i : order) sorted.push_back(std::move(FItems[i]));
  FItems = std::move(sorted);
}

void TGksShapes::LoadFromXml(const pugi::xml_node& ANode) { LoadFromXml(ANode, nullptr); }

void TGksShapes::SaveToXml(pugi::xml_node& ANode) const { SaveToXml(ANode, nullptr); }

void TGksShapes::LoadFromXml(const pugi::xml_node& ANode, const TReadEach& AEach) {
  if (!ANode) return;
  for (const pugi::xml_node& child : ANode.children()) {
    if (child.type() != pugi::node_element) continue;
    if (auto shape = TGksShape::FromXmlNode(child)) {
      TGksShape* added = Add(std::move(shape));
      if (AEach) AEach(*added, child);
    }
  }
}

void TGksShapes::SaveToXml(pugi::xml_node& ANode, const TWriteEach& AEach) const {
  for (const auto& shape : FItems) {
    pugi::xml_node child = ANode.append_child(shape->ClassName().c_str());
    shape->SaveToXml(child);
    if (AEach) AEach(*shape, child);
  }
}

}  // namespace host::shapes