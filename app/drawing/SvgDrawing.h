#pragma once
// An SVG drawing in document units with Y pointing up, as in CAD: callers
// add elements in document coordinates to the drawing's content group, which
// flips the Y axis, and the viewBox covers the region given.

#include <cstddef>
#include <cstdint>
#include <string>

#include <pugixml.hpp>

#include "host/geometry/Geometry.h"

namespace app::inline drawing {

// The longer side of the picture a viewer shows by default, in pixels: the
// drawing's width or height attribute.
inline constexpr double SvgDisplaySize = 1200.0;

// The number of characters (code points) of UTF-8 text.
std::size_t Utf8Length(const std::string& AText);

// A number as SVG text: at most six decimals, no trailing zeros, no "-0".
std::string SvgNumber(double AValue);
// The same text appended to AOut, for path data of many numbers.
void AppendSvgNumber(std::string& AOut, double AValue);

// AText as XML can carry it: invalid UTF-8 and control characters (names read
// from files may hold either) become U+FFFD. The drawing's own text and
// title go through it; use it for attribute values taken from documents.
std::string SvgText(const std::string& AText);

// A fill colour for item AIndex: distinct hues that stay readable under a
// dark outline, as "#rrggbb".
std::string PaletteColour(int AIndex);

// Writes the drawing text ASvg to AFileName, replacing the file atomically.
void WriteSvgFile(const std::string& AFileName, const std::string& ASvg);

class TSvgDrawing {
 public:
  // A drawing of AView (document coordinates; an empty or degenerate region
  // becomes a unit square) with a border of AMargin around it on every side;
  // ATitle becomes the <title>. Line widths and text sizes of the style
  // sheet scale with the region, so every drawing reads alike.
  TSvgDrawing(const host::TRect2D& AView, double AMargin, const std::string& ATitle);

  // The group in document coordinates (Y up).
  pugi::xml_node Content() const { return FContent; }
  // The line width of ordinary outlines, in document units.
  double LineWidth() const { return FLineWidth; }

  // Appends a <g> with class AClass (when not empty) to AParent.
  pugi::xml_node AddGroup(pugi::xml_node AParent, const std::string& AClass) const;
  // Appends a <path> with data AData and class AClass; nothing for empty data.
  pugi::xml_node AddPath(pugi::xml_node AParent, const std::string& AData, const std::string& AClass) const;
  // Appends upright text whose base line starts at AAt (document coordinates)
  // and turns by ARotation radians counter-clockwise; AHeight is the font size.
  pugi::xml_node AddText(pugi::xml_node AParent, const host::TPoint2D& AAt, double AHeight, double ARotation,
                         const std::string& AText, const std::string& AClass) const;
  // Appends rules to the drawing's style sheet.
  void AddStyle(const std::string& ACss);

  std::string ToString() const;

 private:
  pugi::xml_document FDoc;
  pugi::xml_node FStyle;
  pugi::xml_node FContent;
  double FLineWidth = 1.0;
};

}  // namespace app::drawing