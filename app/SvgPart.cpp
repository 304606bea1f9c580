#include "app/SvgPart.h"

#include <algorithm>
#include <cmath>

#include <fmt/core.h>

#include "host/Area.h"

namespace app {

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
                                const std::string& AExtraClass, bool ALabel) {
  pugi::xml_node g = ASvg.AddGroup(AParent, AExtraClass.empty() ? "part" : "part " + AExtraClass);
  g.append_attribute("data-name") = SvgText(AName).c_str();
  if (!APlaced.Shapes) return g;
  AppendShapes(ASvg, g, ADrawer.Draw(*APlaced.Shapes, APlaced.Matrix), "outline",
               "fill:" + PaletteColour(AColourIndex));
  const host::TRect2D b = PlacedBounds(APlaced);
  if (!ALabel || b.Empty || AName.empty()) return g;
  // as large as fits across the part, at most an eighth of its height
  const double size = std::min(b.Height() / 8.0, b.Width() / (0.7 * static_cast<double>(AName.size()) + 1.0));
  if (size <= 0.0) return g;
  const host::TPoint2D centre = (b.Min + b.Max) * 0.5;
  pugi::xml_node label = ASvg.AddText(g, {centre.X, centre.Y - size / 3.0}, size, 0.0, AName, "label");
  label.append_attribute("text-anchor") = "middle";
  return g;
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
  AppendPartFigure(svg, drawer, svg.Content(), placed, APart.GetName(), AIndex, "", false);
  svg.AddText(svg.Content(), view.CaptionAt, view.CaptionHeight, 0.0,
              fmt::format("Part {}: {}   quantity {}   area {}", AIndex + 1, APart.GetName(), APart.GetAmount(),
                          SvgNumber(std::round(host::EnclosedArea(APart.GetShapes()) * 100.0) / 100.0)),
              "caption");
  return svg.ToString();
}

}  // namespace app
