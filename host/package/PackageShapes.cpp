#include "host/package/PackageShapes.h"

#include "host/shapes/Shape.h"

namespace host::inline package {

TShapePieces::TShapePieces(const pugi::xml_node& ARoot, TModelBudget* ABudget) : FBudget(ABudget) {
  std::size_t elements = 0;
  for (const pugi::xml_node& child : ARoot.children())
    if (child.type() == pugi::node_element && elements++ % ShapesPerPiece == 0) FStarts.push_back(child);
  FMade.resize(FStarts.size());
  FFailures.resize(FStarts.size());
}

std::vector<std::function<void()>> TShapePieces::Work() {
  std::vector<std::function<void()>> work;
  for (std::size_t i = 0; i < FStarts.size(); ++i) work.emplace_back([this, i] { Read(i); });
  return work;
}

void TShapePieces::Read(std::size_t APiece) {
  try {
    const TModelBudget::TJoin join(FBudget);
    std::vector<std::unique_ptr<TGksShape>>& made = FMade[APiece];
    made.reserve(ShapesPerPiece);
    std::size_t n = 0;
    for (pugi::xml_node child = FStarts[APiece]; child && n < ShapesPerPiece; child = child.next_sibling()) {
      if (child.type() != pugi::node_element) continue;
      ++n;
      if (auto shape = TGksShape::FromXmlNode(child)) made.push_back(std::move(shape));
    }
  } catch (...) {
    FFailures[APiece] = std::current_exception();
  }
}

void TShapePieces::AppendTo(TGksShapes& AShapes) {
  for (const std::exception_ptr& failure : FFailures)
    if (failure) std::rethrow_exception(failure);
  for (auto& piece : FMade)
    for (auto& shape : piece) AShapes.Add(std::move(shape));
  FMade.clear();
}

}  // namespace host::package
