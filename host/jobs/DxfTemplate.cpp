#include "host/jobs/DxfTemplate.h"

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
  JoinOpenContours(drawn, DxfJoinTolerance, AShapes);
  const std::vector<std::string>& problems = made.Problems;
  for (std::size_t i = 0; i < problems.size() && i < MaxDxfWarnings; ++i)
    AppSys().ShowMsg("Job template \"" + AName + "\": DXF " + problems[i], MsgWarning);
  if (problems.size() > MaxDxfWarnings)
    AppSys().ShowMsg("Job template \"" + AName + "\": " + std::to_string(problems.size() - MaxDxfWarnings) +
                         " more DXF entities left out",
                     MsgWarning);
}

}  // namespace host::jobs
