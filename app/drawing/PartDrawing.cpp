#include "app/drawing/PartDrawing.h"

#include <algorithm>
#include <cmath>

#include <fmt/core.h>

#include "host/model/Figures.h"
#include "host/shapes/Area.h"

namespace app::inline drawing {

host::TRect2D PlacedBounds(const TPlacedShapes& APlaced) {
  host::TRect2D out;
  if (!APlaced.Shapes) return out;
  const host::TRect2D b = APlaced.Shapes->GetBounds();
  if (b.Empty) return out;
  for (const host::TPoint2D& p : {b.Min, b.Max, host::TPoint2D{b.Min.X, b.Max.Y}, host::TPoint2D{b.Max.X, b.Min.Y}})
    out.Include(APlaced.Matrix.Apply(p));
  return out;
}

pugi::xml_node AppendPartFigure(const TSvgDrawing& ASvg, TShapeDrawer& ADrawer, pugi::xml_node AParent,
                                const TPlacedShapes& APlaced, const std::string& AName, int AColourIndex,
                                const std::string& AExtraClass) {
  pugi::xml_node g = ASvg.AddGroup(AParent, AExtraClass.empty() ? "part" : "part " + AExtraClass);
  g.append_attribute("data-name") = SvgText(AName).c_str();
  if (!APlaced.Shapes) return g;
  AppendShapes(ASvg, g, ADrawer.Draw(*APlaced.Shapes, APlaced.Matrix), "outline",
               "fill:" + PaletteColour(AColourIndex));
  return g;
}

TTextSizes DrawingTextSizes(const host::TRect2D& AView) {
  // the drawing is shown DisplaySize pixels along its longer side, bands and margins included
  const double side = std::max({AView.Width(), AView.Height(), 1.0}) * 1.15;
  return {side * 10.0 / SvgDisplaySize, side * 18.0 / SvgDisplaySize};
}

pugi::xml_node AddFittedText(const TSvgDrawing& ASvg, pugi::xml_node AParent, const host::TRect2D& ABox,
                             const std::string& AText, double AMin, double AMax, const std::string& AClass) {
  if (ABox.Empty || AText.empty()) return {};
  // a sans-serif glyph is about 0.6 of the font size wide on average; keep a
  // tenth of the box free on each side and the font size within three
  // quarters of its height (the letters and their halo take about 0.85 of the
  // font size, centred)
  const double length = 0.6 * static_cast<double>(Utf8Length(AText));
  const auto fit = [length](double AAlong, double AAcross) { return std::min(0.8 * AAlong / length, 0.75 * AAcross); };
  const double across = fit(ABox.Width(), ABox.Height()), turned = fit(ABox.Height(), ABox.Width());
  // upright unless the box is taller than wide, upright stays below the
  // largest size and turning helps clearly: a wide, short part keeps its
  // label level
  const bool turn = ABox.Height() > ABox.Width() && across < AMax && turned > 1.2 * across;
  const double size = std::min(turn ? turned : across, AMax);
  if (!(size >= AMin)) return {};
  // the base line lies a third of the size below the middle, so the letters sit centred
  const host::TPoint2D centre = (ABox.Min + ABox.Max) * 0.5;
  const host::TPoint2D at =
      turn ? host::TPoint2D{centre.X + size / 3.0, centre.Y} : host::TPoint2D{centre.X, centre.Y - size / 3.0};
  pugi::xml_node t = ASvg.AddText(AParent, at, size, turn ? host::Pi / 2 : 0.0, AText, AClass);
  t.append_attribute("text-anchor") = "middle";
  return t;
}

TCaptionedView CaptionedView(const host::TRect2D& ABounds, double ADivisor) {
  TCaptionedView out;
  out.View = ABounds;
  if (out.View.Empty || std::max(out.View.Width(), out.View.Height()) <= 0.0) {
    out.View.Include(host::TPoint2D{-50, -50});
    out.View.Include(host::TPoint2D{50, 50});
  }
  const host::TRect2D& v = out.View;
  out.CaptionHeight = std::max(v.Width(), v.Height()) / ADivisor;
  out.CaptionAt = {v.Min.X, v.Min.Y - 1.5 * out.CaptionHeight};
  out.View.Include(host::TPoint2D{v.Min.X, v.Min.Y - 2.0 * out.CaptionHeight});
  return out;
}

std::string PartSvg(const host::TCADNestDocument& ADocument, const host::TGksNestPart& APart, int AIndex) {
  const TPlacedShapes placed{&APart.GetShapes(), host::TMatrix2D()};
  const TCaptionedView view = CaptionedView(PlacedBounds(placed), 30.0);
  TSvgDrawing svg(view.View, view.CaptionHeight, "Part " + std::to_string(AIndex + 1) + ": " + APart.GetName());
  // the caption names the part, so the figure carries no label over its own texts
  TShapeDrawer drawer(&ADocument.Blocks());
  AppendPartFigure(svg, drawer, svg.Content(), placed, APart.GetName(), AIndex);
  const host::TCutFigures cut = host::CutFigures(APart.GetShapes());
  svg.AddText(svg.Content(), view.CaptionAt, view.CaptionHeight, 0.0,
              fmt::format("Part {}: {}   quantity {}   area {}   cut length {}   {} pierce{}", AIndex + 1,
                          APart.GetName(), APart.GetAmount(),
                          SvgNumber(std::round(host::EnclosedArea(APart.GetShapes()) * 100.0) / 100.0),
                          SvgNumber(std::round(cut.CutLength * 10.0) / 10.0), cut.Pierces, cut.Pierces == 1 ? "" : "s"),
              "caption");
  return svg.ToString();
}

}  // namespace app::drawing