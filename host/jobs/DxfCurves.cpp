#include "host/jobs/DxfCurves.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

namespace host::inline jobs {

namespace {

// The highest spline degree read (DXF writers use 1 to 5).
constexpr int MaxSplineDegree = 15;
// How often a parameter step may be halved while flattening.
constexpr int MaxSubdivision = 16;

// The points of groups ACode and ACode + 10 in file order.
std::vector<TPoint2D> Points(const TDxfEntity& AEntity, int ACode) {
  const std::vector<double> x = AEntity.Numbers(ACode), y = AEntity.Numbers(ACode + 10);
  std::vector<TPoint2D> out;
  for (std::size_t i = 0; i < x.size(); ++i) out.push_back({x[i], i < y.size() ? y[i] : 0.0});
  return out;
}

bool AllFinite(const std::vector<double>& AValues) {
  return std::all_of(AValues.begin(), AValues.end(), [](double v) { return std::isfinite(v); });
}

double DistanceToChord(const TPoint2D& AP, const TPoint2D& AA, const TPoint2D& AB) {
  const TPoint2D d = AB - AA;
  const double len = d.Length();
  return len > 0.0 ? std::fabs(Cross(d, AP - AA)) / len : Distance(AP, AA);
}

// A non-uniform rational B-spline.
struct TSpline {
  int Degree = 3;
  std::vector<double> Knots;
  std::vector<TPoint2D> Control;
  std::vector<double> Weights;  // one per control point

