#include "host/model/Figures.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <unordered_map>

#include "host/model/Materials.h"
#include "host/shapes/Area.h"
#include "host/shapes/Coedge.h"
#include "host/shapes/ShapeInsert.h"
#include "host/shapes/ShapeText.h"

namespace host::inline model {

namespace {

// Inserts nest through their blocks: the depth and the number of block
// shapes visited are bounded, as for areas.
constexpr int MaxInsertDepth = 32;
constexpr long MaxInsertShapes = 1'000'000;

void AddCut(const TGksShapes& AShapes, const TMatrix2D& AMatrix, int ADepth, long& AShapesLeft, TCutFigures& AOut) {
  if (ADepth > MaxInsertDepth || (ADepth > 0 && (AShapesLeft -= AShapes.GetCount()) < 0)) return;
  std::vector<TEdge2D> edges;
  for (const auto& s : AShapes) {
    if (!s->IsActive() || dynamic_cast<const TGksText*>(s.get())) continue;
    if (const auto* insert = dynamic_cast<const TGksInsert*>(s.get())) {
      if (!insert->BlockShapes) continue;
      TMatrix2D m = insert->GetBlockTransform();
      m.Append(AMatrix);
      AddCut(*insert->BlockShapes, m, ADepth + 1, AShapesLeft, AOut);
      continue;
    }
    edges.clear();
    s->GetEdges(edges);
    if (!AMatrix.IsIdentity()) TransformEdges(edges, AMatrix);
    double length = 0.0;
    for (const TEdge2D& e : edges) length += e.Length();
    if (s->IsClosed()) {
      AOut.CutLength += length;
      ++AOut.Pierces;
    } else {
      AOut.MarkLength += length;
    }
  }
}

// Area and cut figures of shape lists, each worked out once: every placement
// of a part shares its block's shapes.
class TShapeFiguresCache {
 public:
  double Area(const TGksShapes& AShapes) {
    const auto [at, added] = FAreas.try_emplace(&AShapes, 0.0);
    if (added) at->second = EnclosedArea(AShapes);
    return at->second;
  }
  TCutFigures Cut(const TGksShapes& AShapes, const TMatrix2D& AMatrix) {
    // lengths scale with a similarity; any other transform is worked out as it is
    if (!AMatrix.IsSimilarity()) return CutFigures(AShapes, AMatrix);
    const auto [at, added] = FCuts.try_emplace(&AShapes);
    if (added) at->second = CutFigures(AShapes);
    return at->second.Scaled(AMatrix.LengthScale());
  }

