#pragma once
// A small writer of ASCII DXF drawings for cutting software: release R2000
// (AC1015), millimetres, the entities a cutting program reads (LINE, ARC,
// CIRCLE, LWPOLYLINE with bulges, TEXT) on named layers, and the tables,
// blocks and objects a reader of that release expects. docs/dxf.md says what
// a file holds.

#include <cstdint>
#include <string>
#include <vector>

#include "host/geometry/Geometry.h"

namespace app::inline drawing {

// A layer of the drawing: its name (letters, digits, '_' and '-') and its
// colour as an AutoCAD colour index (1 red ... 7 white/black, 8 grey).
struct TDxfLayer {
  std::string Name;
  int Colour = 7;
};

class TDxfWriter {
 public:
  // A drawing with layer "0" and ALayers, in that order.
  explicit TDxfWriter(std::vector<TDxfLayer> ALayers);

  // Entities on layer ALayer (one of the drawing's). An entity with a number
  // that is not finite is left out and counted (Skipped).
  void Line(const std::string& ALayer, const host::TPoint2D& AStart, const host::TPoint2D& AEnd);
  // A counter-clockwise arc from AStartAngle to AEndAngle (radians).
  void Arc(const std::string& ALayer, const host::TPoint2D& ACenter, double ARadius, double AStartAngle,
           double AEndAngle);
  void Circle(const std::string& ALayer, const host::TPoint2D& ACenter, double ARadius);
  // A light-weight polyline; a vertex's bulge shapes the segment that starts
  // at it (the closing one for the last vertex of a closed polyline). It is
  // written without segments of no length (a vertex repeated in a row, a
  // closed polyline's first vertex repeated last), and not at all when that
  // leaves fewer than two vertices; a line of no length is not written either.
  void Polyline(const std::string& ALayer, const std::vector<host::TBulgeVertex>& APath, bool AClosed);
  // One line of text whose base line starts at AAt and turns by ARotation
  // radians; AText is UTF-8 (written as the release's \U+XXXX escapes, control
  // characters as blanks).
  void Text(const std::string& ALayer, const host::TPoint2D& AAt, double AHeight, double ARotation,
            const std::string& AText);

  // Entities written and entities left out.
  int Count() const { return FCount; }
  int Skipped() const { return FSkipped; }

  // The whole file: header (with the extents of what was written), tables,
  // blocks, entities and objects.
  std::string ToString() const;

 private:
  // Starts an entity of type AType and subclass ASubclass on ALayer.
  void Begin(const char* AType, const std::string& ALayer, const char* ASubclass);
  bool Finite(std::initializer_list<double> AValues);
  void Include(const host::TPoint2D& AP);

  std::vector<TDxfLayer> FLayers;
  std::string FEntities;
  std::uint32_t FNextHandle;
  host::TRect2D FExtents;
  int FCount = 0;
  int FSkipped = 0;
};

// AValue as DXF text: the shortest form that reads back to the same double,
// "0" for negative zero.
std::string DxfNumber(double AValue);

// AText as one DXF value of release R2000: ASCII as it is, other characters
// of the Basic Multilingual Plane as \U+XXXX, control characters as blanks,
// anything else (invalid UTF-8, characters beyond U+FFFF) as '?'.
std::string DxfText(const std::string& AText);

// Writes the drawing text ADxf to AFileName, replacing the file atomically.
void WriteDxfFile(const std::string& AFileName, const std::string& ADxf);

}  // namespace app::drawing
