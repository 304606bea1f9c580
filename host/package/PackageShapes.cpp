#include "host/package/PackageShapes.h"

#include <algorithm>
#include <optional>

#include "host/shapes/Shape.h"

namespace host::inline package {

TShapePieces::TShapePieces(const pugi::xml_node& ARoot)
    : FOwner(TModelBudget::Current()),
      FLeft(FOwner ? FOwner->Limit() - std::min(FOwner->Used(), FOwner->Limit()) : 0) {
  std::size_t elements = 0;
  for (const pugi::xml_node& child : ARoot.children())
    if (child.type() == pugi::node_element && elements++ % ShapesPerPiece == 0) FPieces.push_back({child, {}, false, 0});
}

std::vector<std::function<void()>> TShapePieces::Work() {
  std::vector<std::function<void()>> work;
  for (TPiece& piece : FPieces) work.emplace_back([this, &piece] { Build(piece); });
  return work;
}

void TShapePieces::Read(const TPiece& APiece, std::vector<std::unique_ptr<TGksShape>>& AMade) {
  AMade.reserve(ShapesPerPiece);
  std::size_t n = 0;
  for (pugi::xml_node child = APiece.First; child && n < ShapesPerPiece; child = child.next_sibling()) {
    if (child.type() != pugi::node_element) continue;
    ++n;
    if (auto shape = TGksShape::FromXmlNode(child)) AMade.push_back(std::move(shape));
  }
}

void TShapePieces::Build(TPiece& APiece) {
  std::optional<TModelBudget> share;
  if (FOwner) share.emplace(*FOwner, FShared, FLeft);
  try {
    Read(APiece, APiece.Made);
    APiece.Built = true;
  } catch (...) {
    APiece.Made.clear();  // built again in AppendTo, where it fails in order
  }
  if (share) APiece.Charged = share->Used();
}

void TShapePieces::AppendTo(TGksShapes& AShapes) {
  for (TPiece& piece : FPieces) {
    const TModelBudget* budget = TModelBudget::Current();
    if (piece.Built && (!budget || budget->Used() + piece.Charged <= budget->Limit())) {
      TModelBudget::Charge(piece.Charged);
    } else {
      piece.Made.clear();
      Read(piece, piece.Made);
    }
    for (auto& shape : piece.Made) AShapes.Add(std::move(shape));
    piece.Made.clear();
  }
}

}  // namespace host::package
