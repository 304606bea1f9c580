#include "app/drawing/LabelSpot.h"

#include <algorithm>
#include <cmath>
#include <tuple>
#include <utility>
#include <vector>

#include "host/shapes/Shape.h"
#include "host/shapes/ShapeCircle.h"
#include "host/shapes/ShapePolyline.h"

namespace app::inline drawing {

namespace {

// Candidates: a Grid x Grid lattice of cell centres over the bounds (its
// middle one the bounds' centre); each is sized by halving Steps times.
constexpr int Grid = 7;
constexpr int Steps = 6;
// A label box counts as on the material when these points of it are: a
// lattice along and across it, its corners and edges included.
constexpr int SamplesAlong = 7;
constexpr int SamplesAcross = 5;

// The part's closed contours in its own coordinates, and the way back to them.
class TMaterial {
 public:
  explicit TMaterial(const TPlacedShapes& APlaced) {
    if (!APlaced.Shapes) return;
    const host::TMatrix2D& m = APlaced.Matrix;
    const double det = m.Determinant();
    if (!(std::fabs(det) > 0.0) || !std::isfinite(det)) return;
    // the inverse of x' = A x + C y + E, y' = B x + D y + F
    FInverse.A = m.D / det;
    FInverse.B = -m.B / det;
    FInverse.C = -m.C / det;
    FInverse.D = m.A / det;
    FInverse.E = (m.C * m.F - m.D * m.E) / det;
    FInverse.F = (m.B * m.E - m.A * m.F) / det;
    for (const auto& s : *APlaced.Shapes) {
      if (!s->IsActive() || !s->IsClosed()) continue;
      if (const auto* circle = dynamic_cast<const host::TGksCircle*>(s.get()))
        FCircles.push_back({circle->Center, circle->Radius * circle->Radius});
      else if (const auto* polyline = dynamic_cast<const host::TGksPolyline*>(s.get()))
        FPolylines.push_back(polyline);
    }
  }

  bool Known() const { return !FCircles.empty() || !FPolylines.empty(); }

  // APoint (in sheet coordinates) lies inside an odd number of contours.
  bool Holds(const host::TPoint2D& APoint) const {
    const host::TPoint2D p = FInverse.Apply(APoint);
    bool inside = false;
    for (const auto& [centre, squared] : FCircles) {
      const host::TPoint2D d = p - centre;
      if (d.X * d.X + d.Y * d.Y < squared) inside = !inside;
    }
    for (const host::TGksPolyline* c : FPolylines)
      if (c->Contains(p)) inside = !inside;
    return inside;
  }

  // The whole box of ASize about ACentre, as far as its sample points tell.
  bool HoldsBox(const host::TPoint2D& ACentre, const host::TPoint2D& ASize) const {
    for (int i = 0; i < SamplesAlong; ++i)
      for (int j = 0; j < SamplesAcross; ++j) {
        const double u = static_cast<double>(i) / (SamplesAlong - 1) - 0.5;
        const double v = static_cast<double>(j) / (SamplesAcross - 1) - 0.5;
        const host::TPoint2D at = ASize.X >= ASize.Y ? host::TPoint2D{ACentre.X + u * ASize.X, ACentre.Y + v * ASize.Y}
                                                     : host::TPoint2D{ACentre.X + v * ASize.X, ACentre.Y + u * ASize.Y};
        if (!Holds(at)) return false;
      }
    return true;
  }

 private:
  host::TMatrix2D FInverse;
  std::vector<std::pair<host::TPoint2D, double>> FCircles;  // centre and squared radius
  std::vector<const host::TGksPolyline*> FPolylines;
};

}  // namespace

TLabelSpot LabelSpot(const TPlacedShapes& APlaced, const host::TRect2D& ABounds, std::size_t AGlyphs, double AMin,
                     double AMax) {
  const TTextFit whole = FitText(ABounds, AGlyphs, AMax);
  const TLabelSpot centred{(ABounds.Min + ABounds.Max) * 0.5, whole};
  if (!(whole.Size >= AMin) || whole.Size <= 0.0) return centred;
  const TMaterial material(APlaced);
  if (!material.Known() || material.HoldsBox(centred.Centre, TextBoxSize(AGlyphs, whole))) return centred;

  // the candidates nearest the centre first, so that of equal spots the most
  // central wins; a spot that carries the label at its full size ends the search
  static const std::vector<std::pair<int, int>> order = [] {
    std::vector<std::pair<int, int>> cells;
    for (int i = 0; i < Grid; ++i)
      for (int j = 0; j < Grid; ++j) cells.emplace_back(i, j);
    const auto off = [](const std::pair<int, int>& ACell) {
      const int di = 2 * ACell.first - (Grid - 1), dj = 2 * ACell.second - (Grid - 1);
      return di * di + dj * dj;
    };
    std::stable_sort(cells.begin(), cells.end(), [&](const auto& P, const auto& Q) { return off(P) < off(Q); });
    return cells;
  }();

  TLabelSpot best{centred.Centre, {0.0, whole.Turned}};
  for (const auto& [i, j] : order) {
    const host::TPoint2D at{ABounds.Min.X + (i + 0.5) / Grid * ABounds.Width(),
                            ABounds.Min.Y + (j + 0.5) / Grid * ABounds.Height()};
    const auto fits = [&](double ASize) { return material.HoldsBox(at, TextBoxSize(AGlyphs, {ASize, whole.Turned})); };
    // only a spot that beats the best so far at the least size is sized
    const double floor = std::max(AMin, best.Fit.Size);
    if (!material.Holds(at) || !fits(floor)) continue;
    if (fits(whole.Size)) return {at, whole};
    double low = floor, high = whole.Size;
    for (int step = 0; step < Steps && high - low > 1e-9; ++step) {
      const double mid = 0.5 * (low + high);
      (fits(mid) ? low : high) = mid;
    }
    if (low > best.Fit.Size) best = {at, {low, whole.Turned}};
  }
  return best.Fit.Size >= AMin ? best : centred;
}

bool TLabelSpots::TKey::operator<(const TKey& AOther) const {
  return std::tie(Shapes, A, B, C, D, Glyphs, Min, Max) <
         std::tie(AOther.Shapes, AOther.A, AOther.B, AOther.C, AOther.D, AOther.Glyphs, AOther.Min, AOther.Max);
}

TLabelSpot TLabelSpots::Find(const TPlacedShapes& APlaced, const host::TRect2D& ABounds, std::size_t AGlyphs,
                             double AMin, double AMax) {
  const host::TMatrix2D& m = APlaced.Matrix;
  const TKey key{APlaced.Shapes, m.A, m.B, m.C, m.D, AGlyphs, AMin, AMax};
  const host::TPoint2D middle = (ABounds.Min + ABounds.Max) * 0.5;
  auto at = FFound.find(key);
  if (at == FFound.end()) {
    TLabelSpot spot = LabelSpot(APlaced, ABounds, AGlyphs, AMin, AMax);
    spot.Centre = spot.Centre - middle;
    at = FFound.emplace(key, spot).first;
  }
  return {middle + at->second.Centre, at->second.Fit};
}

}  // namespace app::drawing
