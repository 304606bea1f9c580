#include "host/jobs/DxfTemplate.h"

#include <charconv>
#include <cmath>
#include <exception>
#include <fstream>
#include <iterator>
#include <map>

#include "host/core/App.h"
#include "host/core/Exceptions.h"
#include "host/jobs/ContourJoin.h"
#include "host/jobs/DxfReader.h"
#include "host/jobs/DxfShapes.h"
#include "host/shapes/ShapeTypes.h"

namespace host::inline jobs {

namespace {

std::string ReadCapped(const std::filesystem::path& AFile) {
  std::ifstream in(AFile, std::ios::binary);
  if (!in) throw EReadError("the file cannot be opened");
  std::string text;
  char buffer[65536];
  while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
    text.append(buffer, static_cast<std::size_t>(in.gcount()));
    if (text.size() > MaxDxfBytes)
      throw EReadError("the file is larger than " + std::to_string(MaxDxfBytes >> 20) + " MiB");
  }
  return text;
}

// AValue to a tenth of a micrometre, in its shortest form.
std::string Millimetres(double AValue) {
  char text[32];
  const auto end = std::to_chars(text, text + sizeof text, std::round(AValue * 1e4) / 1e4).ptr;
  return std::string(text, end);
}

bool Inside(const TRect2D& AInner, const TRect2D& AOuter) {
  const double t = DxfHealTolerance;
  return AInner.Min.X >= AOuter.Min.X - t && AInner.Min.Y >= AOuter.Min.Y - t && AInner.Max.X <= AOuter.Max.X + t &&
         AInner.Max.Y <= AOuter.Max.Y + t;
}

std::string Tolerances() {
  return "ends join within " + Millimetres(DxfJoinTolerance) + " mm, gaps up to " + Millimetres(DxfHealTolerance) +
         " mm are healed";
}

// An outline drawn with a gap wider than the healing tolerance gives a part
// without its area: with nothing closed, a part nothing can nest; with holes
// closed, a part made of its holes. Either is said.
void WarnOpenOutline(const std::string& AName, const TGksShapes& AShapes) {
  const TGksShape* largest = nullptr;
  for (const auto& s : AShapes)
    if (s->IsActive() && s->IsClosed() && (!largest || std::fabs(s->Area()) > std::fabs(largest->Area())))
      largest = s.get();
  const int drawn = AShapes.GetCountActive();
  if (drawn == 0) return;
  if (!largest) {
    const double gap = LargestEndGap(AShapes);
    if (gap < 0.0)
      return AppSys().ShowMsg("Job template \"" + AName + "\": no closed outline among its " + std::to_string(drawn) +
                                  (drawn == 1 ? " shape" : " shapes"),
                              TMsgKind::Warning);
    return AppSys().ShowMsg("Job template \"" + AName + "\": no closed outline; the largest gap between unjoined ends is " +
                                Millimetres(gap) + " mm (ends join within " + Millimetres(DxfJoinTolerance) + " mm)",
                            TMsgKind::Warning);
  }
  // an outline left open: a ring of open pieces (ends joined to their
  // partners) that comes near closing for its size, as wide as the largest
  // closed contour and not held by it (a mark beside a part is smaller)
  const TRect2D holds = largest->GetBounds();
  const double closedSize = std::max(holds.Width(), holds.Height());
  std::map<std::string, double> open;  // layer -> the gap of its widest such ring
  std::map<std::string, double> widest;
  for (const TOpenLoop& loop : OpenLoops(AShapes)) {
    const double size = std::max(loop.Bounds.Width(), loop.Bounds.Height());
    if (loop.Gap > size / 10.0 || Inside(loop.Bounds, holds) || size < closedSize - DxfHealTolerance) continue;
    if (size > widest[loop.Layer]) {
      widest[loop.Layer] = size;
      open[loop.Layer] = loop.Gap;
    }
  }
  for (const auto& [layer, gap] : open)
    AppSys().ShowMsg("Job template \"" + AName + "\": an outline on layer \"" + layer +
                         "\" does not close; the largest gap between unjoined ends is " + Millimetres(gap) + " mm (" +
                         Tolerances() + ")",
                     TMsgKind::Warning);
}

}  // namespace

void LoadDxfTemplate(const std::filesystem::path& AFile, const std::string& AName, TGksShapes& AShapes) {
  TGksShapes drawn;
  TDxfShapesResult made;
  try {
    const TDxfFile file = ReadDxf(ReadCapped(AFile));
    made = DxfShapes(file, drawn);
  } catch (const std::exception& e) {
    throw EZrApp("Job template \"" + AName + "\" cannot be read: " + e.what());
  }
  TGksShapes joined;
  const TJoinResult join = JoinOpenContours(drawn, DxfJoinTolerance, joined, DxfHealTolerance);
  joined.CopyShapesAndNodesTo(AShapes, false);
  const std::vector<std::string>& problems = made.Problems;
  for (std::size_t i = 0; i < problems.size() && i < MaxDxfWarnings; ++i)
    AppSys().ShowMsg("Job template \"" + AName + "\": DXF " + problems[i], TMsgKind::Warning);
  if (problems.size() > MaxDxfWarnings)
    AppSys().ShowMsg("Job template \"" + AName + "\": " + std::to_string(problems.size() - MaxDxfWarnings) +
                         " more DXF entities left out",
                     TMsgKind::Warning);
  for (const THealedContour& h : join.Healed)
    AppSys().ShowMsg("Job template \"" + AName + "\": a contour on layer \"" + h.Layer + "\" was closed across a gap of " +
                         Millimetres(h.Gap) + " mm (" + Tolerances() + ")",
                     TMsgKind::Warning);
  WarnOpenOutline(AName, joined);
}

}  // namespace host::jobs
