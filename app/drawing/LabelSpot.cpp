#include "app/drawing/LabelSpot.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "host/shapes/Shape.h"
#include "host/shapes/ShapeCircle.h"
#include "host/shapes/ShapePolyline.h"

namespace app::inline drawing {

namespace {

// Candidates: a Grid x Grid lattice of cell centres over the bounds (its
// middle one the bounds' centre); each is sized by halving Steps times.
constexpr int Grid = 7;
constexpr int Steps = 7;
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
    for (const auto& s : *APlaced.Shapes)
      if (s->IsActive() && s->IsClosed() &&
          (dynamic_cast<const host::TGksPolyline*>(s.get()) || dynamic_cast<const host::TGksCircle*>(s.get())))
        FContours.push_back(s.get());
  }

  bool Known() const { return !FContours.empty(); }

  // APoint (in sheet coordinates) lies inside an odd number of contours.
  bool Holds(const host::TPoint2D& APoint) const {
    const host::TPoint2D p = FInverse.Apply(APoint);
    bool inside = false;
    for (const host::TGksShape* c : FContours)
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
  std::vector<const host::TGksShape*> FContours;
};

}  // namespace

TLabelSpot LabelSpot(const TPlacedShapes& APlaced, const host::TRect2D& ABounds, std::size_t AGlyphs, double AMin,
                     double AMax) {
  const TTextFit whole = FitText(ABounds, AGlyphs, AMax);
  const TLabelSpot centred{(ABounds.Min + ABounds.Max) * 0.5, whole};
  if (!(whole.Size >= AMin) || whole.Size <= 0.0) return centred;
  const TMaterial material(APlaced);
  if (!material.Known() || material.HoldsBox(centred.Centre, TextBoxSize(AGlyphs, whole))) return centred;

  // the candidates nearest the centre first, so that of equal spots the most central wins
  std::vector<host::TPoint2D> candidates;
  for (int i = 0; i < Grid; ++i)
    for (int j = 0; j < Grid; ++j)
      candidates.push_back({ABounds.Min.X + (i + 0.5) / Grid * ABounds.Width(),
                            ABounds.Min.Y + (j + 0.5) / Grid * ABounds.Height()});
  std::stable_sort(candidates.begin(), candidates.end(), [&](const host::TPoint2D& P, const host::TPoint2D& Q) {
    return host::Distance(P, centred.Centre) < host::Distance(Q, centred.Centre);
  });

  TLabelSpot best{centred.Centre, {0.0, whole.Turned}};
  for (const host::TPoint2D& at : candidates) {
      const auto fits = [&](double ASize) {
        return material.HoldsBox(at, TextBoxSize(AGlyphs, {ASize, whole.Turned}));
      };
      // only a spot that beats the best so far at the least size is sized
      const double floor = std::max(AMin, best.Fit.Size);
      if (!material.Holds(at) || !fits(floor)) continue;
      double low = floor, high = whole.Size;
      if (fits(high)) low = high;
      for (int step = 0; step < Steps && high - low > 1e-9; ++step) {
        const double mid = 0.5 * (low + high);
        (fits(mid) ? low : high) = mid;
      }
      if (low > best.Fit.Size) best = {at, {low, whole.Turned}};
  }
  return best.Fit.Size >= AMin ? best : centred;
}

}  // namespace app::drawing
