#include "tools/gen-job/JobGenerator.h"

#include <algorithm>
#include <cmath>
#include <random>
#include <string>

#include "host/shapes/ShapeTypes.h"

namespace tools {

namespace {

using host::TPoint2D;

// A rectangle, its corners rounded by R (0: sharp).
void Rectangle(host::TGksShapes& AShapes, double W, double H, double R) {
  if (R <= 0.0) {
    AShapes.Add(ClosedPolyline({{{0, 0}, 0}, {{W, 0}, 0}, {{W, H}, 0}, {{0, H}, 0}}));
    return;
  }
  const double b = std::tan(host::Pi / 8.0);  // a quarter turn
  AShapes.Add(ClosedPolyline({{{R, 0}, 0}, {{W - R, 0}, b}, {{W, R}, 0}, {{W, H - R}, b}, {{W - R, H}, 0}, {{R, H}, b},
                      {{0, H - R}, 0}, {{0, R}, b}}));
}

// A disc of diameter D with a centre hole and, when large enough, bolt holes.
void Disc(host::TGksShapes& AShapes, double D, double AHole, int ABolts) {
  const TPoint2D c{D / 2, D / 2};
  AShapes.Add(std::make_unique<host::TGksCircle>(c, D / 2));
  if (AHole > 0.0) AShapes.Add(std::make_unique<host::TGksCircle>(c, AHole / 2));
  const double pitch = (D / 2 + AHole / 2) / 2;
  for (int i = 0; i < ABolts; ++i) {
    const double a = host::TwoPi * i / ABolts;
    AShapes.Add(std::make_unique<host::TGksCircle>(TPoint2D{c.X + pitch * std::cos(a), c.Y + pitch * std::sin(a)},
                                                   D / 30));
  }
}

// An L: W wide, H high, legs T thick, with one mounting hole.
void LShape(host::TGksShapes& AShapes, double W, double H, double T) {
  AShapes.Add(ClosedPolyline({{{0, 0}, 0}, {{W, 0}, 0}, {{W, T}, 0}, {{T, T}, 0}, {{T, H}, 0}, {{0, H}, 0}}));
  AShapes.Add(std::make_unique<host::TGksCircle>(TPoint2D{T / 2, H - T}, T / 4));
}

// A star-shaped irregular plate: N corners at random radii about a centre.
void Irregular(host::TGksShapes& AShapes, double ASize, int N, std::mt19937& ARandom) {
  std::uniform_real_distribution<double> radius(0.55, 1.0), jitter(-0.3, 0.3);
  std::vector<host::TBulgeVertex> v;
  for (int i = 0; i < N; ++i) {
    const double a = host::TwoPi * (i + 0.5 + jitter(ARandom)) / N;
    const double r = ASize / 2 * radius(ARandom);
    v.push_back({{ASize / 2 + r * std::cos(a), ASize / 2 + r * std::sin(a)}, 0});
  }
  AShapes.Add(ClosedPolyline(std::move(v)));
}

}  // namespace

std::unique_ptr<host::TGksPolyline> ClosedPolyline(std::vector<host::TBulgeVertex> AVertices) {
  auto p = std::make_unique<host::TGksPolyline>();
  p->Closed = true;
  p->Vertices = std::move(AVertices);
  return p;
}

std::unique_ptr<host::TCADNestDocument> GenerateJob(const TJobSpec& ASpec) {
  auto doc = std::make_unique<host::TCADNestDocument>();
  AddGeneratedJob(*doc, ASpec);
  return doc;
}

void AddGeneratedJob(host::TCADNestDocument& ADocument, const TJobSpec& ASpec) {
  host::TCADNestDocument* doc = &ADocument;
  std::mt19937 random(ASpec.Seed);
  const int kinds = ASpec.Kinds > 0 ? ASpec.Kinds : std::max(1, ASpec.Parts / 5);
  std::uniform_real_distribution<double> size(40.0, 400.0), share(0.3, 1.0), round(0.0, 1.0);
  // quantities: every kind at least one, the rest spread at random
  std::vector<int> amounts(static_cast<std::size_t>(kinds), 1);
  std::uniform_int_distribution<int> pick(0, kinds - 1);
  for (int i = kinds; i < ASpec.Parts; ++i) ++amounts[static_cast<std::size_t>(pick(random))];
  const double s = ASpec.Scale;
  for (int k = 0; k < kinds; ++k) {
    auto part = std::make_unique<host::TGksNestOriginPart>();
    host::TGksShapes& shapes = part->GetShapes();
    const double a = size(random) * s, b = std::max(30.0 * s, a * share(random));
    switch (k % 4) {
      case 0:
        part->SetName("Rect-" + std::to_string(k));
        Rectangle(shapes, a, b, round(random) < 0.5 ? 0.0 : std::min(a, b) / 8);
        break;
      case 1:
        part->SetName("Disc-" + std::to_string(k));
        Disc(shapes, a * 0.7, a * 0.7 * 0.35, a > 150 * s ? 6 : 0);
        break;
      case 2:
        part->SetName("L-" + std::to_string(k));
        LShape(shapes, a, b, std::max(12.0 * s, std::min(a, b) / 4));
        break;
      default:
        part->SetName("Irregular-" + std::to_string(k));
        Irregular(shapes, a * 0.8, 5 + k % 5, random);
        break;
    }
    part->SetAmount(amounts[static_cast<std::size_t>(k)]);
    doc->NestParts().Add(std::move(part));
  }
  host::TGksNestPlate* plate =
      doc->NestPlates().AddRect(ASpec.PlateWidth, ASpec.PlateHeight, ASpec.PlateAmount, "Sheet", ASpec.PlateMargin);
  plate->SetGapDist(ASpec.PlateGap);
}

}  // namespace tools
