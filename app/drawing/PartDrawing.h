#pragma once
// Parts as drawn figures: the geometry of a part filled in its own colour,
// holes open, with its name written across it; and the drawing of one
// origin part on its own (`nestio render --parts`).

#include <cstddef>
#include <string>

#include <pugixml.hpp>

#include "app/drawing/ShapeDrawing.h"
#include "app/drawing/SvgDrawing.h"
#include "host/geometry/Geometry.h"
#include "host/model/Document.h"

namespace app::inline drawing {

// Appends to AParent a <g> of class "part" (and AExtraClass) holding the
// geometry of APlaced in palette colour AColourIndex; the group carries
// AName as "data-name". Returns the group. ADrawer draws the shapes.
pugi::xml_node AppendPartFigure(const TSvgDrawing& ASvg, TShapeDrawer& ADrawer, pugi::xml_node AParent,
                                const TPlacedShapes& APlaced, const std::string& AName, int AColourIndex,
                                const std::string& AExtraClass = "");

// Text sizes of a drawing of AView, in document units: Smallest is what
// still reads when the drawing is shown at its display size (about ten
// pixels), Normal that of captions and the legend.
struct TTextSizes {
  double Smallest = 1.0;
  double Normal = 2.0;
};
TTextSizes DrawingTextSizes(const host::TRect2D& AView);

// The size and turn of a text of AGlyphs characters written as large as it
// fits inside ABox, at most AMax: turned a quarter only in a box taller than
// wide where it fits larger so. Size 0 for an empty box or text.
struct TTextFit {
  double Size = 0.0;
  bool Turned = false;
};
TTextFit FitText(const host::TRect2D& ABox, std::size_t AGlyphs, double AMax);
// The width and height of the box a text of AGlyphs characters needs at AFit
// (the smallest box FitText gives that size in).
host::TPoint2D TextBoxSize(std::size_t AGlyphs, const TTextFit& AFit);
// Writes AText centred on ACentre at AFit.
pugi::xml_node AddTextAt(const TSvgDrawing& ASvg, pugi::xml_node AParent, const host::TPoint2D& ACentre,
                         const TTextFit& AFit, const std::string& AText, const std::string& AClass);

// Writes AText centred in ABox as large as it fits inside it, at most AMax,
// turned a quarter only in a box taller than wide where it fits larger so.
// Writes nothing and returns an empty node when it would be smaller than
// AMin: a label too small to read is left out, not shrunk to dust.
pugi::xml_node AddFittedText(const TSvgDrawing& ASvg, pugi::xml_node AParent, const host::TRect2D& ABox,
                             const std::string& AText, double AMin, double AMax, const std::string& AClass);

// The bounds of APlaced's geometry in the coordinates it is drawn in.
host::TRect2D PlacedBounds(const TPlacedShapes& APlaced);

// The view of a drawing of ABounds (a square of 100 units about the origin
// when there is nothing to draw) with a caption band below it: the caption's
// text size is the longer side over ADivisor, and the view is widened to
// the width a caption of ACaptionGlyphs characters takes at that size.
struct TCaptionedView {
  host::TRect2D View;
  double CaptionHeight = 1.0;
  host::TPoint2D CaptionAt;  // where the caption's base line starts
};
TCaptionedView CaptionedView(const host::TRect2D& ABounds, double ADivisor, std::size_t ACaptionGlyphs = 0);

// The drawing of APart, entry AIndex of ADocument's part table: its geometry
// and a caption with its name, quantity and area.
std::string PartSvg(const host::TCADNestDocument& ADocument, const host::TGksNestPart& APart, int AIndex);

}  // namespace app::drawing