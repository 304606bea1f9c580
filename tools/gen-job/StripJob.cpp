#include "tools/gen-job/StripJob.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

#include <fmt/core.h>

#include "tools/gen-job/JobGenerator.h"

namespace tools {

TStrip ReadStrip(const std::filesystem::path& AFile) {
  TStrip strip;
  strip.Name = AFile.stem().string();
  std::ifstream in(AFile);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::string key;
    if (!(words >> key) || key[0] == '#') continue;
    if (key == "strip") words >> strip.Height;
    if (key == "rotations") words >> strip.Rotations;
    if (key == "best") words >> strip.Best;
    if (key == "part") {
      int demand = 0;
      words >> demand;
      std::vector<host::TPoint2D> points;
      double x = 0, y = 0;
      while (words >> x >> y) points.push_back({x, y});
      strip.Parts.emplace_back(demand, std::move(points));
    }
  }
  return strip;
}

std::unique_ptr<host::TCADNestDocument> StripJob(const TStrip& AStrip, double AScale, double& APieceArea) {
  auto doc = std::make_unique<host::TCADNestDocument>();
  double length = 0.0;
  APieceArea = 0.0;
  int k = 0;
  for (const auto& [demand, points] : AStrip.Parts) {
    std::vector<host::TBulgeVertex> v;
    host::TRect2D b;
    for (const host::TPoint2D& p : points) {
      v.push_back({{p.X * AScale, p.Y * AScale}, 0.0});
      b.Include(v.back().P);
    }
    auto part = std::make_unique<host::TGksNestOriginPart>();
    part->SetName(fmt::format("{}-{}", AStrip.Name, k++));
    part->GetShapes().Add(tools::ClosedPolyline(std::move(v)));
    part->SetAmount(demand);
    host::TNestParam param = part->GetNestParam();
    param.Gap = 0.0;
    part->SetNestParam(param);
    APieceArea += demand * std::fabs(part->GetShapes().GetShape(0)->Area());
    length += demand * std::max(b.Width(), b.Height());
    doc->NestParts().Add(std::move(part));
  }
  doc->NestPlates().AddRect(length, AStrip.Height * AScale, 1, "Strip", 0.0)->SetGapDist(0.0);
  return doc;
}

}  // namespace tools
