#pragma once
// The drawing's shapes ("Shapes2D") read in pieces on the worker threads. A
// shape reads nothing but its own element, so pieces of ShapesPerPiece
// elements are built side by side and appended in the elements' order,
// with the rules of host::BuildInOrder: each piece is built with a share of
// the load's model budget, and a piece whose build failed, or that would
// pass the budget where it is appended, is built again on the calling
// thread, charged as it goes, where it raises its error in order. The
// drawing is the list TGksShapes::LoadFromXml gives.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include <pugixml.hpp>

#include "host/core/ModelBudget.h"
#include "host/shapes/Shapes.h"

namespace host::inline package {

// The element children one piece reads: enough that a thread's start costs
// nothing beside it.
inline constexpr std::size_t ShapesPerPiece = 4096;

class TShapePieces {
 public:
  // The pieces of ARoot's element children, sharing what is left of the
  // calling thread's open budget. ARoot must outlive this object.
  explicit TShapePieces(const pugi::xml_node& ARoot);

  std::size_t Count() const { return FPieces.size(); }
  // One piece of work per piece, for any thread, to be run before AppendTo.
  std::vector<std::function<void()>> Work();
  // On the thread that made this object: appends the shapes of every piece
  // to AShapes in order (see above).
  void AppendTo(TGksShapes& AShapes);

 private:
  struct TPiece {
    pugi::xml_node First;  // its first element
    std::vector<std::unique_ptr<TGksShape>> Made;
    bool Built = false;
    std::uint64_t Charged = 0;
  };
  void Build(TPiece& APiece);
  static void Read(const TPiece& APiece, std::vector<std::unique_ptr<TGksShape>>& AMade);

  std::vector<TPiece> FPieces;
  const TModelBudget* FOwner;
  std::uint64_t FLeft;
  std::atomic<std::uint64_t> FShared{0};
};

}  // namespace host::package