 private:
  std::unordered_map<const TGksShapes*, double> FAreas;
  std::unordered_map<const TGksShapes*, TCutFigures> FCuts;
};

bool IsRemnantLayer(const std::string& ALayer) { return ALayer == "Remnant" || ALayer == "ClosedRemnant"; }

TRemnantFigures RemnantFigures(const TGksShape& AShape) {
  TRemnantFigures out;
  out.Layer = AShape.LayerName;
  out.Bounds = AShape.GetBounds();
  out.Width = out.Bounds.Width();
  out.Height = out.Bounds.Height();
  out.Area = AShape.IsClosed() ? std::fabs(AShape.Area()) : out.Width * out.Height;
  return out;
}

TSheetFigures SheetFigures(const TCADNestDocument& ADocument, const TGksNestResult& AResult, int AIndex,
                           const TOriginPartIndex& AParts, TShapeFiguresCache& ACache) {
  TSheetFigures f;
  f.Index = AIndex;
  const TGksNestPlate* plate = AResult.GetPlate();
  f.PlateIndex = PlateIndexOf(ADocument.NestPlates(), plate);
  f.PlateName = plate ? plate->GetName() : std::string("(no plate)");
  f.PlateBounds = plate ? plate->GetShapes().GetBounds() : TRect2D();
  if (f.PlateBounds.Empty) f.PlateBounds = LayoutExtents(AResult);
  f.PlateWidth = f.PlateBounds.Width();
  f.PlateHeight = f.PlateBounds.Height();
  f.Plates = std::max(AResult.GetPlateAmount(), 0);
  f.PlateArea = plate ? MaterialArea(plate->GetShapes()) : 0.0;
  if (f.PlateArea <= 0.0) {
    const TRect2D extents = LayoutExtents(AResult);
    f.PlateArea = extents.Width() * extents.Height();
  }

  // counts by part table entry; parts of no entry by their block name, after them
  std::vector<int> perPart(static_cast<std::size_t>(ADocument.NestParts().GetCount()), 0);
  std::map<std::string, int> strays;
  for (const TGksNestedPart* p : PlacedPartsOf(AResult)) {
    ++f.PartCount;
    const int index = AParts.IndexOf(*p);
    if (index >= 0) ++perPart[static_cast<std::size_t>(index)];
    else ++strays[p->GetOriginPart() ? p->GetOriginPart()->GetName() : p->BlockName];
    const TPlacedGeometry placed = PlacedGeometry(*p, &ADocument.Blocks());
    if (!placed.Shapes) continue;
    f.PartArea += ACache.Area(*placed.Shapes) * std::fabs(placed.Matrix.Determinant());
    f.Cut += ACache.Cut(*placed.Shapes, placed.Matrix);
  }
  for (std::size_t i = 0; i < perPart.size(); ++i)
    if (perPart[i] > 0)
      f.Parts.push_back({static_cast<int>(i), ADocument.NestParts().GetPart(static_cast<int>(i))->GetName(),
                         perPart[i], static_cast<long long>(perPart[i]) * f.Plates});
  for (const auto& [name, count] : strays)
    f.Parts.push_back({-1, name, count, static_cast<long long>(count) * f.Plates});

  for (const auto& s : AResult.GetShapes()) {
    if (dynamic_cast<const TGksNestedPart*>(s.get()) || !s->IsActive()) continue;
    if (IsRemnantLayer(s->LayerName)) {
      f.Remnants.push_back(RemnantFigures(*s));
      f.RemnantArea += f.Remnants.back().Area;
    } else if (s->LayerName == "PlateCutUpLine") {
      // the cut that parts the used plate from its remnant: cut through from one pierce
      std::vector<TEdge2D> edges;
      s->GetEdges(edges);
      for (const TEdge2D& e : edges) f.CutUp.CutLength += e.Length();
      ++f.CutUp.Pierces;
    }
  }
  // a layout that places nothing cuts no plate: it is listed, but neither its
  // plates nor their area count as used or as scrap
  if (f.PartCount == 0) {
    f.Plates = 0;
    f.CutUp = {};
  }
  f.Cut += f.CutUp;
  f.ScrapArea = f.PartCount == 0 ? 0.0 : std::max(f.PlateArea - f.PartArea - f.RemnantArea, 0.0);
  f.SharedEdges = SharedEdgesOf(AResult);
  for (const TEdge2D& e : f.SharedEdges) f.SharedEdgeLength += e.Length();
  return f;
}

}  // namespace

TCutFigures& TCutFigures::operator+=(const TCutFigures& AOther) {
  CutLength += AOther.CutLength;
  Pierces += AOther.Pierces;
  MarkLength += AOther.MarkLength;
  return *this;
}

std::vector<TEdge2D> SharedEdgesOf(const TGksNestResult& AResult) {
  std::vector<TEdge2D> edges;
  for (const auto& r : AResult.GetCoedgeRecorder().GetRelations()) {
    TCoedgeCollector collector({r.Second}, r.First, 0.0);
    collector.GenerateData();
    for (const TCoedgeLineResult& line : collector.GetResult()) edges.push_back({line.Start, line.End, line.Bulge});
  }
  return edges;
}

TCutFigures CutFigures(const TGksShapes& AShapes, const TMatrix2D& AMatrix) {
  TCutFigures out;
  long shapesLeft = MaxInsertShapes;
  AddCut(AShapes, AMatrix, 0, shapesLeft, out);
  return out;
}

TDocumentFigures DocumentFigures(const TCADNestDocument& ADocument, const TFigureSettings& ASettings) {
  TDocumentFigures d;
  const TGksNestParts& parts = ADocument.NestParts();
  const TOriginPartIndex index(parts);
  TShapeFiguresCache cache;

  d.Parts.resize(static_cast<std::size_t>(parts.GetCount()));
  for (int i = 0; i < parts.GetCount(); ++i) {
    TPartFigures& p = d.Parts[static_cast<std::size_t>(i)];
    p.Area = cache.Area(parts.GetPart(i)->GetShapes());
    p.Cut = cache.Cut(parts.GetPart(i)->GetShapes(), TMatrix2D());
    p.Required = parts.GetPart(i)->GetAmount();
    d.Required += p.Required;
  }

  const TGksNestResults& results = ADocument.NestResults();
  d.SheetCount = results.GetCount();
  for (int i = 0; i < results.GetCount(); ++i) {
    TSheetFigures s = SheetFigures(ADocument, *results.GetResult(i), i, index, cache);
    const auto plates = static_cast<double>(s.Plates);
    d.PlatesUsed += s.Plates;
    d.PlateArea += s.PlateArea * plates;
    d.PartArea += s.PartArea * plates;
    d.RemnantArea += s.RemnantArea * plates;
    d.ScrapArea += s.ScrapArea * plates;
    d.UsedArea += s.UsedArea() * plates;
    d.CutUp += s.CutUp.Times(s.Plates);
    d.Cut += s.Cut.Times(s.Plates);
    d.SharedEdgeLength += s.SharedEdgeLength * plates;
    for (const TPlacedCount& c : s.Parts)
      if (c.PartIndex >= 0) {
        d.Parts[static_cast<std::size_t>(c.PartIndex)].Placed += c.Total;
        d.Placed += c.Total;
      }
    d.Sheets.push_back(std::move(s));
  }

  const std::optional<double> density =
      ASettings.Density ? ASettings.Density : MaterialDensity(ADocument.Technical().GetMaterialName());
  const double thickness = ADocument.Technical().GetThickness();
  if (density && *density > 0.0 && thickness > 0.0) {
    // mm2 times mm is mm3; a million of them are a cubic decimetre
    const double kgPerSquareUnit = thickness * *density * 1e-6;
    d.Weight = TWeightFigures{*density, d.PartArea * kgPerSquareUnit, d.PlateArea * kgPerSquareUnit};
  }
  return d;
}

}  // namespace host::model