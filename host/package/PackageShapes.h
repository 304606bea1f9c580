#pragma once
// The drawing's shapes ("Shapes2D") read in pieces on the worker threads. A
// shape reads nothing but its own element, so pieces of ShapesPerPiece
// elements are built side by side, each charged to the load's model budget,
// and appended in the elements' order: the list TGksShapes::LoadFromXml
// gives.

#include <cstddef>
#include <exception>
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
  // The pieces of ARoot's element children; ABudget (the load's, or nullptr)
  // is charged for what they make. ARoot must outlive the pieces.
  TShapePieces(const pugi::xml_node& ARoot, TModelBudget* ABudget);

  std::size_t Count() const { return FStarts.size(); }
  // One piece of work per piece, to be run before AppendTo; a piece keeps
  // its failure instead of raising it.
  std::vector<std::function<void()>> Work();
  // Appends the shapes of every piece to AShapes in order, or raises the
  // failure of the first piece that failed, appending nothing.
  void AppendTo(TGksShapes& AShapes);

 private:
  void Read(std::size_t APiece);

  std::vector<pugi::xml_node> FStarts;  // the first element of every piece
  TModelBudget* FBudget;
  std::vector<std::vector<std::unique_ptr<TGksShape>>> FMade;
  std::vector<std::exception_ptr> FFailures;
};

}  // namespace host::package
