#pragma once
// Room host/geometry: plane geometry as plain values, with no document
// around it. It uses no other room.
//
// Geometric value types of the document model: points, rectangles, affine
// transforms, circular arcs, outline edges and the tolerances used to compare
// them, with the arc and bulge arithmetic the shapes share.

#include <cmath>
#include <vector>

#include "nesthost/Api.h"

namespace host::inline geometry {

// A point or vector in document units.
struct NESTHOST_API TPoint2D {
  double X = 0.0;
  double Y = 0.0;

  static const TPoint2D FZero;

  constexpr TPoint2D() = default;
  constexpr TPoint2D(double AX, double AY) : X(AX), Y(AY) {}

  constexpr TPoint2D operator+(const TPoint2D& B) const { return {X + B.X, Y + B.Y}; }
  constexpr TPoint2D operator-(const TPoint2D& B) const { return {X - B.X, Y - B.Y}; }
  constexpr TPoint2D operator-() const { return {-X, -Y}; }
  constexpr TPoint2D operator*(double S) const { return {X * S, Y * S}; }
  TPoint2D& operator+=(const TPoint2D& B) { X += B.X; Y += B.Y; return *this; }
  constexpr bool operator==(const TPoint2D&) const = default;

  // The point rotated about the origin by ARadians (counter-clockwise).
  TPoint2D RotateBy(double ARadians) const;
  double Length() const { return std::hypot(X, Y); }
};

inline constexpr TPoint2D Point2D(double X, double Y) { return {X, Y}; }
inline constexpr double Dot(const TPoint2D& P, const TPoint2D& Q) { return P.X * Q.X + P.Y * Q.Y; }
// The z component of the cross product: positive when Q lies counter-clockwise of P.
inline constexpr double Cross(const TPoint2D& P, const TPoint2D& Q) { return P.X * Q.Y - P.Y * Q.X; }
inline double Distance(const TPoint2D& P, const TPoint2D& Q) { return (Q - P).Length(); }

// An axis-aligned rectangle; empty until a point is included.
struct NESTHOST_API TRect2D {
  TPoint2D Min;
  TPoint2D Max;
  bool Empty = true;

  void Include(const TPoint2D& P);
  void Include(const TRect2D& R);
  double Width() const { return Empty ? 0.0 : Max.X - Min.X; }
  double Height() const { return Empty ? 0.0 : Max.Y - Min.Y; }
  // True when the two rectangles, each grown by ATol, overlap.
  bool Intersects(const TRect2D& R, double ATol = 0.0) const;
  // True when R lies inside this rectangle grown by ATol.
  bool ContainsRect(const TRect2D& R, double ATol = 0.0) const;
};

// A 2D affine transform: x' = A*x + C*y + E, y' = B*x + D*y + F.
// Scale, Rotate and Translate compose "and then": each applies after what the
// matrix already does, so Reset; Scale; Rotate; Translate scales first.
class NESTHOST_API TMatrix2D {
 public:
  double A = 1.0, B = 0.0, C = 0.0, D = 1.0, E = 0.0, F = 0.0;

  void Reset() { *this = TMatrix2D(); }
  void Scale(double SX, double SY);
  void Rotate(double ARadians);
  void Translate(const TPoint2D& V);
  // This transform followed by AThen.
  void Append(const TMatrix2D& AThen);
  TPoint2D Apply(const TPoint2D& P) const;
  // The linear part applied to a vector (no translation).
  TPoint2D ApplyVector(const TPoint2D& V) const;
  double Determinant() const { return A * D - B * C; }
  // True when the transform reverses orientation (a mirror).
  bool Mirrors() const { return Determinant() < 0.0; }
  bool IsIdentity(double ATol = 1e-12) const;
  // True when the transform keeps angles (rotation, uniform scale, mirror and
  // translation only), so circles stay circles.
  bool IsSimilarity(double ATol = 1e-9) const;
  // The factor by which lengths change, for a similarity; for any other
  // transform the square root of the area factor.
  double LengthScale() const { return std::sqrt(std::fabs(Determinant())); }
  // The largest factor by which the transform stretches any length.
  double MaxStretch() const;
  // The chord tolerance to flatten with before the transform so that the
  // image keeps ATol: ATol shrunk by the largest stretch.
  double SourceTolerance(double ATol) const {
    const double stretch = MaxStretch();
    return stretch > 0.0 ? ATol / stretch : ATol;
  }
  // The direction angle AAngle takes after the transform (translation aside).
  double MapAngle(double AAngle) const;
};

// Tolerance for comparing points.
struct NESTHOST_API TGeTolerance {
  double Tol = 1e-6;

  static const TGeTolerance DefTol;

