#include "app/views/FiguresJson.h"

#include "host/shapes/ShapeInsert.h"
#include "host/shapes/ShapeText.h"

namespace app::inline views {

namespace {

// Blocks placing blocks must not recurse for ever nor multiply without end.
constexpr int MaxInsertDepth = 32;
constexpr long MaxContours = 1'000'000;

TJson RemnantJson(const host::TRemnantFigures& ARemnant) {
  return TJson{{"layer", ARemnant.Layer},
               {"bounds", BoundsJson(ARemnant.Bounds)},
               {"width", ARemnant.Width},
               {"height", ARemnant.Height},
               {"area", ARemnant.Area}};
}

TJson VertexJson(const host::TPoint2D& AP, double ABulge) { return TJson{{"x", AP.X}, {"y", AP.Y}, {"bulge", ABulge}}; }

void AddContours(const host::TGksShapes& AShapes, const host::TMatrix2D& AMatrix, int ADepth, long& ALeft,
                 TJson& AOut) {
  std::vector<host::TEdge2D> edges;
  for (const auto& s : AShapes) {
    if (--ALeft < 0) return;
    if (dynamic_cast<const host::TGksText*>(s.get())) continue;
    if (const auto* insert = dynamic_cast<const host::TGksInsert*>(s.get())) {
      if (!insert->BlockShapes || ADepth >= MaxInsertDepth) continue;
      host::TMatrix2D m = insert->GetBlockTransform();
      m.Append(AMatrix);
      AddContours(*insert->BlockShapes, m, ADepth + 1, ALeft, AOut);
      continue;
    }
    edges.clear();
    s->GetEdges(edges);
    if (!AMatrix.IsIdentity()) host::TransformEdges(edges, AMatrix);
    if (edges.empty()) continue;
    TJson vertices = TJson::array();
    for (const host::TEdge2D& e : edges) vertices.push_back(VertexJson(e.Start, e.Bulge));
    const bool closed = s->IsClosed();
    if (!closed) vertices.push_back(VertexJson(edges.back().End, 0.0));
    AOut.push_back(TJson{{"class", s->ClassName()}, {"layer", s->LayerName}, {"active", s->IsActive()},
                         {"closed", closed}, {"vertices", std::move(vertices)}});
  }
}

}  // namespace

TJson CutJson(const host::TCutFigures& ACut) {
  return TJson{{"cutLength", ACut.CutLength}, {"pierces", ACut.Pierces}, {"markLength", ACut.MarkLength}};
}

TJson PartFiguresJson(const host::TPartFigures& APart) {
  TJson j = TJson{{"area", APart.Area}};
  j.update(CutJson(APart.Cut));
  j["required"] = APart.Required;
  j["placed"] = APart.Placed;
  return j;
}

TJson CuttingTimeJson(const TCuttingTime& ATime) {
  return TJson{{"seconds", ATime.Seconds()},
               {"cutSeconds", ATime.CutSeconds},
               {"pierceSeconds", ATime.PierceSeconds},
               {"rapidSeconds", ATime.RapidSeconds},
               {"rapidLength", ATime.RapidLength}};
}

TJson SheetFiguresJson(const host::TSheetFigures& ASheet, const TCuttingTime* APerPlate, const TCuttingTime* AAll) {
  TJson parts = TJson::array();
  for (const host::TPlacedCount& p : ASheet.Parts)
    parts.push_back(TJson{{"partIndex", p.PartIndex < 0 ? TJson(nullptr) : TJson(p.PartIndex)},
                          {"name", p.Name},
                          {"perPlate", p.PerPlate},
                          {"total", p.Total}});
  TJson remnants = TJson::array();
  for (const host::TRemnantFigures& r : ASheet.Remnants) remnants.push_back(RemnantJson(r));
  TJson j = TJson{{"plateSize", TJson{{"width", ASheet.PlateWidth}, {"height", ASheet.PlateHeight}}},
                  {"plates", ASheet.Plates},
                  {"partCount", ASheet.PartCount},
                  {"parts", std::move(parts)},
                  {"plateArea", ASheet.PlateArea},
                  {"partArea", ASheet.PartArea},
                  {"remnantArea", ASheet.RemnantArea},
                  {"scrapArea", ASheet.ScrapArea},
                  {"utilisation", ASheet.Utilisation()},
                  {"usedArea", ASheet.UsedArea()},
                  {"usedUtilisation", ASheet.UsedUtilisation()},
                  {"remnants", std::move(remnants)}};
  j.update(CutJson(ASheet.Cut));
  j["cutUp"] = CutJson(ASheet.CutUp);
  j["sharedEdgeLength"] = ASheet.SharedEdgeLength;
  j["cuttingTime"] = APerPlate && AAll ? TJson{{"perPlate", CuttingTimeJson(*APerPlate)}, {"all", CuttingTimeJson(*AAll)}}
                                       : TJson(nullptr);
  return j;
}

TJson TotalsJson(const host::TDocumentFigures& AFigures, const TCuttingEstimate* AEstimate) {
  TJson j = TJson{{"sheets", AFigures.SheetCount},
                  {"platesUsed", AFigures.PlatesUsed},
                  {"required", AFigures.Required},
                  {"placed", AFigures.Placed},
                  {"plateArea", AFigures.PlateArea},
                  {"partArea", AFigures.PartArea},
                  {"remnantArea", AFigures.RemnantArea},
                  {"scrapArea", AFigures.ScrapArea},
                  {"utilisation", AFigures.Utilisation()},
                  {"usedArea", AFigures.UsedArea},
                  {"usedUtilisation", AFigures.UsedUtilisation()}};
  j.update(CutJson(AFigures.Cut));
  j["cutUp"] = CutJson(AFigures.CutUp);
  j["sharedEdgeLength"] = AFigures.SharedEdgeLength;
  if (AEstimate && AEstimate->Parameters) {
    const TCuttingParameters& p = *AEstimate->Parameters;
    TJson time = CuttingTimeJson(AEstimate->Job);
    time["parameters"] = TJson{{"material", p.Material},
                               {"speed", p.Speed},
                               {"pierceTime", p.PierceTime},
                               {"rapidSpeed", p.RapidSpeed}};
    j["cuttingTime"] = std::move(time);
  } else {
    j["cuttingTime"] = AEstimate ? TJson{{"error", AEstimate->Error}} : TJson(nullptr);
  }
  j["weight"] = AFigures.Weight ? TJson{{"density", AFigures.Weight->Density},
                                        {"parts", AFigures.Weight->PartWeight},
                                        {"plates", AFigures.Weight->PlateWeight}}
                                : TJson(nullptr);
  return j;
}

TJson GeometryJson(const host::TGksShapes& AShapes) {
  TJson out = TJson::array();
  long left = MaxContours;
  AddContours(AShapes, host::TMatrix2D(), 0, left, out);
  return out;
}

}  // namespace app::views