#pragma once
// Published strip-packing instances (bench/data/strip/*.txt) as nest jobs,
// for the nesting benchmark and tests. A file holds "strip HEIGHT",
// "rotations N", "best DENSITY" (the best-known one, when known) and one
// "part DEMAND x y x y ..." line per kind of piece; "#" starts a comment.

#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "host/model/Document.h"

namespace tools {

struct TStrip {
  std::string Name;  // the file's stem
  double Height = 0.0;
  int Rotations = 1;
  double Best = 0.0;  // 0 when not known
  std::vector<std::pair<int, std::vector<host::TPoint2D>>> Parts;
};

TStrip ReadStrip(const std::filesystem::path& AFile);

// The strip as a nest job: one plate as high as the strip and as long as
// every piece side by side, no gap, no margin, coordinates times AScale.
// APieceArea is set to the area of every piece (scaled).
std::unique_ptr<host::TCADNestDocument> StripJob(const TStrip& AStrip, double AScale, double& APieceArea);

}  // namespace tools
