// Rectangular plates, the sheets a job ticket asks for by size.

#include <memory>

#include "host/model/Nest.h"
#include "host/shapes/ShapePolyline.h"

namespace host::inline model {

TGksNestPlate* TGksNestPlates::AddRect(double AWidth, double AHeight, int AAmount, const std::string& AName,
                                       double AMargin) {
  auto plate = std::make_unique<TGksNestPlate>();
  plate->SetName(AName);
  plate->SetAmount(AAmount);
  plate->SetMargin(AMargin);
  auto outline = std::make_unique<TGksPolyline>();
  outline->Closed = true;
  outline->Vertices = {{{0, 0}, 0}, {{AWidth, 0}, 0}, {{AWidth, AHeight}, 0}, {{0, AHeight}, 0}};
  plate->GetShapes().Add(std::move(outline));
  return Add(std::move(plate));
}

}  // namespace host::model