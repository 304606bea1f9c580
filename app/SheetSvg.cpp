#include "app/SheetSvg.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <string>

#include <fmt/core.h>

#include "app/ShapeSvg.h"
#include "app/Svg.h"
#include "app/SvgPart.h"
#include "host/Area.h"
#include "host/Coedge.h"
#include "host/NestMirrorPart.h"

namespace app {

namespace {

// The sheet's style rules; dashes and the shared-edge width are in units of
// the drawing's line width ALine, so they read alike on any sheet size.
std::string SheetStyle(double ALine) {
  const auto dashes = [ALine](std::initializer_list<double> ALengths) {
    std::string out;
    for (const double l : ALengths) {
      if (!out.empty()) out += ' ';
      out += SvgNumber(l * ALine);
    }
    return out;
  };
  return fmt::format(
      ".plate path {{ fill: #eef2f6; stroke: #4a6a8a; }}\n"
      ".plate path.margin {{ fill: none; stroke-dasharray: {}; }}\n"
      ".mirrored .outline {{ stroke-dasharray: {}; }}\n"
      ".coedge {{ stroke: #d01010; stroke-width: {}; }}\n"
      ".remnant path {{ stroke: #2a8a2a; stroke-dasharray: {}; }}\n"
      ".remnant path.shape {{ fill: #2a8a2a; fill-opacity: 0.12; }}\n"
      ".cutup path {{ stroke: #c06000; stroke-dasharray: {}; }}\n"
      ".other path {{ stroke: #707070; }}\n",
      dashes({8, 6}), dashes({10, 4, 2, 4}), SvgNumber(3 * ALine), dashes({10, 6}), dashes({16, 6, 4, 6}));
}

// The plain shapes of a layout (all but the placed parts) are drawn by their
// layer: remnants, plate cut-up lines, anything else.
enum TPlainKind { PlainRemnant, PlainCutUp, PlainOther, PlainKinds };
const char* const PlainClass[PlainKinds] = {"remnant", "cutup", "other"};

TPlainKind PlainKindOf(const host::TGksShape& AShape) {
  if (AShape.LayerName == "Remnant" || AShape.LayerName == "ClosedRemnant") return PlainRemnant;
  if (AShape.LayerName == "PlateCutUpLine") return PlainCutUp;
  return PlainOther;
}

std::string Rect(const host::TRect2D& R) {
  return fmt::format("M {0} {1} L {2} {1} L {2} {3} L {0} {3} Z", SvgNumber(R.Min.X), SvgNumber(R.Min.Y),
                     SvgNumber(R.Max.X), SvgNumber(R.Max.Y));
}

// The sheet's region: the layout's extents when they are set, else nothing.
host::TRect2D Extents(const host::TGksNestResult& AResult) {
  host::TRect2D r;
  if (AResult.GetExtMax().X > AResult.GetExtMin().X && AResult.GetExtMax().Y > AResult.GetExtMin().Y) {
    r.Include(AResult.GetExtMin());
    r.Include(AResult.GetExtMax());
  }
  return r;
}

double PlacedArea(const host::TGksNestedPart& APart, TAreaCache& AAreas) {
  const TPlacedShapes placed = PlacedShapes(APart);
  return placed.Shapes ? AAreas.EnclosedArea(*placed.Shapes) * std::fabs(placed.Matrix.Determinant()) : 0.0;
}

void DrawPlate(const TSvgDrawing& ASvg, TShapeDrawer& ADrawer, const host::TGksNestResult& AResult) {
  pugi::xml_node g = ASvg.AddGroup(ASvg.Content(), "plate");
  const host::TGksNestPlate* plate = AResult.GetPlate();
  host::TRect2D bounds = Extents(AResult);
  if (plate && !plate->GetShapes().Empty()) {
    AppendShapes(ASvg, g, ADrawer.Draw(plate->GetShapes()), "plate-outline");
    bounds = plate->GetShapes().GetBounds();
  } else if (!bounds.Empty) {
    ASvg.AddPath(g, Rect(bounds), "plate-outline");
  }
  const double margin = plate ? plate->GetMargin() : 0.0;
  if (!bounds.Empty && margin > 0.0 && 2 * margin < std::min(bounds.Width(), bounds.Height())) {
    host::TRect2D inner;
    inner.Include(bounds.Min + host::TPoint2D{margin, margin});
    inner.Include(bounds.Max - host::TPoint2D{margin, margin});
    ASvg.AddPath(g, Rect(inner), "margin");
  }
}

}  // namespace

std::vector<host::TEdge2D> SharedEdges(const host::TGksNestResult& AResult) {
  std::vector<host::TEdge2D> edges;
  for (const auto& r : AResult.GetCoedgeRecorder().GetRelations()) {
    host::TCoedgeCollector collector({r.Second}, r.First, 0.0);
    collector.GenerateData();
    for (const host::TCoedgeLineResult& line : collector.GetResult())
      edges.push_back({line.Start, line.End, line.Bulge});
  }
  return edges;
}

std::vector<const host::TGksNestedPart*> PlacedParts(const host::TGksNestResult& AResult) {
  std::vector<const host::TGksNestedPart*> parts;
  for (const auto& s : AResult.GetShapes())
    if (const auto* p = dynamic_cast<const host::TGksNestedPart*>(s.get())) parts.push_back(p);
  for (const auto& group : AResult.GetGroups())
    for (const auto& member : *group) parts.push_back(member.get());
  return parts;
}

TOriginParts::TOriginParts(const host::TCADNestDocument& ADocument) {
  const host::TGksNestParts& table = ADocument.NestParts();
  for (int i = 0; i < table.GetCount(); ++i) FIndex.emplace(table.GetPart(i), i);
}

int TOriginParts::IndexOf(const host::TGksNestedPart& APlaced) const {
  const host::TGksNestPart* part = APlaced.GetOriginPart();
  if (const auto* mirror = dynamic_cast<const host::TGksNestMirrorPart*>(part)) part = mirror->GetSource();
  if (!part) return -1;
  const auto found = FIndex.find(part);
  return found == FIndex.end() ? -1 : found->second;
}

double TAreaCache::EnclosedArea(const host::TGksShapes& AShapes) {
  const auto [at, added] = FAreas.try_emplace(&AShapes, 0.0);
  if (added) at->second = host::EnclosedArea(AShapes);
  return at->second;
}

TSheetUsage SheetUsage(const host::TGksNestResult& AResult) {
  TAreaCache areas;
  return SheetUsage(AResult, areas);
}

TSheetUsage SheetUsage(const host::TGksNestResult& AResult, TAreaCache& AAreas) {
  TSheetUsage usage;
  for (const host::TGksNestedPart* p : PlacedParts(AResult)) {
    ++usage.PartCount;
    usage.PartArea += PlacedArea(*p, AAreas);
  }
  const host::TGksNestPlate* plate = AResult.GetPlate();
  if (plate) usage.PlateArea = host::MaterialArea(plate->GetShapes());
  if (usage.PlateArea <= 0.0) {
    const host::TRect2D r = Extents(AResult);
    usage.PlateArea = r.Width() * r.Height();
  }
  return usage;
}

std::string SheetSvg(const host::TCADNestDocument& ADocument, const host::TGksNestResult& AResult, int AIndex) {
  TSheetFigures figures(ADocument);
  return SheetSvg(ADocument, AResult, AIndex, figures);
}

std::string SheetSvg(const host::TCADNestDocument& ADocument, const host::TGksNestResult& AResult, int AIndex,
                     TSheetFigures& AFigures) {
  const std::vector<const host::TGksNestedPart*> parts = PlacedParts(AResult);
  host::TRect2D bounds = Extents(AResult);
  if (const host::TGksNestPlate* plate = AResult.GetPlate()) bounds.Include(plate->GetShapes().GetBounds());
  for (const host::TGksNestedPart* p : parts) bounds.Include(PlacedBounds(PlacedShapes(*p, &ADocument.Blocks())));
  for (const auto& s : AResult.GetShapes())
    if (!dynamic_cast<const host::TGksNestedPart*>(s.get())) bounds.Include(s->GetBounds());

  const TCaptionedView view = CaptionedView(bounds, 40.0);
  const host::TGksNestPlate* plate = AResult.GetPlate();
  const std::string plateName = plate ? plate->GetName() : std::string("(no plate)");
  TSvgDrawing svg(view.View, view.CaptionHeight, fmt::format("Sheet {}: {}", AIndex + 1, plateName));
  svg.AddStyle(SheetStyle(svg.LineWidth()));

  TShapeDrawer drawer(&ADocument.Blocks());
  DrawPlate(svg, drawer, AResult);
  // remnants lie under the parts, cut-up lines and other marks over them
  TShapesSvg plain[PlainKinds];
  for (const auto& s : AResult.GetShapes())
    if (!dynamic_cast<const host::TGksNestedPart*>(s.get())) drawer.Add(*s, plain[PlainKindOf(*s)]);
  auto drawPlain = [&](TPlainKind AKind) {
    const TShapesSvg& d = plain[AKind];
    if (!d.Contours.empty() || !d.Lines.empty() || !d.Texts.empty())
      AppendShapes(svg, svg.AddGroup(svg.Content(), PlainClass[AKind]), d, "shape");
  };
  drawPlain(PlainRemnant);
  pugi::xml_node partsGroup = svg.AddGroup(svg.Content(), "parts");
  for (const host::TGksNestedPart* p : parts) {
    const int index = AFigures.Origins.IndexOf(*p);
    const host::TGksNestPart* origin = index >= 0 ? ADocument.NestParts().GetPart(index) : p->GetOriginPart();
    const std::string name = origin ? origin->GetName() : p->BlockName;
    pugi::xml_node g = AppendPartFigure(svg, drawer, partsGroup, PlacedShapes(*p, drawer.Blocks()), name,
                                        std::max(index, 0), p->IsMirrored() ? "mirrored" : "");
    g.append_attribute("data-part-index") = index;
    g.append_attribute("data-x") = SvgNumber(p->InsertPoint.X).c_str();
    g.append_attribute("data-y") = SvgNumber(p->InsertPoint.Y).c_str();
  }
  drawPlain(PlainCutUp);
  drawPlain(PlainOther);
  svg.AddPath(svg.Content(), EdgesPathData(SharedEdges(AResult), false), "coedge");

  const TSheetUsage usage = SheetUsage(AResult, AFigures.Areas);
  svg.AddText(svg.Content(), view.CaptionAt, view.CaptionHeight, 0.0,
              fmt::format("Sheet {}: {}, {} plate{}, {} part{} placed, utilisation {:.1f} %", AIndex + 1, plateName,
                          AResult.GetPlateAmount(), AResult.GetPlateAmount() == 1 ? "" : "s", usage.PartCount,
                          usage.PartCount == 1 ? "" : "s", usage.Utilisation() * 100.0),
              "caption");
  return svg.ToString();
}

}  // namespace app
