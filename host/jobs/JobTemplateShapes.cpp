#include "host/jobs/JobTemplateShapes.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>

#include "host/shapes/ShapeTypes.h"

namespace host::inline jobs {

namespace {

// Sizes beyond this (document units) are taken for typing errors.
constexpr double MaxSize = 1.0e6;
// The most bolt holes a flange may ask for.
constexpr int MaxHoles = 360;
// The bulge of a quarter-circle arc, tan(90° / 4).
const double QuarterBulge = std::tan(std::atan(1.0) / 2.0);

bool ValidSize(double AValue) { return std::isfinite(AValue) && AValue > 0.0 && AValue <= MaxSize; }

std::unique_ptr<TGksPolyline> ClosedPath(std::vector<TBulgeVertex> AVertices) {
  auto poly = std::make_unique<TGksPolyline>();
  poly->Closed = true;
  poly->Vertices = std::move(AVertices);
  return poly;
}

void AddCircle(TGksShapes& AShapes, const TPoint2D& ACenter, double ADiameter) {
  AShapes.Add(std::make_unique<TGksCircle>(ACenter, ADiameter / 2.0));
}

// "Width" by "Height", corners rounded by "Radius" (0 or missing: sharp).
bool Rect(const ISuperObject& AEntry, TGksShapes& AShapes) {
  const double w = AEntry.D("Width"), h = AEntry.D("Height"), r = AEntry.D("Radius");
  if (!ValidSize(w) || !ValidSize(h) || r < 0.0 || 2.0 * r > std::min(w, h)) return false;
  if (r == 0.0) {
    AShapes.Add(ClosedPath({{{0, 0}, 0}, {{w, 0}, 0}, {{w, h}, 0}, {{0, h}, 0}}));
    return true;
  }
  const double b = QuarterBulge;
  AShapes.Add(ClosedPath({{{r, 0}, 0}, {{w - r, 0}, b}, {{w, r}, 0}, {{w, h - r}, b},
                          {{w - r, h}, 0}, {{r, h}, b}, {{0, h - r}, 0}, {{0, r}, b}}));
  return true;
}

// A disc of "Diameter".
bool Circle(const ISuperObject& AEntry, TGksShapes& AShapes) {
  const double d = AEntry.D("Diameter");
  if (!ValidSize(d)) return false;
  AddCircle(AShapes, {d / 2, d / 2}, d);
  return true;
}

// A washer: "Diameter" with a centred hole of "InnerDiameter".
bool Ring(const ISuperObject& AEntry, TGksShapes& AShapes) {
  const double d = AEntry.D("Diameter"), inner = AEntry.D("InnerDiameter");
  if (!ValidSize(d) || !ValidSize(inner) || inner >= d) return false;
  AddCircle(AShapes, {d / 2, d / 2}, d);
  AddCircle(AShapes, {d / 2, d / 2}, inner);
  return true;
}

// An oblong hole's shape: "Length" overall, "Width" across, round ends.
bool Slot(const ISuperObject& AEntry, TGksShapes& AShapes) {
  const double l = AEntry.D("Length"), w = AEntry.D("Width");
  if (!ValidSize(l) || !ValidSize(w) || w >= l) return false;
  const double r = w / 2;
  AShapes.Add(ClosedPath({{{r, 0}, 0}, {{l - r, 0}, 1}, {{l - r, w}, 0}, {{r, w}, 1}}));
  return true;
}

// A round flange: "Diameter", an optional centre hole "InnerDiameter", and
// "HoleCount" bolt holes of "HoleDiameter" on a circle of "PitchDiameter".
bool Flange(const ISuperObject& AEntry, TGksShapes& AShapes) {
  const double d = AEntry.D("Diameter"), inner = AEntry.D("InnerDiameter");
  const double hole = AEntry.D("HoleDiameter"), pitch = AEntry.D("PitchDiameter");
  const int count = AEntry.I("HoleCount");
  if (!ValidSize(d) || inner < 0.0 || count < 0 || count > MaxHoles) return false;
  if (count > 0 && (!ValidSize(hole) || !ValidSize(pitch) || pitch + hole >= d || pitch - hole <= inner))
    return false;
  if (inner >= d) return false;
  const TPoint2D c{d / 2, d / 2};
  AddCircle(AShapes, c, d);
  if (inner > 0.0) AddCircle(AShapes, c, inner);
  const double step = 2.0 * std::acos(-1.0) / std::max(count, 1);
  for (int i = 0; i < count; ++i)
    AddCircle(AShapes, {c.X + pitch / 2 * std::cos(step * i), c.Y + pitch / 2 * std::sin(step * i)}, hole);
  return true;
}

// An angle bracket: "Width" along the bottom, "Height" up the left side,
// both legs "Leg" wide.
bool LBracket(const ISuperObject& AEntry, TGksShapes& AShapes) {
  const double w = AEntry.D("Width"), h = AEntry.D("Height"), leg = AEntry.D("Leg");
  if (!ValidSize(w) || !ValidSize(h) || !ValidSize(leg) || leg >= std::min(w, h)) return false;
  AShapes.Add(ClosedPath({{{0, 0}, 0}, {{w, 0}, 0}, {{w, leg}, 0}, {{leg, leg}, 0}, {{leg, h}, 0}, {{0, h}, 0}}));
  return true;
}

struct TParametric {
  std::string Name;
  std::function<bool(const ISuperObject&, TGksShapes&)> Make;
};

const std::vector<TParametric>& Templates() {
  static const std::vector<TParametric> templates = {
      {"Rect", Rect}, {"Circle", Circle}, {"Ring", Ring}, {"Slot", Slot}, {"Flange", Flange}, {"LBracket", LBracket}};
  return templates;
}

bool SameNameIgnoringCase(const std::string& A, const std::string& B) {
  return std::equal(A.begin(), A.end(), B.begin(), B.end(), [](char a, char b) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    return lower(a) == lower(b);
  });
}

}  // namespace

const std::vector<std::string>& ParametricTemplateNames() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> n;
    for (const TParametric& t : Templates()) n.push_back(t.Name);
    return n;
  }();
  return names;
}

bool MakeParametricTemplate(const std::string& AName, const ISuperObject& AEntry, TGksShapes& AShapes) {
  for (const TParametric& t : Templates()) {
    if (!SameNameIgnoringCase(AName, t.Name)) continue;
    TGksShapes made;
    if (t.Make(AEntry, made)) made.CopyShapesAndNodesTo(AShapes, false);
    return true;
  }
  return false;
}

}  // namespace host::jobs