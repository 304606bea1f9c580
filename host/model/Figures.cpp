#include "host/model/Figures.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <unordered_map>

#include "host/core/Parallel.h"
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

// The figures of one shape list.
struct TListFigures {
  double Area = 0.0;
  TCutFigures Cut;
};

// A placed part of a sheet layout and the shapes it places. A part that
// shares its block's geometry places a copy made for the look-up alone: its
// figures are worked out at once (Own) and the copy let go, so that the
// copies of a document are never all held together.
struct TPlacement {
  const TGksNestedPart* Part;
  TPlacedGeometry Geometry;
  std::optional<TListFigures> Own;
};

// Area and cut figures of shape lists, each worked out once: every placement
// of a part shares its block's shapes. The lists are gathered first, then
// worked out side by side on the pool; afterwards the cache is only read, by
// any number of threads at once.
class TShapeFiguresCache {
 public:
  void Add(const TGksShapes& AShapes) {
    if (FIndex.try_emplace(&AShapes, FLists.size()).second) FLists.push_back(&AShapes);
  }
  void Compute(int AThreads) {
    FFigures.resize(FLists.size());
    ParallelFor(FLists.size(), AThreads, [this](std::size_t i) { FFigures[i] = FiguresOf(*FLists[i]); });
  }
  static TListFigures FiguresOf(const TGksShapes& AShapes) { return {EnclosedArea(AShapes), CutFigures(AShapes)}; }
  // The figures of a list never added are worked out on the spot (or given
  // as AOwn, worked out before): the same values.
  double Area(const TGksShapes& AShapes, const TListFigures* AOwn = nullptr) const {
    const TListFigures* f = AOwn ? AOwn : Find(AShapes);
    return f ? f->Area : EnclosedArea(AShapes);
  }
  TCutFigures Cut(const TGksShapes& AShapes, const TMatrix2D& AMatrix, const TListFigures* AOwn = nullptr) const {
    // lengths scale with a similarity; any other transform is worked out as it is
    if (!AMatrix.IsSimilarity()) return CutFigures(AShapes, AMatrix);
    const TListFigures* f = AOwn ? AOwn : Find(AShapes);
    return (f ? f->Cut : CutFigures(AShapes)).Scaled(AMatrix.LengthScale());
  }

 private:
  const TListFigures* Find(const TGksShapes& AShapes) const {
    const auto at = FIndex.find(&AShapes);
    return at == FIndex.end() || at->second >= FFigures.size() ? nullptr : &FFigures[at->second];
  }

  std::vector<const TGksShapes*> FLists;
  std::unordered_map<const TGksShapes*, std::size_t> FIndex;
  std::vector<TListFigures> FFigures;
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

// The parts placed on AResult with the shapes each places.
std::vector<TPlacement> PlacementsOf(const TCADNestDocument& ADocument, const TGksNestResult& AResult) {
  std::vector<TPlacement> out;
  for (const TGksNestedPart* p : PlacedPartsOf(AResult)) {
    TPlacement& placement = out.emplace_back(TPlacement{p, PlacedGeometry(*p, &ADocument.Blocks()), std::nullopt});
    TPlacedGeometry& g = placement.Geometry;
    if (!g.Held) continue;
    placement.Own = TShapeFiguresCache::FiguresOf(*g.Shapes);
    // a copy's matrix is the identity, which every figure below takes as it is
    g.Shapes = nullptr;
    g.Held.reset();
  }
  return out;
}

TSheetFigures SheetFigures(const TCADNestDocument& ADocument, const TGksNestResult& AResult, int AIndex,
                           const std::vector<TPlacement>& APlacements, const TOriginPartIndex& AParts,
                           const TShapeFiguresCache& ACache) {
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
  static const TGksShapes NoShapes;
  for (const auto& [p, placed, own] : APlacements) {
    ++f.PartCount;
    const int index = AParts.IndexOf(*p);
    if (index >= 0) ++perPart[static_cast<std::size_t>(index)];
    else ++strays[p->GetOriginPart() ? p->GetOriginPart()->GetName() : p->BlockName];
    if (!placed.Shapes && !own) continue;
    const TGksShapes& shapes = placed.Shapes ? *placed.Shapes : NoShapes;
    const TListFigures* ownFigures = own ? &*own : nullptr;
    f.PartArea += ACache.Area(shapes, ownFigures) * std::fabs(placed.Matrix.Determinant());
    f.Cut += ACache.Cut(shapes, placed.Matrix, ownFigures);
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
  const TGksNestResults& results = ADocument.NestResults();
  const TOriginPartIndex index(parts);
  const int threads = WorkerThreads();
  const auto sheets = static_cast<std::size_t>(results.GetCount());

  // Every shape list the parts and placements measure, gathered in a fixed
  // order and worked out once each on the pool; then the sheets side by side.
  // Each figure is the same sum in the same order whatever the threads.
  std::vector<std::vector<TPlacement>> placements(sheets);
  ParallelFor(sheets, threads, [&](std::size_t i) {
    placements[i] = PlacementsOf(ADocument, *results.GetResult(static_cast<int>(i)));
  });
  TShapeFiguresCache cache;
  for (int i = 0; i < parts.GetCount(); ++i) cache.Add(parts.GetPart(i)->GetShapes());
  for (const std::vector<TPlacement>& sheet : placements)
    for (const TPlacement& p : sheet)
      if (p.Geometry.Shapes) cache.Add(*p.Geometry.Shapes);
  cache.Compute(threads);

  d.Parts.resize(static_cast<std::size_t>(parts.GetCount()));
  for (int i = 0; i < parts.GetCount(); ++i) {
    TPartFigures& p = d.Parts[static_cast<std::size_t>(i)];
    p.Area = cache.Area(parts.GetPart(i)->GetShapes());
    p.Cut = cache.Cut(parts.GetPart(i)->GetShapes(), TMatrix2D());
    p.Required = parts.GetPart(i)->GetAmount();
    d.Required += p.Required;
  }

  d.SheetCount = results.GetCount();
  d.Sheets.resize(sheets);
  ParallelFor(sheets, threads, [&](std::size_t i) {
    d.Sheets[i] = SheetFigures(ADocument, *results.GetResult(static_cast<int>(i)), static_cast<int>(i), placements[i],
                               index, cache);
    placements[i] = {};
  });
  for (const TSheetFigures& s : d.Sheets) {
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