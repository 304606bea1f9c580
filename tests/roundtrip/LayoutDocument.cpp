#include "tests/roundtrip/LayoutDocument.h"

#include "host/model/BasePointInfo.h"
#include "host/model/NestedPart.h"
#include "host/model/PartGroup.h"
#include "host/model/SessionInfo.h"
#include "host/model/UserData.h"
#include "host/shapes/ShapeTypes.h"
#include "host/text/Json.h"

namespace tests {

namespace {

using host::TPoint2D;

std::unique_ptr<host::TGksPolyline> Rectangle(double AX, double AY, double AW, double AH, const char* ALayer) {
  auto p = std::make_unique<host::TGksPolyline>();
  p->Vertices = {{{AX, AY}, 0}, {{AX + AW, AY}, 0}, {{AX + AW, AY + AH}, 0.5}, {{AX, AY + AH}, 0}};
  p->Closed = true;
  p->LayerName = ALayer;
  return p;
}

void AttachUserData(host::TGksObject& AObject, const char* AJson) {
  auto data = std::make_unique<host::TJsonUserData>();
  data->SetData(host::Json(AJson));
  AObject.AttachInfo(std::move(data));
}

host::TGksNestedPart* Place(host::TGksNestPart& AOrigin, const TPoint2D& AAt, double ARadians) {
  auto instance = AOrigin.CreateInstance(host::InsertClass<host::TGksNestedPart>(), AAt, ARadians, 1.0, 1.0);
  return static_cast<host::TGksNestedPart*>(instance.release());
}

}  // namespace

std::unique_ptr<host::TCADNestDocument> LayoutDocument() {
  auto d = std::make_unique<host::TCADNestDocument>();
  d->Technical().SetMaterialName("1.4301");
  d->Technical().SetThickness(1.5);
  auto session = std::make_unique<host::TNestSessionInfo>();
  session->TaskName = "Layout test";
  d->Technical().AttachInfo(std::move(session));
  d->MainPortion().SetName("Main \"portion\" <1>");
  d->MainPortion().SetHomeRefEnabled(true);
  d->MainPortion().SetHomeRefType(4099);
  d->MainPortion().SetHomeRef({12.5, -0.1});
  d->MainPortion().GetShapes().Add(std::make_unique<host::TGksLine>(TPoint2D{0, 0}, TPoint2D{1, 1}));

  for (const char* name : {"Angle", "Plate"}) {
    auto part = std::make_unique<host::TGksNestOriginPart>();
    part->SetName(name);
    part->SetAmount(7);
    part->GetShapes().Add(Rectangle(0, 0, 40, 20, ""));
    part->SetBasePoint({5, 5});
    d->NestParts().Add(std::move(part));
  }
  host::TGksNestPart& angle = *d->NestParts().GetPart(0);
  host::TGksNestPart& plate = *d->NestParts().GetPart(1);
  AttachUserData(angle, R"({"Order":"A-1","Qty":3,"Ratio":0.1,"Tags":[null,true,"\u00e9"]})");
  angle.AttachInfo(std::make_unique<host::TSourceBasePointInfo>(TPoint2D{100.25, -3}));
  host::TGksNestPlate* sheet = d->NestPlates().AddRect(2000, 1000, 4, "Sheet", 10);
  AttachUserData(*sheet, R"("stock 17")");

  host::TGksNestResult* layout = d->NestResults().NewPlate(sheet);
  layout->SetPlateAmount(3);
  layout->SetGapDist(4.5);
  layout->SetHomeRefEnabled(true);
  layout->SetHomeRefType(1);
  layout->SetHomeRef({1, 2});
  layout->SetName("Layout 1");
  auto* lone = layout->GetShapes().Add(std::unique_ptr<host::TGksShape>(Place(angle, {100, 100}, 0.5)));
  auto* mirrored = static_cast<host::TGksNestedPart*>(layout->GetShapes().Add(std::unique_ptr<host::TGksShape>(
      Place(*static_cast<host::TGksNestOriginPart&>(plate).GetMirrorPart(), {300, 100}, 0))));
  mirrored->GetShapes().Add(Rectangle(300, 100, 40, 20, "Cut"));
  auto orphan = std::make_unique<host::TGksNestedPart>();
  orphan->BlockName = "Gone";
  orphan->GetShapes().Add(Rectangle(500, 500, 10, 10, "Cut"));
  layout->GetShapes().Add(std::move(orphan));
  layout->GetShapes().Add(Rectangle(1500, 0, 500, 1000, "Remnant"));

  auto withPath = std::make_unique<host::TGksNestedGroup>(0);
  host::TGksNestedPart* first = withPath->Add(std::unique_ptr<host::TGksNestedPart>(Place(angle, {600, 0}, 0)));
  host::TGksNestedPart* second = withPath->Add(std::unique_ptr<host::TGksNestedPart>(
      Place(*static_cast<host::TGksNestOriginPart&>(plate).GetMirrorPart(), {640, 0}, 3.14159)));
  withPath->CreateNode()->GetPath().Add(Rectangle(600, 0, 80, 20, "Path"));
  auto plain = std::make_unique<host::TGksNestedGroup>(2);
  host::TGksNestedPart* third = plain->Add(std::unique_ptr<host::TGksNestedPart>(Place(plate, {800, 0}, 0)));
  layout->AddCoedgeParts(std::move(withPath));
  layout->AddCoedgeParts(std::move(plain));
  auto& recorder = layout->GetCoedgeRecorder();
  recorder.AddRelation(first, second, 3);
  recorder.AddRelation(second, third);
  recorder.AddRelation(static_cast<host::TGksNestedPart*>(lone), first);
  recorder.AddRelation(first, static_cast<host::TGksNestedPart*>(lone));

  host::TGksNestResult* empty = d->NestResults().NewPlate(nullptr);
  empty->SetName("Nothing placed");
  return d;
}

}  // namespace tests
