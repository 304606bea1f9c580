#include "app/drawing/SheetDrawing.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <string>

#include <fmt/core.h>

#include "app/drawing/LabelSpot.h"
#include "app/drawing/OrderDrawing.h"
#include "app/drawing/PartDrawing.h"
#include "app/drawing/ShapeDrawing.h"
#include "app/drawing/SheetLegend.h"
#include "app/drawing/SvgDrawing.h"

namespace app::inline drawing {

namespace {

// The sheet's style rules, each line's rule also that of its sample in the
// band's legend of line styles; dashes and the shared-edge width are in units of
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
      ".plate path, .line-legend path.margin-line {{ fill: #eef2f6; stroke: #4a6a8a; }}\n"
      ".plate path.margin, .line-legend path.margin-line {{ fill: none; stroke-dasharray: {}; }}\n"
      ".mirrored .outline, .line-legend path.mirrored-line {{ stroke-dasharray: {}; }}\n"
      ".coedge, .line-legend path.coedge-line {{ stroke: #d01010; stroke-width: {}; }}\n"
      ".remnant path, .line-legend path.remnant-line {{ stroke: #2a8a2a; stroke-dasharray: {}; }}\n"
      ".remnant path.shape {{ fill: #2a8a2a; fill-opacity: 0.12; }}\n"
      ".cutup path, .line-legend path.cutup-line {{ stroke: #c06000; stroke-dasharray: {}; }}\n"
      ".other path {{ stroke: #707070; }}\n"
      // a white halo keeps a label readable over holes and outlines
      "text.label {{ fill: #101010; paint-order: stroke; stroke: #ffffff; stroke-width: 0.12em; "
      "stroke-linejoin: round; }}\n"
      "text.remnant-size {{ fill: #1a5a1a; }}\n"
      ".legend path.swatch {{ stroke: #202020; }}\n"
      ".scale path {{ fill: #202020; stroke: #202020; }}\n"
      ".scale path.blank {{ fill: #ffffff; }}\n",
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

void DrawPlate(const TSvgDrawing& ASvg, TShapeDrawer& ADrawer, const host::TGksNestResult& AResult) {
  pugi::xml_node g = ASvg.AddGroup(ASvg.Content(), "plate");
  const host::TGksNestPlate* plate = AResult.GetPlate();
  host::TRect2D bounds = host::LayoutExtents(AResult);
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

// The hover text of a placed part: its origin part, block, place, rotation and mirror.
std::string PartTitle(const host::TGksNestedPart& APart, const std::string& AName, int AIndex) {
  std::string s = AIndex >= 0 ? fmt::format("{} (part {})", AName, AIndex + 1) : AName + " (of no part)";
  if (!APart.BlockName.empty() && APart.BlockName != AName) s += "\nblock " + APart.BlockName;
  s += fmt::format("\nat {}, {}\nrotation {}\u00b0", SvgNumber(std::round(APart.InsertPoint.X * 100) / 100),
                   SvgNumber(std::round(APart.InsertPoint.Y * 100) / 100),
                   SvgNumber(std::round(APart.Rotation * 180.0 / host::Pi * 100) / 100));
  return s + (APart.IsMirrored() ? "\nmirrored" : "\nnot mirrored");
}

}  // namespace

std::string SheetSvg(const host::TCADNestDocument& ADocument, const host::TGksNestResult& AResult, int AIndex) {
  const TSheetDrawings sheets(ADocument);
  return SheetSvg(ADocument, AResult, AIndex, sheets);
}

std::string SheetSvg(const host::TCADNestDocument& ADocument, const host::TGksNestResult& AResult, int AIndex,
                     const TSheetDrawings& ASheets, bool AOrder) {
  const host::TSheetFigures& figures = ASheets.Figures.Sheets.at(static_cast<std::size_t>(AIndex));
  const std::vector<const host::TGksNestedPart*> parts = host::PlacedPartsOf(AResult);
  host::TRect2D bounds = host::LayoutExtents(AResult);
  if (const host::TGksNestPlate* plate = AResult.GetPlate()) bounds.Include(plate->GetShapes().GetBounds());
  for (const host::TGksNestedPart* p : parts) bounds.Include(PlacedBounds(PlacedShapes(*p, &ADocument.Blocks())));
  const std::vector<const host::TGksShape*> plainShapes = host::PlainShapesOf(AResult);
  for (const host::TGksShape* s : plainShapes) bounds.Include(s->GetBounds());
  if (bounds.Empty || std::max(bounds.Width(), bounds.Height()) <= 0.0) {
    bounds.Include(host::TPoint2D{-50, -50});
    bounds.Include(host::TPoint2D{50, 50});
  }

  // the band below the sheet holds the caption, the scale and the legend
  const TTextSizes sizes = DrawingTextSizes(bounds);
  TLineStyles styles;
  styles.SharedEdges = !figures.SharedEdges.empty();
  styles.Remnants = !figures.Remnants.empty();
  styles.CutUp = figures.CutUp.Pierces > 0;
  for (const host::TGksNestedPart* p : parts) styles.Mirrored = styles.Mirrored || p->IsMirrored();
  const host::TGksNestPlate* plate = AResult.GetPlate();
  styles.Margin = plate && plate->GetMargin() > 0.0;
  const double band = SheetBandHeight(figures, styles, sizes, bounds.Width());
  host::TRect2D view = bounds;
  view.Include(host::TPoint2D{bounds.Min.X, bounds.Min.Y - band});
  TSvgDrawing svg(view, sizes.Normal, fmt::format("Sheet {}: {}", AIndex + 1, figures.PlateName));
  svg.AddStyle(SheetStyle(svg.LineWidth()));

  TShapeDrawer drawer(&ADocument.Blocks());
  DrawPlate(svg, drawer, AResult);
  // remnants lie under the parts, cut-up lines and other marks over them
  TShapesSvg plain[PlainKinds];
  for (const host::TGksShape* s : plainShapes) drawer.Add(*s, plain[PlainKindOf(*s)]);
  auto drawPlain = [&](TPlainKind AKind) {
    const TShapesSvg& d = plain[AKind];
    if (!d.Contours.empty() || !d.Lines.empty() || !d.Texts.empty())
      AppendShapes(svg, svg.AddGroup(svg.Content(), PlainClass[AKind]), d, "shape");
  };
  drawPlain(PlainRemnant);
  pugi::xml_node partsGroup = svg.AddGroup(svg.Content(), "parts");
  pugi::xml_node labels = svg.AddGroup(svg.Content(), "labels");
  std::vector<std::string> names, numbers;
  for (const host::TGksNestedPart* p : parts) {
    const int index = ASheets.Origins.IndexOf(*p);
    const host::TGksNestPart* origin = index >= 0 ? ADocument.NestParts().GetPart(index) : p->GetOriginPart();
    const std::string name = origin ? origin->GetName() : p->BlockName;
    const TPlacedShapes placed = PlacedShapes(*p, drawer.Blocks());
    pugi::xml_node g = AppendPartFigure(svg, drawer, partsGroup, placed, name, std::max(index, 0),
                                        p->IsMirrored() ? "mirrored" : "");
    g.prepend_child("title").text() = SvgText(PartTitle(*p, name, index)).c_str();
    g.append_attribute("data-part-index") = index;
    g.append_attribute("data-x") = SvgNumber(p->InsertPoint.X).c_str();
    g.append_attribute("data-y") = SvgNumber(p->InsertPoint.Y).c_str();
    names.push_back(name);
    numbers.push_back(index >= 0 ? std::to_string(index + 1) : std::string());
  }
  // the name when it reads at the part's size, else the legend's number, else nothing
  for (const TPlacedLabel& l : PlaceLabels(ADocument, AResult, names, numbers, sizes))
    AddTextAt(svg, labels, l.Centre, l.Fit, l.Text, l.Number ? "label number" : "label")
        .append_attribute("data-placed") = static_cast<unsigned long long>(l.Part);
  drawPlain(PlainCutUp);
  drawPlain(PlainOther);
  svg.AddPath(svg.Content(), EdgesPathData(figures.SharedEdges, false), "coedge");
  for (const host::TRemnantFigures& r : figures.Remnants)
    AddFittedText(svg, labels, r.Bounds,
                  fmt::format("{} \u00d7 {}", SvgNumber(std::round(r.Width * 10) / 10),
                              SvgNumber(std::round(r.Height * 10) / 10)),
                  sizes.Smallest, 1.5 * sizes.Normal, "remnant-size");
  if (AOrder) {
    svg.AddStyle(OrderStyle(svg.LineWidth()));
    AppendCuttingOrder(svg, CuttingOrder(ADocument, AResult), sizes);
  }

  DrawSheetBand(svg, figures, styles, sizes, bounds.Min.X, bounds.Min.Y, bounds.Width(),
                fmt::format("Sheet {}: {}, {} plate{}, {} part{} placed, utilisation {:.1f} %{}", AIndex + 1,
                            figures.PlateName, figures.Plates, figures.Plates == 1 ? "" : "s",
                            figures.PartCount, figures.PartCount == 1 ? "" : "s", figures.Utilisation() * 100.0,
                            figures.Remnants.empty()
                                ? std::string()
                                : fmt::format(" ({:.1f} % of the used length)", figures.UsedUtilisation() * 100.0)));
  return svg.ToString();
}

}  // namespace app::drawing