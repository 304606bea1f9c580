#include "app/ReportFigures.h"

#include <algorithm>

#include "app/SheetSvg.h"
#include "host/Area.h"

namespace app {

std::vector<long long> PlacedQuantities(const host::TCADNestDocument& ADocument) {
  std::vector<long long> placed(static_cast<std::size_t>(ADocument.NestParts().GetCount()), 0);
  const TOriginParts origins(ADocument);
  for (const auto& result : ADocument.NestResults()) {
    // a negative plate amount in a file places nothing
    const long long plates = std::max(result->GetPlateAmount(), 0);
    for (const host::TGksNestedPart* p : PlacedParts(*result)) {
      const int index = origins.IndexOf(*p);
      if (index >= 0) placed[static_cast<std::size_t>(index)] += plates;
    }
  }
  return placed;
}

double PartArea(const host::TGksNestPart& APart) { return host::EnclosedArea(APart.GetShapes()); }

double PlateArea(const host::TGksNestPlate& APlate) { return host::MaterialArea(APlate.GetShapes()); }

}  // namespace app
