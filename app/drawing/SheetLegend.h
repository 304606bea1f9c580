#pragma once
// The band below a sheet drawing: the caption, the plate's size beside a
// scale bar, the legend of the origin parts the sheet holds, each with its
// colour, its number (the label a part too small for its name carries) and
// how many one plate holds, and the legend of the line styles it shows.

#include <string>

#include "app/drawing/PartDrawing.h"
#include "app/drawing/SvgDrawing.h"
#include "host/model/Figures.h"

namespace app::inline drawing {

// The line styles a sheet drawing uses beyond plain outlines, each of which
// the band explains with a sample (styled by the sheet's own rules) when the
// sheet shows it.
struct TLineStyles {
  bool SharedEdges = false;  // red: cut once for two parts
  bool Remnants = false;     // green dashes: kept for later jobs
  bool CutUp = false;        // orange dashes: the cut that parts the remnant off
  bool Mirrored = false;     // dash-dot outline: a mirrored part
  bool Margin = false;       // dashed: the plate's margin
};

// The height of the band under a sheet drawing of AWidth units across.
double SheetBandHeight(const host::TSheetFigures& ASheet, const TLineStyles& AStyles, const TTextSizes& ASizes,
                       double AWidth);

// Draws the band into ASvg's content, its top edge at ATop, from ALeft across AWidth units.
void DrawSheetBand(const TSvgDrawing& ASvg, const host::TSheetFigures& ASheet, const TLineStyles& AStyles,
                   const TTextSizes& ASizes, double ALeft, double ATop, double AWidth, const std::string& ACaption);

// The length of a scale bar for a drawing AWidth units across: a round
// number (1, 2 or 5 times a power of ten) near a fifth of it.
double ScaleBarLength(double AWidth);

}  // namespace app::drawing