#include "host/jobs/DxfTemplate.h"

#include <charconv>
#include <cmath>
#include <exception>
#include <fstream>
#include <iterator>

#include "host/core/App.h"
#include "host/core/Exceptions.h"
#include "host/jobs/ContourJoin.h"
#include "host/jobs/DxfReader.h"
#include "host/jobs/DxfShapes.h"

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

// Shapes drawn that close nowhere (an outline with a gap wider than the
// join tolerance) give a part without an area, which nothing can nest.
void WarnWithoutOutline(const std::string& AName, const TGksShapes& AShapes) {
  for (const auto& s : AShapes)
    if (s->IsActive() && s->IsClosed()) return;
  const int drawn = AShapes.GetCountActive();
  if (drawn == 0) return;
  const double gap = LargestEndGap(AShapes);
  if (gap < 0.0)
    return AppSys().ShowMsg("Job template \"" + AName + "\": no closed outline among its " + std::to_string(drawn) +
                                (drawn == 1 ? " shape" : " shapes"),
                            TMsgKind::Warning);
  AppSys().ShowMsg("Job template \"" + AName + "\": no closed outline; the largest gap between unjoined ends is " +
                       Millimetres(gap) + " mm (ends join within " + Millimetres(DxfJoinTolerance) + " mm)",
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
  JoinOpenContours(drawn, DxfJoinTolerance, joined);
  joined.CopyShapesAndNodesTo(AShapes, false);
  const std::vector<std::string>& problems = made.Problems;
  for (std::size_t i = 0; i < problems.size() && i < MaxDxfWarnings; ++i)
    AppSys().ShowMsg("Job template \"" + AName + "\": DXF " + problems[i], TMsgKind::Warning);
  if (problems.size() > MaxDxfWarnings)
    AppSys().ShowMsg("Job template \"" + AName + "\": " + std::to_string(problems.size() - MaxDxfWarnings) +
                         " more DXF entities left out",
                     TMsgKind::Warning);
  WarnWithoutOutline(AName, joined);
}

}  // namespace host::jobs