  // The point at parameter AU in [Knots[Degree], Knots[n]] (de Boor's
  // algorithm in homogeneous coordinates).
  TPoint2D At(double AU) const {
    const std::size_t p = static_cast<std::size_t>(Degree), n = Control.size();
    // the knot span that holds AU: Knots[k] <= AU < Knots[k + 1], k in [p, n - 1]
    const auto above = std::upper_bound(Knots.begin() + static_cast<long>(p), Knots.begin() + static_cast<long>(n), AU);
    const std::size_t k = std::clamp<std::size_t>(static_cast<std::size_t>(above - Knots.begin()), p + 1, n) - 1;
    double x[MaxSplineDegree + 1], y[MaxSplineDegree + 1], w[MaxSplineDegree + 1];
    for (std::size_t j = 0; j <= p; ++j) {
      const std::size_t i = j + k - p;
      w[j] = Weights[i];
      x[j] = Control[i].X * w[j];
      y[j] = Control[i].Y * w[j];
    }
    for (std::size_t r = 1; r <= p; ++r)
      for (std::size_t j = p; j >= r; --j) {
        const double lo = Knots[j + k - p], hi = Knots[j + 1 + k - r];
        const double a = hi > lo ? (AU - lo) / (hi - lo) : 0.0;
        x[j] = (1.0 - a) * x[j - 1] + a * x[j];
        y[j] = (1.0 - a) * y[j - 1] + a * y[j];
        w[j] = (1.0 - a) * w[j - 1] + a * w[j];
      }
    return {x[p] / w[p], y[p] / w[p]};
  }
};

// Appends the points after AFrom up to ATo of a curve, halving each step
// while its middle strays more than ATol from the chord.
template <class Curve>
void Refine(const Curve& ACurve, double AFrom, const TPoint2D& AP, double ATo, const TPoint2D& AQ, double ATol,
            int ADepth, std::vector<TBulgeVertex>& AOut) {
  const double mid = (AFrom + ATo) / 2.0;
  const TPoint2D m = ACurve(mid);
  if (ADepth < MaxSubdivision && AOut.size() < MaxCurvePoints && DistanceToChord(m, AP, AQ) > ATol) {
    Refine(ACurve, AFrom, AP, mid, m, ATol, ADepth + 1, AOut);
    Refine(ACurve, mid, m, ATo, AQ, ATol, ADepth + 1, AOut);
    return;
  }
  AOut.push_back({AQ, 0.0});
}

// The curve from AFrom to ATo in ASteps first steps, each refined.
template <class Curve>
void Flatten(const Curve& ACurve, double AFrom, double ATo, int ASteps, double ATol, std::vector<TBulgeVertex>& AOut) {
  TPoint2D last = ACurve(AFrom);
  if (AOut.empty()) AOut.push_back({last, 0.0});
  for (int i = 1; i <= ASteps && AOut.size() < MaxCurvePoints; ++i) {
    const double a = AFrom + (ATo - AFrom) * (i - 1) / ASteps, b = i == ASteps ? ATo : AFrom + (ATo - AFrom) * i / ASteps;
    const TPoint2D q = ACurve(b);
    Refine(ACurve, a, last, b, q, ATol, 0, AOut);
    last = q;
  }
}

// Closes AOut when its ends meet: the last point goes, the flag is set.
void CloseWhenEndsMeet(TPolyPoints& AOut, double ATol) {
  if (AOut.Vertices.size() > 2 && Distance(AOut.Vertices.front().P, AOut.Vertices.back().P) <= ATol) {
    AOut.Vertices.pop_back();
    AOut.Closed = true;
  }
}

std::string TooManyPoints() {
  return "needs more than " + std::to_string(MaxCurvePoints) + " points within the chord tolerance";
}

}  // namespace

std::string PolylineVertices(const TDxfEntity& AEntity, TPolyPoints& AOut) {
  const int flags = AEntity.Integer(70, 0);
  AOut.Closed = (flags & 1) != 0;
  if (AEntity.Type == "LWPOLYLINE") {
    // a vertex's y and bulge follow its x
    for (const TDxfGroup& g : AEntity.Groups) {
      if (g.Code == 10) AOut.Vertices.push_back({{AEntity.NumberIn(g), 0.0}, 0.0});
      if (AOut.Vertices.empty()) continue;
      if (g.Code == 20) AOut.Vertices.back().P.Y = AEntity.NumberIn(g);
      if (g.Code == 42) AOut.Vertices.back().Bulge = AEntity.NumberIn(g);
    }
  } else {
    if ((flags & (16 | 64)) != 0) return "a polygon mesh is not supported";
    // a 3D polyline lies flat when every vertex has the same z
    if ((flags & 8) != 0 && !AEntity.Vertices.empty()) {
      double low = INFINITY, high = -INFINITY;
      for (const TDxfEntity& v : AEntity.Vertices) {
        low = std::min(low, v.Number(30));
        high = std::max(high, v.Number(30));
      }
      AOut.ZFrom = low;
      AOut.ZTo = high;
    }
    // a polyline fitted with a curve keeps its frame as vertices flagged 16
    // and the fitted curve as vertices flagged 8
    const bool fitted = std::any_of(AEntity.Vertices.begin(), AEntity.Vertices.end(),
                                    [](const TDxfEntity& v) { return (v.Integer(70, 0) & 8) != 0; });
    for (const TDxfEntity& v : AEntity.Vertices) {
      const int vf = v.Integer(70, 0);
      if (fitted ? (vf & 8) == 0 : (vf & 16) != 0) continue;
      AOut.Vertices.push_back({{v.Number(10), v.Number(20)}, v.Number(42)});
    }
  }
  for (const TBulgeVertex& v : AOut.Vertices)
    if (!std::isfinite(v.P.X) || !std::isfinite(v.P.Y) || !std::isfinite(v.Bulge)) return "a vertex is not a number";
  if (AOut.Vertices.size() < 2) return "a polyline needs two vertices";
  return "";
}

std::string FlattenSpline(const TDxfEntity& AEntity, double AChordTol, TPolyPoints& AOut) {
  TSpline s;
  s.Degree = AEntity.Integer(71, 3);
  s.Knots = AEntity.Numbers(40);
  s.Control = Points(AEntity, 10);
  s.Weights = AEntity.Numbers(41);
  if (s.Control.empty()) return "a spline given by fit points only is not supported (no control points)";
  if (s.Degree < 1 || s.Degree > MaxSplineDegree) return "spline degree " + std::to_string(s.Degree) + " is not supported";
  const std::size_t p = static_cast<std::size_t>(s.Degree), n = s.Control.size();
  if (n < p + 1) return "a spline of degree " + std::to_string(p) + " needs " + std::to_string(p + 1) + " control points";
  if (s.Knots.size() != n + p + 1) return "the knot vector does not fit the control points";
  if (!std::is_sorted(s.Knots.begin(), s.Knots.end()) || !(s.Knots[n] > s.Knots[p]) || !AllFinite(s.Knots))
    return "the knot vector is not ascending";
  if (s.Weights.empty()) s.Weights.assign(n, 1.0);
  if (s.Weights.size() != n || std::any_of(s.Weights.begin(), s.Weights.end(), [](double w) { return !(w > 0.0); }))
    return "the weights do not fit the control points";
  for (const TPoint2D& c : s.Control)
    if (!std::isfinite(c.X) || !std::isfinite(c.Y)) return "a control point is not a number";
  const auto curve = [&s](double AU) { return s.At(AU); };
  // every knot span on its own, so no span's detail is stepped over
  for (std::size_t i = p; i < n; ++i)
    if (s.Knots[i + 1] > s.Knots[i]) Flatten(curve, s.Knots[i], s.Knots[i + 1], 4, AChordTol, AOut.Vertices);
  if (AOut.Vertices.size() >= MaxCurvePoints) return TooManyPoints();
  CloseWhenEndsMeet(AOut, AChordTol);
  return "";
}

std::string FlattenEllipse(const TDxfEntity& AEntity, double AChordTol, TPolyPoints& AOut) {
  const TPoint2D centre{AEntity.Number(10), AEntity.Number(20)};
  const TPoint2D major{AEntity.Number(11), AEntity.Number(21)};
  // a ratio above 1 gives the minor axis first: the same curve, as CAD programs draw it
  const double ratio = AEntity.Number(40, 1.0);
  const double a = major.Length() * std::max(ratio, 1.0);
  if (!(a > 0.0) || !(ratio > 0.0) || !std::isfinite(a)) return "the axes do not make an ellipse";
  // the minor axis turns from the major one by a quarter turn about the extrusion
  const double side = AEntity.Number(230, 1.0) < 0.0 ? -1.0 : 1.0;
  const TPoint2D minor = TPoint2D{-major.Y * side, major.X * side} * ratio;
  // parameters of any size brought into one turn: from in [0, 2 pi), to after it
  const double start = AEntity.Number(41, 0.0), end = AEntity.Number(42, TwoPi);
  const double from = NormalizeAngle(std::fmod(start, TwoPi));
  double to = NormalizeAngle(std::fmod(end, TwoPi));
  if (to <= from) to += TwoPi;
  const bool full = std::fabs(end - start) >= TwoPi - 1e-9 || to - from >= TwoPi - 1e-9;
  if (full) to = from + TwoPi;
  const auto curve = [&](double AT) { return centre + major * std::cos(AT) + minor * std::sin(AT); };
  // steps of at most a quarter turn, fine enough on the major circle
  const double step = AChordTol < a ? 2.0 * std::acos(1.0 - AChordTol / a) : Pi / 2.0;
  const int steps = static_cast<int>(std::clamp(std::ceil((to - from) / std::min(step, Pi / 2.0)), 1.0, 4096.0));
  Flatten(curve, from, to, steps, AChordTol, AOut.Vertices);
  if (AOut.Vertices.size() >= MaxCurvePoints) return TooManyPoints();
  if (full) CloseWhenEndsMeet(AOut, AChordTol);
  return "";
}

}  // namespace host::jobs