  bool PointEquals(const TPoint2D& P, const TPoint2D& Q) const {
    return std::fabs(P.X - Q.X) <= Tol && std::fabs(P.Y - Q.Y) <= Tol;
  }
};

// Double comparison with the model's default tolerance.
inline bool fEqual(double AValue1, double AValue2, double ATol = 1e-9) {
  return std::fabs(AValue1 - AValue2) <= ATol;
}

inline constexpr double Pi = 3.14159265358979323846;
inline constexpr double TwoPi = 2.0 * Pi;

// The largest distance, in document units, that a chord may keep from the arc
// it stands for when the host turns arcs into straight segments.
inline constexpr double DefChordTol = 0.01;

// AAngle brought into [0, 2*pi).
NESTHOST_API double NormalizeAngle(double AAngle);
// The bulge of an arc segment (tan of a quarter of its signed sweep) and back.
inline double BulgeFromSweep(double ASweep) { return std::tan(ASweep / 4.0); }
inline double SweepFromBulge(double ABulge) { return 4.0 * std::atan(ABulge); }

// A circular arc: centre, radius, start angle and signed sweep in radians
// (positive counter-clockwise). A sweep of +-2*pi is the full circle.
struct NESTHOST_API TArc2D {
  TPoint2D Center;
  double Radius = 0.0;
  double StartAngle = 0.0;
  double Sweep = 0.0;

  // The arc from AStart to AEnd with the bulge ABulge (not 0).
  static TArc2D FromBulge(const TPoint2D& AStart, const TPoint2D& AEnd, double ABulge);

  TPoint2D PointAt(double AAngle) const;
  TPoint2D StartPoint() const { return PointAt(StartAngle); }
  TPoint2D EndPoint() const { return PointAt(StartAngle + Sweep); }
  // True when the direction AAngle lies within the swept range (ends included).
  bool SweepsOver(double AAngle) const;
  // The exact bounds: the end points and every axis extreme the arc passes.
  TRect2D Bounds() const;
  // The number of chords that keep within AChordTol of the arc (at least one
  // per quarter turn begun, at most 4096).
  int ChordCount(double AChordTol) const;
  // Appends the chord points strictly between the start and the end point.
  void AppendInnerPoints(double AChordTol, std::vector<TPoint2D>& APoints) const;
  // Chord point AIndex of ACount (0 the start point), as AppendInnerPoints
  // gives it.
  TPoint2D ChordPoint(int AIndex, int ACount) const { return PointAt(StartAngle + Sweep * AIndex / ACount); }
  // The signed area between the chord and the arc (positive for a
  // counter-clockwise arc).
  double SegmentArea() const;
};

// One edge of an outline: a straight segment, or, when Bulge is not zero, the
// circular arc from Start to End with that bulge (positive counter-clockwise).
struct NESTHOST_API TEdge2D {
  TPoint2D Start;
  TPoint2D End;
  double Bulge = 0.0;

  bool IsArc() const { return Bulge != 0.0; }
  TArc2D Arc() const { return TArc2D::FromBulge(Start, End, Bulge); }
  TRect2D Bounds() const;
  // True when the edge certainly lies outside ABox, found without the
  // trigonometry of an arc's exact bounds; false when it may meet ABox (a
  // quick test before the exact one).
  bool ClearOf(const TRect2D& ABox) const;
  double Length() const;
};

// Transforms AEdges in place. Arcs stay arcs under a similarity (a mirror
// flips their bulge); under any other transform they become chords within
// AChordTol of the true (elliptical) image.
NESTHOST_API void TransformEdges(std::vector<TEdge2D>& AEdges, const TMatrix2D& AMatrix,
                                 double AChordTol = DefChordTol);

// A polyline vertex: its point and the bulge of the segment that starts there.
struct NESTHOST_API TBulgeVertex {
  TPoint2D P;
  double Bulge = 0.0;
  bool operator==(const TBulgeVertex&) const = default;
};

// Operations on a path of bulge vertices; AClosed adds the segment from the
// last vertex back to the first. Zero-length segments give no edge.
NESTHOST_API void PathEdges(const std::vector<TBulgeVertex>& APath, bool AClosed, std::vector<TEdge2D>& AEdges);
NESTHOST_API TRect2D PathBounds(const std::vector<TBulgeVertex>& APath, bool AClosed);
// The points of the path with arcs split into chords; a closed path does not
// repeat its first point.
NESTHOST_API std::vector<TPoint2D> PathFlatten(const std::vector<TBulgeVertex>& APath, bool AClosed,
                                               double AChordTol);
// The number of points PathFlatten gives, and the points at AIndexes
// (ascending, each below that number) of what it gives, found without
// flattening the whole path.
NESTHOST_API std::size_t PathFlattenCount(const std::vector<TBulgeVertex>& APath, bool AClosed, double AChordTol);
NESTHOST_API std::vector<TPoint2D> PathFlattenAt(const std::vector<TBulgeVertex>& APath, bool AClosed,
                                                 double AChordTol, const std::vector<std::size_t>& AIndexes);
// The signed area the closed path encloses, arcs exact (positive counter-clockwise).
NESTHOST_API double PathArea(const std::vector<TBulgeVertex>& APath);
// The same path run the other way: the vertices reversed, each segment's
// bulge negated and moved to the vertex it now starts at (a closed path
// keeps its first vertex last and its closing segment with it).
NESTHOST_API std::vector<TBulgeVertex> ReversedPath(const std::vector<TBulgeVertex>& APath, bool AClosed);
// Even-odd containment of AP in the closed path, arcs exact.
NESTHOST_API bool PathContains(const std::vector<TBulgeVertex>& APath, const TPoint2D& AP);

}  // namespace host::geometry