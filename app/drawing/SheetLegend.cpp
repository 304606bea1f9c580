#include "app/drawing/SheetLegend.h"

#include <algorithm>
#include <cmath>

#include <vector>

#include <fmt/core.h>

namespace app::inline drawing {

namespace {

// Line heights of the band's rows, in normal text sizes.
constexpr double CaptionRow = 1.9;
constexpr double ScaleRow = 2.0;
constexpr double LegendRow = 1.5;
constexpr double LegendText = 0.8;  // legend text, in normal sizes

// The part's number, name and count; on a layout cut on several plates the
// count is that of one plate, and says so.
std::string Entry(const host::TPlacedCount& APart, int APlates) {
  const std::string number = APart.PartIndex >= 0 ? std::to_string(APart.PartIndex + 1) : std::string("?");
  return fmt::format("{}  {}  \u00d7 {}{}", number, APart.Name, APart.PerPlate, APlates > 1 ? " per plate" : "");
}

struct TLegendGrid {
  int Columns = 1;
  int Rows = 0;
  double ColumnWidth = 0.0;
};

TLegendGrid LegendGrid(const host::TSheetFigures& ASheet, const TTextSizes& ASizes, double AWidth) {
  TLegendGrid g;
  std::size_t longest = 0;
  for (const host::TPlacedCount& p : ASheet.Parts) longest = std::max(longest, Utf8Length(Entry(p, ASheet.Plates)));
  const double t = ASizes.Normal;
  g.ColumnWidth = 2.0 * t + 0.6 * LegendText * t * static_cast<double>(longest) + 1.5 * t;
  g.Columns = std::max(1, static_cast<int>(AWidth / g.ColumnWidth));
  const int n = static_cast<int>(ASheet.Parts.size());
  g.Columns = std::min(g.Columns, std::max(n, 1));
  g.Rows = (n + g.Columns - 1) / g.Columns;
  return g;
}

// The line-style samples a sheet shows: the class of the sample's line and
// what it means.
struct TLineSample {
  const char* Line;
  const char* Text;
};

std::vector<TLineSample> LineSamples(const TLineStyles& AStyles) {
  std::vector<TLineSample> out;
  if (AStyles.SharedEdges) out.push_back({"coedge-line", "shared edge, cut once"});
  if (AStyles.Remnants) out.push_back({"remnant-line", "remnant, kept for later jobs"});
  if (AStyles.CutUp) out.push_back({"cutup-line", "cut-up line"});
  if (AStyles.Mirrored) out.push_back({"mirrored-line", "mirrored part"});
  if (AStyles.Margin) out.push_back({"margin-line", "plate margin"});
  return out;
}

constexpr double SampleLength = 4.0;  // in normal text sizes

TLegendGrid SampleGrid(const TLineStyles& AStyles, const TTextSizes& ASizes, double AWidth) {
  TLegendGrid g;
  const std::vector<TLineSample> samples = LineSamples(AStyles);
  if (samples.empty()) return g;
  std::size_t longest = 0;
  for (const TLineSample& s : samples) longest = std::max(longest, Utf8Length(s.Text));
  const double t = ASizes.Normal;
  g.ColumnWidth = (SampleLength + 0.6) * t + 0.6 * LegendText * t * static_cast<double>(longest) + 1.5 * t;
  g.Columns = std::min(std::max(1, static_cast<int>(AWidth / g.ColumnWidth)), static_cast<int>(samples.size()));
  g.Rows = (static_cast<int>(samples.size()) + g.Columns - 1) / g.Columns;
  return g;
}

std::string Rect(double AX0, double AY0, double AX1, double AY1) {
  return fmt::format("M {0} {1} L {2} {1} L {2} {3} L {0} {3} Z", SvgNumber(AX0), SvgNumber(AY0), SvgNumber(AX1),
                     SvgNumber(AY1));
}

}  // namespace

double ScaleBarLength(double AWidth) {
  if (!(AWidth > 0.0)) return 1.0;
  const double target = AWidth / 5.0;
  const double power = std::pow(10.0, std::floor(std::log10(target)));
  for (const double step : {5.0, 2.0, 1.0})
    if (step * power <= target) return step * power;
  return power;
}

double SheetBandHeight(const host::TSheetFigures& ASheet, const TLineStyles& AStyles, const TTextSizes& ASizes,
                       double AWidth) {
  const int sampleRows = SampleGrid(AStyles, ASizes, AWidth).Rows;
  return ASizes.Normal * (CaptionRow + ScaleRow + LegendRow * LegendGrid(ASheet, ASizes, AWidth).Rows +
                          (sampleRows > 0 ? 0.5 + LegendRow * sampleRows : 0.0) + 0.5);
}

void DrawSheetBand(const TSvgDrawing& ASvg, const host::TSheetFigures& ASheet, const TLineStyles& AStyles,
                   const TTextSizes& ASizes, double ALeft, double ATop, double AWidth, const std::string& ACaption) {
  const double t = ASizes.Normal;
  double y = ATop - CaptionRow * t;
  // a long caption on a narrow sheet is written smaller, never past the drawing's edge
  const double captionSize = std::min(t, AWidth / (0.6 * static_cast<double>(std::max<std::size_t>(Utf8Length(ACaption), 1))));
  ASvg.AddText(ASvg.Content(), {ALeft, y + 0.4 * t}, captionSize, 0.0, ACaption, "caption");

  // a bar in four alternating quarters, its length written after it, then the plate's size
  pugi::xml_node scale = ASvg.AddGroup(ASvg.Content(), "scale");
  const double bar = ScaleBarLength(AWidth);
  y -= ScaleRow * t;
  const double y0 = y + 0.5 * t, y1 = y0 + 0.5 * t;
  for (int q = 0; q < 4; ++q)
    ASvg.AddPath(scale, Rect(ALeft + bar * q / 4, y0, ALeft + bar * (q + 1) / 4, y1), q % 2 == 0 ? "" : "blank");
  const std::string length = SvgNumber(bar) + " mm";
  ASvg.AddText(scale, {ALeft + bar + 0.6 * t, y0}, LegendText * t, 0.0, length, "scale-text");
  ASvg.AddText(scale, {ALeft + bar + (1.8 + 0.6 * LegendText * static_cast<double>(length.size())) * t, y0},
               LegendText * t, 0.0,
               fmt::format("plate {} \u00d7 {} mm", SvgNumber(ASheet.PlateWidth), SvgNumber(ASheet.PlateHeight)),
               "plate-size");

  pugi::xml_node legend = ASvg.AddGroup(ASvg.Content(), "legend");
  const TLegendGrid grid = LegendGrid(ASheet, ASizes, AWidth);
  for (std::size_t i = 0; i < ASheet.Parts.size(); ++i) {
    const host::TPlacedCount& p = ASheet.Parts[i];
    const int column = static_cast<int>(i) / std::max(grid.Rows, 1), row = static_cast<int>(i) % std::max(grid.Rows, 1);
    const double x = ALeft + column * grid.ColumnWidth, base = y - (row + 1) * LegendRow * t;
    pugi::xml_node entry = ASvg.AddGroup(legend, "entry");
    entry.append_attribute("data-part") = p.PartIndex;
    pugi::xml_node swatch = ASvg.AddPath(entry, Rect(x, base, x + t, base + t), "swatch");
    swatch.append_attribute("style") = ("fill:" + PaletteColour(std::max(p.PartIndex, 0))).c_str();
    ASvg.AddText(entry, {x + 1.5 * t, base + 0.15 * t}, LegendText * t, 0.0, Entry(p, ASheet.Plates), "legend-text")
        .append_attribute("xml:space") = "preserve";
  }

  // the line styles, below the parts
  const std::vector<TLineSample> samples = LineSamples(AStyles);
  if (samples.empty()) return;
  pugi::xml_node lines = ASvg.AddGroup(ASvg.Content(), "line-legend");
  const TLegendGrid sampleGrid = SampleGrid(AStyles, ASizes, AWidth);
  const double top = y - LegendRow * t * grid.Rows - 0.5 * t;
  for (std::size_t i = 0; i < samples.size(); ++i) {
    const int column = static_cast<int>(i) / sampleGrid.Rows, row = static_cast<int>(i) % sampleGrid.Rows;
    const double x = ALeft + column * sampleGrid.ColumnWidth, base = top - (row + 1) * LegendRow * t;
    pugi::xml_node entry = ASvg.AddGroup(lines, "entry");
    ASvg.AddPath(entry,
                 fmt::format("M {} {} L {} {}", SvgNumber(x), SvgNumber(base + 0.45 * t),
                             SvgNumber(x + SampleLength * t), SvgNumber(base + 0.45 * t)),
                 samples[i].Line);
    ASvg.AddText(entry, {x + (SampleLength + 0.6) * t, base + 0.15 * t}, LegendText * t, 0.0, samples[i].Text,
                 "legend-text");
  }
}

}  // namespace app::drawing