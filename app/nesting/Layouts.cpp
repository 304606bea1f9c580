#include "app/nesting/Layouts.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>

#include "app/nesting/Remnant.h"
#include "host/model/NestedPart.h"
#include "host/model/PartGroup.h"
#include "host/shapes/Coedge.h"
#include "host/shapes/ShapeTypes.h"

namespace app::inline nesting {

namespace {

// Copies equal to well below any cutting tolerance count as the same place.
using TCopyKey = std::tuple<int, long long, long long, long long, int>;

TCopyKey KeyOf(const TPlacedCopy& ACopy) {
  return {ACopy.Part, std::llround(ACopy.Rotation * 1e9), std::llround(ACopy.Offset.X * 1e6),
          std::llround(ACopy.Offset.Y * 1e6), ACopy.Group};
}

std::vector<TCopyKey> SheetKey(const TPlannedSheet& ASheet) {
  std::vector<TCopyKey> key;
  for (const TPlacedCopy& c : ASheet.Copies) key.push_back(KeyOf(c));
  std::sort(key.begin(), key.end());
  return key;
}

void AddRemnant(host::TGksNestResult& AResult, const TRemnant& ARemnant) {
  const host::TRect2D& r = ARemnant.Area;
  auto outline = std::make_unique<host::TGksPolyline>();
  outline->Closed = true;
  outline->Vertices = {{r.Min, 0.0}, {{r.Max.X, r.Min.Y}, 0.0}, {r.Max, 0.0}, {{r.Min.X, r.Max.Y}, 0.0}};
  outline->LayerName = "Remnant";
  AResult.GetShapes().Add(std::move(outline));
  auto cut = std::make_unique<host::TGksLine>(host::TPoint2D{ARemnant.CutX, r.Min.Y},
                                              host::TPoint2D{ARemnant.CutX, r.Max.Y});
  cut->LayerName = "PlateCutUpLine";
  AResult.GetShapes().Add(std::move(cut));
}

std::unique_ptr<host::TGksNestedPart> PlacedCopy(const TNestJob& AJob, const TPlacedCopy& ACopy) {
  host::TGksNestPart& part = *AJob.Parts[static_cast<std::size_t>(ACopy.Part)].Part;
  std::unique_ptr<host::TGksInsert> insert =
      part.CreateInstance(host::InsertClass<host::TGksNestedPart>(), ACopy.Offset, ACopy.Rotation, 1.0, 1.0);
  return std::unique_ptr<host::TGksNestedPart>(&dynamic_cast<host::TGksNestedPart&>(*insert.release()));
}

// Copies placed edge to edge become a group of the layout, and every stretch
// of edge two of them share a relation of its recorder, as for the groups of
// a session read.
void AddGroup(host::TGksNestResult& AResult, const TNestJob& AJob, const std::vector<const TPlacedCopy*>& ACopies) {
  auto group = std::make_unique<host::TGksNestedGroup>(0);
  std::vector<host::TGksShape*> members;
  for (const TPlacedCopy* c : ACopies) members.push_back(group->Add(PlacedCopy(AJob, *c)));
  AResult.AddCoedgeParts(std::move(group));
  for (const host::TCoedgeLineResult& line : host::TCoedgeCollector::AmongGroup(members, 0.0))
    AResult.GetCoedgeRecorder().AddRelation(static_cast<host::TGksNestedPart*>(line.First),
                                            static_cast<host::TGksNestedPart*>(line.Second));
}

}  // namespace

void WriteLayouts(host::TCADNestDocument& ADocument, const TNestJob& AJob, const TNestPlan& APlan,
                  double ARemnantShare) {
  // the last sheet of each plate may keep a remnant
  std::vector<int> lastOfPlate(AJob.Plates.size(), -1);
  for (std::size_t i = 0; i < APlan.Sheets.size(); ++i)
    lastOfPlate[static_cast<std::size_t>(APlan.Sheets[i].Plate)] = static_cast<int>(i);

  struct TLayout {
    std::size_t Sheet = 0;  // the first sheet of its kind
    int Amount = 0;
  };
  std::vector<TLayout> layouts;
  std::vector<std::size_t> layoutOf(APlan.Sheets.size());
  std::map<std::pair<int, std::vector<TCopyKey>>, std::size_t> seen;
  for (std::size_t i = 0; i < APlan.Sheets.size(); ++i) {
    const auto [at, added] = seen.try_emplace({APlan.Sheets[i].Plate, SheetKey(APlan.Sheets[i])}, layouts.size());
    if (added) layouts.push_back({i, 0});
    ++layouts[at->second].Amount;
    layoutOf[i] = at->second;
  }

  host::TGksNestResults& results = ADocument.NestResults();
  results.Clear();
  for (std::size_t l = 0; l < layouts.size(); ++l) {
    const TLayout& layout = layouts[l];
    const TPlannedSheet& sheet = APlan.Sheets[layout.Sheet];
    const TJobPlate& plate = AJob.Plates[static_cast<std::size_t>(sheet.Plate)];
    host::TGksNestResult& result = *results.NewPlate(plate.Plate);
    result.SetPlateAmount(layout.Amount);
    std::map<int, std::vector<const TPlacedCopy*>> groups;
    for (const TPlacedCopy& c : sheet.Copies) {
      if (c.Group >= 0) groups[c.Group].push_back(&c);
      else result.GetShapes().Add(PlacedCopy(AJob, c));
    }
    for (const auto& [number, copies] : groups) AddGroup(result, AJob, copies);
    const int last = lastOfPlate[static_cast<std::size_t>(sheet.Plate)];
    if (layoutOf[static_cast<std::size_t>(last)] == l)
      if (const auto remnant = SheetRemnant(AJob, sheet, ARemnantShare)) AddRemnant(result, *remnant);
  }
}

}  // namespace app::nesting
