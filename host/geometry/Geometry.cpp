#include "host/geometry/Geometry.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>

namespace host::inline geometry {

const TPoint2D TPoint2D::FZero{0.0, 0.0};
const TGeTolerance TGeTolerance::DefTol{1e-6};

TPoint2D TPoint2D::RotateBy(double ARadians) const {
  const double c = std::cos(ARadians), s = std::sin(ARadians);
  return {X * c - Y * s, X * s + Y * c};
}

void TRect2D::Include(const TPoint2D& P) {
  if (Empty) {
    Min = Max = P;
    Empty = false;
    return;
  }
  Min.X = std::min(Min.X, P.X);
  Min.Y = std::min(Min.Y, P.Y);
  Max.X = std::max(Max.X, P.X);
  Max.Y = std::max(Max.Y, P.Y);
}

void TRect2D::Include(const TRect2D& R) {
  if (R.Empty) return;
  Include(R.Min);
  Include(R.Max);
}

bool TRect2D::Intersects(const TRect2D& R, double ATol) const {
  if (Empty || R.Empty) return false;
  return Min.X <= R.Max.X + ATol && R.Min.X <= Max.X + ATol && Min.Y <= R.Max.Y + ATol &&
         R.Min.Y <= Max.Y + ATol;
}

bool TRect2D::ContainsRect(const TRect2D& R, double ATol) const {
  if (Empty || R.Empty) return false;
  return R.Min.X >= Min.X - ATol && R.Max.X <= Max.X + ATol && R.Min.Y >= Min.Y - ATol &&
         R.Max.Y <= Max.Y + ATol;
}

void TMatrix2D::Append(const TMatrix2D& N) {
  // (N o this)(p) = N.lin * (this.lin * p + t) + N.t
  const TMatrix2D M = *this;
  A = N.A * M.A + N.C * M.B;
  B = N.B * M.A + N.D * M.B;
  C = N.A * M.C + N.C * M.D;
  D = N.B * M.C + N.D * M.D;
  E = N.A * M.E + N.C * M.F + N.E;
  F = N.B * M.E + N.D * M.F + N.F;
}

void TMatrix2D::Scale(double SX, double SY) {
  TMatrix2D S;
  S.A = SX;
  S.D = SY;
  Append(S);
}

void TMatrix2D::Rotate(double ARadians) {
  TMatrix2D R;
  R.A = std::cos(ARadians);
  R.B = std::sin(ARadians);
  R.C = -R.B;
  R.D = R.A;
  Append(R);
}

void TMatrix2D::Translate(const TPoint2D& V) {
  E += V.X;
  F += V.Y;
}

TPoint2D TMatrix2D::Apply(const TPoint2D& P) const {
  return {A * P.X + C * P.Y + E, B * P.X + D * P.Y + F};
}

TPoint2D TMatrix2D::ApplyVector(const TPoint2D& V) const {
  return {A * V.X + C * V.Y, B * V.X + D * V.Y};
}

bool TMatrix2D::IsIdentity(double ATol) const {
  return fEqual(A, 1.0, ATol) && fEqual(B, 0.0, ATol) && fEqual(C, 0.0, ATol) &&
         fEqual(D, 1.0, ATol) && fEqual(E, 0.0, ATol) && fEqual(F, 0.0, ATol);
}

bool TMatrix2D::IsSimilarity(double ATol) const {
  // the two columns of the linear part must be orthogonal and of one length
  const double len1 = A * A + B * B, len2 = C * C + D * D;
  const double scale = std::max(len1, len2);
  return std::fabs(len1 - len2) <= ATol * scale && std::fabs(A * C + B * D) <= ATol * scale;
}

double TMatrix2D::MaxStretch() const {
  // largest singular value of the linear part
  const double s = A * A + B * B + C * C + D * D;
  const double det = Determinant();
  return std::sqrt((s + std::sqrt(std::max(0.0, s * s - 4.0 * det * det))) / 2.0);
}

double TMatrix2D::MapAngle(double AAngle) const {
  const TPoint2D v = ApplyVector({std::cos(AAngle), std::sin(AAngle)});
  return std::atan2(v.Y, v.X);
}

double NormalizeAngle(double AAngle) {
  double a = std::fmod(AAngle, TwoPi);
  if (a < 0.0) a += TwoPi;
  return a >= TwoPi ? 0.0 : a;
}

// ---- arcs ----

TArc2D TArc2D::FromBulge(const TPoint2D& AStart, const TPoint2D& AEnd, double ABulge) {
  const TPoint2D chord = AEnd - AStart;
  const double c = chord.Length();
  TArc2D arc;
  arc.Sweep = SweepFromBulge(ABulge);
  if (c == 0.0 || ABulge == 0.0) {
    arc.Center = AStart;
    return arc;
  }
  // signed distance from the chord's midpoint to the centre, to the chord's left
  const double d = c * (1.0 - ABulge * ABulge) / (4.0 * ABulge);
  const TPoint2D left{-chord.Y / c, chord.X / c};
  arc.Center = (AStart + AEnd) * 0.5 + left * d;
  arc.Radius = c * (1.0 + ABulge * ABulge) / (4.0 * std::fabs(ABulge));
  arc.StartAngle = std::atan2(AStart.Y - arc.Center.Y, AStart.X - arc.Center.X);
  return arc;
}

TPoint2D TArc2D::PointAt(double AAngle) const {
  return {Center.X + Radius * std::cos(AAngle), Center.Y + Radius * std::sin(AAngle)};
}

bool TArc2D::SweepsOver(double AAngle) const {
  constexpr double eps = 1e-12;
  if (std::fabs(Sweep) >= TwoPi - eps) return true;
  const double d = Sweep >= 0.0 ? NormalizeAngle(AAngle - StartAngle)
                                : NormalizeAngle(StartAngle - AAngle);
  return d <= std::fabs(Sweep) + eps || d >= TwoPi - eps;
}

namespace {

// The directions of the four axes (k quarter turns) with their cosines and
// sines, worked out once: the same values PointAt would compute for them.
struct TAxis {
  double Angle, Cos, Sin;
};
const std::array<TAxis, 4>& Axes() {
  static const std::array<TAxis, 4> axes = [] {
    std::array<TAxis, 4> a{};
    for (int k = 0; k < 4; ++k) {
      const double angle = k * (Pi / 2.0);
      a[static_cast<std::size_t>(k)] = {angle, std::cos(angle), std::sin(angle)};
    }
    return a;
  }();
  return axes;
}

}  // namespace

TRect2D TArc2D::Bounds() const {
  TRect2D r;
  r.Include(StartPoint());
  r.Include(EndPoint());
  for (const TAxis& axis : Axes())
    if (SweepsOver(axis.Angle)) r.Include({Center.X + Radius * axis.Cos, Center.Y + Radius * axis.Sin});
  return r;
}

int TArc2D::ChordCount(double AChordTol) const {
  const double tol = AChordTol > 0.0 ? AChordTol : DefChordTol;
  const double sweep = std::fabs(Sweep);
  if (!std::isfinite(sweep) || !std::isfinite(Radius)) return 1;
  double step = Pi / 2.0;
  if (Radius > tol) step = std::min(step, 2.0 * std::acos(1.0 - tol / Radius));
  const double n = std::ceil(sweep / step - 1e-9);
  return static_cast<int>(std::clamp(n, 1.0, 4096.0));
}

void TArc2D::AppendInnerPoints(double AChordTol, std::vector<TPoint2D>& APoints) const {
  const int n = ChordCount(AChordTol);
  for (int i = 1; i < n; ++i) APoints.push_back(ChordPoint(i, n));
}

double TArc2D::SegmentArea() const {
  return Radius * Radius / 2.0 * (Sweep - std::sin(Sweep));
}

// ---- edges ----

TRect2D TEdge2D::Bounds() const {
  if (IsArc()) return Arc().Bounds();
  TRect2D r;
  r.Include(Start);
  r.Include(End);
  return r;
}

bool TEdge2D::ClearOf(const TRect2D& ABox) const {
  if (ABox.Empty) return true;
  // an arc of half a turn or less stays within its chord's box grown by its
  // sagitta, |bulge| * chord / 2, here with the chord's length bounded by
  // |dx| + |dy| and a margin far above the rounding of the exact bounds;
  // larger arcs, and values beyond the range of doubles, are not judged
  const double bulge = std::fabs(Bulge);
  if (!(bulge <= 1.0)) return false;
  const double dx = std::fabs(End.X - Start.X), dy = std::fabs(End.Y - Start.Y);
  const double scale = std::fabs(Start.X) + std::fabs(Start.Y) + dx + dy;
  const double reach = bulge * (dx + dy) / 2.0 + 1e-9 * scale + 1e-300;
  if (!std::isfinite(reach)) return false;
  return std::min(Start.X, End.X) - reach > ABox.Max.X || std::max(Start.X, End.X) + reach < ABox.Min.X ||
         std::min(Start.Y, End.Y) - reach > ABox.Max.Y || std::max(Start.Y, End.Y) + reach < ABox.Min.Y;
}

double TEdge2D::Length() const {
  const double chord = Distance(Start, End);
  if (!IsArc()) return chord;
  // radius c (1 + b^2) / (4 |b|) times the sweep 4 atan|b|, without the arc's centre and angles
  const double b = std::fabs(Bulge);
  return chord * (1.0 + b * b) * std::atan(b) / b;
}

void TransformEdges(std::vector<TEdge2D>& AEdges, const TMatrix2D& AMatrix, double AChordTol) {
  if (AMatrix.IsSimilarity()) {
    const bool mirror = AMatrix.Mirrors();
    for (TEdge2D& e : AEdges) {
      e.Start = AMatrix.Apply(e.Start);
      e.End = AMatrix.Apply(e.End);
      if (mirror) e.Bulge = -e.Bulge;
    }
    return;
  }
  // chords in the source space, fine enough that their image keeps the tolerance
  const double tol = AMatrix.SourceTolerance(AChordTol);
  std::vector<TEdge2D> out;
  out.reserve(AEdges.size());
  std::vector<TPoint2D> inner;
  for (const TEdge2D& e : AEdges) {
    inner.clear();
    if (e.IsArc()) e.Arc().AppendInnerPoints(tol, inner);
    TPoint2D from = AMatrix.Apply(e.Start);
    for (const TPoint2D& p : inner) {
      const TPoint2D to = AMatrix.Apply(p);
      out.push_back({from, to, 0.0});
      from = to;
    }
    out.push_back({from, AMatrix.Apply(e.End), 0.0});
  }
  AEdges = std::move(out);
}

// ---- bulge paths ----

namespace {

// Calls AVisit(start vertex, end point, is closing segment) for every segment.
template <class Visit>
void ForEachSegment(const std::vector<TBulgeVertex>& APath, bool AClosed, Visit AVisit) {
  const std::size_t n = APath.size();
  if (n < 2) return;
  for (std::size_t i = 0; i + 1 < n; ++i) AVisit(APath[i], APath[i + 1].P, false);
  if (AClosed) AVisit(APath[n - 1], APath[0].P, true);
}

}  // namespace

void PathEdges(const std::vector<TBulgeVertex>& APath, bool AClosed, std::vector<TEdge2D>& AEdges) {
  ForEachSegment(APath, AClosed, [&](const TBulgeVertex& v, const TPoint2D& end, bool) {
    if (v.P != end) AEdges.push_back({v.P, end, v.Bulge});
  });
}

TRect2D PathBounds(const std::vector<TBulgeVertex>& APath, bool AClosed) {
  TRect2D r;
  for (const TBulgeVertex& v : APath) r.Include(v.P);
  ForEachSegment(APath, AClosed, [&](const TBulgeVertex& v, const TPoint2D& end, bool) {
    if (v.Bulge != 0.0 && v.P != end) r.Include(TArc2D::FromBulge(v.P, end, v.Bulge).Bounds());
  });
  return r;
}

std::vector<TPoint2D> PathFlatten(const std::vector<TBulgeVertex>& APath, bool AClosed,
                                  double AChordTol) {
  std::vector<TPoint2D> points;
  if (APath.empty()) return points;
  points.push_back(APath.front().P);
  ForEachSegment(APath, AClosed, [&](const TBulgeVertex& v, const TPoint2D& end, bool closing) {
    if (v.Bulge != 0.0 && v.P != end)
      TArc2D::FromBulge(v.P, end, v.Bulge).AppendInnerPoints(AChordTol, points);
    if (!closing) points.push_back(end);
  });
  return points;
}

std::size_t PathFlattenCount(const std::vector<TBulgeVertex>& APath, bool AClosed, double AChordTol) {
  if (APath.empty()) return 0;
  std::size_t count = 1;
  ForEachSegment(APath, AClosed, [&](const TBulgeVertex& v, const TPoint2D& end, bool closing) {
    if (v.Bulge != 0.0 && v.P != end)
      count += static_cast<std::size_t>(TArc2D::FromBulge(v.P, end, v.Bulge).ChordCount(AChordTol) - 1);
    if (!closing) ++count;
  });
  return count;
}

std::vector<TPoint2D> PathFlattenAt(const std::vector<TBulgeVertex>& APath, bool AClosed, double AChordTol,
                                    const std::vector<std::size_t>& AIndexes) {
  // the points in PathFlatten's order, each segment's skipped unless one is wanted
  std::vector<TPoint2D> out;
  out.reserve(AIndexes.size());
  auto wanted = AIndexes.begin();
  std::size_t at = 0;  // the index of the next point
  const auto take = [&](const TPoint2D& AP) {
    if (wanted != AIndexes.end() && *wanted == at) {
      out.push_back(AP);
      ++wanted;
    }
    ++at;
  };
  if (APath.empty()) return out;
  take(APath.front().P);
  ForEachSegment(APath, AClosed, [&](const TBulgeVertex& v, const TPoint2D& end, bool closing) {
    if (v.Bulge != 0.0 && v.P != end) {
      const TArc2D arc = TArc2D::FromBulge(v.P, end, v.Bulge);
      const int n = arc.ChordCount(AChordTol);
      const std::size_t next = at + static_cast<std::size_t>(n - 1);
      for (; wanted != AIndexes.end() && *wanted < next; ++wanted)
        out.push_back(arc.ChordPoint(static_cast<int>(*wanted - at) + 1, n));
      at = next;
    }
    if (!closing) take(end);
  });
  return out;
}

double PathArea(const std::vector<TBulgeVertex>& APath) {
  double area = 0.0;
  ForEachSegment(APath, true, [&](const TBulgeVertex& v, const TPoint2D& end, bool) {
    area += Cross(v.P, end) / 2.0;
    if (v.Bulge != 0.0 && v.P != end) area += TArc2D::FromBulge(v.P, end, v.Bulge).SegmentArea();
  });
  return area;
}

std::vector<TBulgeVertex> ReversedPath(const std::vector<TBulgeVertex>& APath, bool AClosed) {
  const std::size_t n = APath.size();
  std::vector<TBulgeVertex> out(n);
  for (std::size_t k = 0; k < n; ++k) {
    out[k].P = APath[n - 1 - k].P;
    // the segment from here on is the one that ended here, run backwards
    if (k + 1 < n) out[k].Bulge = -APath[n - 2 - k].Bulge;
    else if (AClosed) out[k].Bulge = -APath[n - 1].Bulge;
  }
  return out;
}

bool PathContains(const std::vector<TBulgeVertex>& APath, const TPoint2D& AP) {
  // inside the polygon of chords, toggled by every circular segment (the
  // region between a chord and its arc) that holds the point
  bool inside = false;
  TRect2D pointBox;
  pointBox.Include(AP);
  ForEachSegment(APath, true, [&](const TBulgeVertex& v, const TPoint2D& end, bool) {
    const TPoint2D& a = v.P;
    if ((a.Y > AP.Y) != (end.Y > AP.Y) &&
        AP.X < a.X + (AP.Y - a.Y) * (end.X - a.X) / (end.Y - a.Y))
      inside = !inside;
    if (v.Bulge == 0.0 || a == end) return;
    // a point clearly away from the arc is away from its segment too (the
    // segment is the arc's hull for half a turn or less): no trigonometry
    if (TEdge2D{a, end, v.Bulge}.ClearOf(pointBox)) return;
    const TArc2D arc = TArc2D::FromBulge(a, end, v.Bulge);
    if (Distance(AP, arc.Center) >= arc.Radius) return;
    // a positive bulge lies to the right of the chord
    const double side = Cross(end - a, AP - a);
    if (v.Bulge > 0.0 ? side < 0.0 : side > 0.0) inside = !inside;
  });
  return inside;
}

}  // namespace host::geometry