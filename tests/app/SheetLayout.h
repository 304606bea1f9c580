#pragma once
// The sheet layout the drawing tests draw (SVG and DXF): a plate of 200 x 100
// holding five placed parts, two of a 40 x 20 part with a hole (one turned by
// 90 degrees), a mirrored one, and a shared-edge group of two 20 x 10 tabs
// with a half-round end; plus a remnant and a cut-up line.

#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "host/model/Document.h"
#include "host/model/NestMirrorPart.h"
#include "host/model/NestedPart.h"
#include "host/shapes/ShapeTypes.h"

namespace tests {

using host::Pi;
using host::TPoint2D;

inline std::unique_ptr<host::TGksPolyline> Polyline(std::vector<host::TBulgeVertex> AVertices) {
  auto p = std::make_unique<host::TGksPolyline>();
  p->Closed = true;
  p->Vertices = std::move(AVertices);
  return p;
}

struct TLayout {
  host::TCADNestDocument Doc;
  host::TGksNestResult* Result = nullptr;

  static constexpr double HoleArea = 800 - 25 * Pi;    // 40 x 20 less a hole of radius 5
  static constexpr double TabArea = 200 + 12.5 * Pi;   // 20 x 10 and a half circle of radius 5

  // AAddToHoled, when given, adds shapes of its own to the holed part
  // before it is placed.
  explicit TLayout(const std::function<void(host::TGksShapes&)>& AAddToHoled = {}) {
    auto holed = std::make_unique<host::TGksNestOriginPart>();
    holed->SetName("Holed");
    holed->GetShapes().Add(Polyline({{{0, 0}, 0}, {{40, 0}, 0}, {{40, 20}, 0}, {{0, 20}, 0}}));
    holed->GetShapes().Add(std::make_unique<host::TGksCircle>(TPoint2D{10, 10}, 5.0));
    if (AAddToHoled) AAddToHoled(holed->GetShapes());
    auto tab = std::make_unique<host::TGksNestOriginPart>();
    tab->SetName("Tab");
    tab->GetShapes().Add(Polyline({{{0, 0}, 0}, {{20, 0}, 1}, {{20, 10}, 0}, {{0, 10}, 0}}));
    host::TGksNestPart* a = Doc.NestParts().Add(std::move(holed));
    host::TGksNestPart* b = Doc.NestParts().Add(std::move(tab));

    auto plate = std::make_unique<host::TGksNestPlate>();
    plate->SetName("Sheet 200x100");
    plate->SetMargin(5);
    plate->GetShapes().Add(Polyline({{{0, 0}, 0}, {{200, 0}, 0}, {{200, 100}, 0}, {{0, 100}, 0}}));
    Result = Doc.NestResults().NewPlate(Doc.NestPlates().Add(std::move(plate)));
    Result->SetPlateAmount(3);

    Result->GetShapes().Add(Place(a, {10, 10}, 0));
    Result->GetShapes().Add(Place(a, {100, 10}, Pi / 2));
    auto* origin = dynamic_cast<host::TGksNestOriginPart*>(a);
    Result->GetShapes().Add(Place(origin->GetMirrorPart(), {60, 60}, 0));

    auto group = std::make_unique<host::TGksNestedGroup>();
    host::TGksNestedPart* m0 = group->Add(Place(b, {120, 60}, 0));
    host::TGksNestedPart* m1 = group->Add(Place(b, {120, 70}, 0));
    Result->AddCoedgeParts(std::move(group));
    Result->GetCoedgeRecorder().AddRelation(m0, m1);

    auto remnant = Polyline({{{160, 0}, 0}, {{200, 0}, 0}, {{200, 40}, 0}, {{160, 40}, 0}});
    remnant->LayerName = "Remnant";
    Result->GetShapes().Add(std::move(remnant));
    auto cut = std::make_unique<host::TGksLine>(TPoint2D{150, 0}, TPoint2D{150, 100});
    cut->LayerName = "PlateCutUpLine";
    Result->GetShapes().Add(std::move(cut));
  }

  static std::unique_ptr<host::TGksNestedPart> Place(host::TGksNestPart* APart, TPoint2D AAt, double ARadians) {
    auto p = std::make_unique<host::TGksNestedPart>();
    p->SetOriginPart(APart);
    p->InsertPoint = AAt;
    p->Rotation = ARadians;
    return p;
  }
};

}  // namespace tests
