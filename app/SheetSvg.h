#pragma once
// Drawings of sheet layouts (nest results): the plate and its margin, every
// placed part in the colour of its origin part, mirrored parts marked, the
// shared edges of groups, remnants and cut-up lines, and the utilisation.

#include <string>
#include <unordered_map>
#include <vector>

#include "host/Document.h"
#include "host/NestedPart.h"

namespace app {

// The parts placed on AResult: those placed alone (in its shape list), then
// the members of its groups, group by group.
std::vector<const host::TGksNestedPart*> PlacedParts(const host::TGksNestResult& AResult);

// The stretches of edge that the pairs of placed parts recorded on AResult
// share, found on the parts' placed outlines, one per stretch.
std::vector<host::TEdge2D> SharedEdges(const host::TGksNestResult& AResult);

// The parts of a document's part table by their origin part, for the many
// look-ups of a document's placed parts. The table must not change while
// the index is used.
class TOriginParts {
 public:
  explicit TOriginParts(const host::TCADNestDocument& ADocument);
  // The index in the table of the origin part APlaced is an instance of (the
  // part a mirror part was made from, for a mirrored one; the first entry
  // when the table holds it twice), or -1 when it is of no part of the table.
  int IndexOf(const host::TGksNestedPart& APlaced) const;

 private:
  std::unordered_map<const host::TGksNestPart*, int> FIndex;
};

// Enclosed areas of shape lists, each worked out once: every placement of a
// part shares its block's shapes. The shapes must not change while the cache
// is used.
class TAreaCache {
 public:
  double EnclosedArea(const host::TGksShapes& AShapes);

 private:
  std::unordered_map<const host::TGksShapes*, double> FAreas;
};

// How much of one sheet the placed parts use.
struct TSheetUsage {
  int PartCount = 0;
  double PartArea = 0.0;   // enclosed area of every placed part (holes taken away)
  double PlateArea = 0.0;  // the plate's enclosed area, else the area of the layout's extents
  // PartArea over PlateArea, 0 without a plate area.
  double Utilisation() const { return PlateArea > 0.0 ? PartArea / PlateArea : 0.0; }
};
TSheetUsage SheetUsage(const host::TGksNestResult& AResult, TAreaCache& AAreas);
TSheetUsage SheetUsage(const host::TGksNestResult& AResult);

// What the drawings and figures of one document's sheets share: the part
// index and the areas worked out so far. The document must not change while
// it is used.
struct TSheetFigures {
  explicit TSheetFigures(const host::TCADNestDocument& ADocument) : Origins(ADocument) {}
  TOriginParts Origins;
  TAreaCache Areas;
};

// The drawing of AResult, entry AIndex of ADocument's result table; AFigures
// are ADocument's when given, made for this drawing alone when not.
std::string SheetSvg(const host::TCADNestDocument& ADocument, const host::TGksNestResult& AResult, int AIndex,
                     TSheetFigures& AFigures);
std::string SheetSvg(const host::TCADNestDocument& ADocument, const host::TGksNestResult& AResult, int AIndex);

}  // namespace app
