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

// A sans-serif glyph is about 0.6 of the font size wide on average; a text
// keeps a tenth of its box free at each end and its font size within three
// quarters of the box's height (the letters and their halo take about 0.85
// of the font size, centred).
constexpr double GlyphWidth = 0.6;
constexpr double AlongShare = 0.8;
constexpr double AcrossShare = 0.75;

TTextFit FitText(const host::TRect2D& ABox, std::size_t AGlyphs, double AMax) {
  if (ABox.Empty || AGlyphs == 0) return {};
  const double length = GlyphWidth * static_cast<double>(AGlyphs);
  const auto fit = [length](double AAlong, double AAcross) {
    return std::min(AlongShare * AAlong / length, AcrossShare * AAcross);
  };
  const double across = fit(ABox.Width(), ABox.Height()), turned = fit(ABox.Height(), ABox.Width());
  // upright unless the box is taller than wide, upright stays below the
  // largest size and turning helps clearly: a wide, short part keeps its
  // label level
  const bool turn = ABox.Height() > ABox.Width() && across < AMax && turned > 1.2 * across;
  return {std::min(turn ? turned : across, AMax), turn};
}

host::TPoint2D TextBoxSize(std::size_t AGlyphs, const TTextFit& AFit) {
  const double along = GlyphWidth * static_cast<double>(AGlyphs) * AFit.Size / AlongShare;
  const double across = AFit.Size / AcrossShare;
  return AFit.Turned ? host::TPoint2D{across, along} : host::TPoint2D{along, across};
}

pugi::xml_node AddTextAt(const TSvgDrawing& ASvg, pugi::xml_node AParent, const host::TPoint2D& ACentre,
                         const TTextFit& AFit, const std::string& AText, const std::string& AClass) {
  // the base line lies a third of the size below the middle, so the letters sit centred
  const double size = AFit.Size;
  const host::TPoint2D at = AFit.Turned ? host::TPoint2D{ACentre.X + size / 3.0, ACentre.Y}
                                        : host::TPoint2D{ACentre.X, ACentre.Y - size / 3.0};
  pugi::xml_node t = ASvg.AddText(AParent, at, size, AFit.Turned ? host::Pi / 2 : 0.0, AText, AClass);
  t.append_attribute("text-anchor") = "middle";
  return t;
}

pugi::xml_node AddFittedText(const TSvgDrawing& ASvg, pugi::xml_node AParent, const host::TRect2D& ABox,
                             const std::string& AText, double AMin, double AMax, const std::string& AClass) {
  const TTextFit fit = FitText(ABox, Utf8Length(AText), AMax);
  if (!(fit.Size >= AMin) || fit.Size <= 0.0) return {};
  return AddTextAt(ASvg, AParent, (ABox.Min + ABox.Max) * 0.5, fit, AText, AClass);
}

TCaptionedView CaptionedView(const host::TRect2D& ABounds, double ADivisor, std::size_t ACaptionGlyphs) {
  TCaptionedView out;
  out.View = ABounds;
  if (out.View.Empty || std::max(out.View.Width(), out.View.Height()) <= 0.0) {
    out.View.Include(host::TPoint2D{-50, -50});
    out.View.Include(host::TPoint2D{50, 50});
  }
  const host::TRect2D& v = out.View;
  out.CaptionHeight = std::max(v.Width(), v.Height()) / ADivisor;
  out.CaptionAt = {v.Min.X, v.Min.Y - 1.5 * out.CaptionHeight};
  const double caption = GlyphWidth * static_cast<double>(ACaptionGlyphs) * out.CaptionHeight;
  out.View.Include(host::TPoint2D{v.Min.X + caption, v.Min.Y - 2.0 * out.CaptionHeight});
  return out;
}

std::string PartSvg(const host::TCADNestDocument& ADocument, const host::TGksNestPart& APart, int AIndex) {
  const TPlacedShapes placed{&APart.GetShapes(), host::TMatrix2D()};
  const host::TCutFigures cut = host::CutFigures(APart.GetShapes());
  const std::string caption =
      fmt::format("Part {}: {}   quantity {}   area {}   cut length {}   {} pierce{}", AIndex + 1, APart.GetName(),
                  APart.GetAmount(), SvgNumber(std::round(host::EnclosedArea(APart.GetShapes()) * 100.0) / 100.0),
                  SvgNumber(std::round(cut.CutLength * 10.0) / 10.0), cut.Pierces, cut.Pierces == 1 ? "" : "s");
  const TCaptionedView view = CaptionedView(PlacedBounds(placed), 30.0, Utf8Length(caption));
  TSvgDrawing svg(view.View, view.CaptionHeight, "Part " + std::to_string(AIndex + 1) + ": " + APart.GetName());
  // the caption names the part, so the figure carries no label over its own texts
  TShapeDrawer drawer(&ADocument.Blocks());
  AppendPartFigure(svg, drawer, svg.Content(), placed, APart.GetName(), AIndex);
  // the caption's runs of blanks part its fields: kept as they are
  svg.AddText(svg.Content(), view.CaptionAt, view.CaptionHeight, 0.0, caption, "caption")
      .append_attribute("xml:space") = "preserve";
  return svg.ToString();
}

}  // namespace app::drawing
