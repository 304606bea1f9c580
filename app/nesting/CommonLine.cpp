#include "app/nesting/CommonLine.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include <fmt/core.h>

#include "app/nesting/Planner.h"

namespace app::inline nesting {

namespace {

// A rectangle in a part's coordinates: its corner, its unit side directions
// (V is U turned a quarter counter-clockwise) and its side lengths.
struct TRectangle {
  host::TPoint2D Corner;
  host::TPoint2D U, V;
  double A = 0.0, B = 0.0;  // along U, along V
};

// ARing without repeated points and without vertices on the line through
// their neighbours.
TRing Corners(const TRing& ARing) {
  TRing out;
  const std::size_t n = ARing.size();
  for (std::size_t i = 0; i < n; ++i) {
    const host::TPoint2D& prev = ARing[(i + n - 1) % n];
    const host::TPoint2D& p = ARing[i];
    const host::TPoint2D& next = ARing[(i + 1) % n];
    const double scale = std::max(host::Distance(prev, p), host::Distance(p, next));
    if (scale <= 0.0 || std::fabs(host::Cross(p - prev, next - p)) <= 1e-9 * scale * scale) continue;
    out.push_back(p);
  }
  return out;
}

// The rectangle AOutline is, when it is one (no matter its holes).
std::optional<TRectangle> RectangleOf(const TOutline& AOutline) {
  const TRing c = Corners(AOutline.Outer);
  if (c.size() != 4) return std::nullopt;
  for (std::size_t i = 0; i < 4; ++i) {
    const host::TPoint2D e = c[(i + 1) % 4] - c[i], f = c[(i + 2) % 4] - c[(i + 1) % 4];
    if (std::fabs(host::Dot(e, f)) > 1e-9 * e.Length() * f.Length()) return std::nullopt;
  }
  TRectangle r;
  r.Corner = c[0];
  r.A = host::Distance(c[0], c[1]);
  r.B = host::Distance(c[0], c[3]);
  r.U = (c[1] - c[0]) * (1.0 / r.A);
  r.V = (c[3] - c[0]) * (1.0 / r.B);
  return r;
}

// True when the outline is one of APart's own contours, not the hull of
// several: only then do the edges its copies share exist in the drawing.
bool OutlineIsAContour(const TJobPart& APart) {
  const double area = std::fabs(RingArea(APart.Outline.Outer));
  for (const auto& s : APart.Part->GetShapes())
    if (s->IsActive() && s->IsClosed() && std::fabs(s->Area() - area) <= 1e-9 * area) return true;
  return false;
}

// The size of a rectangle of AWidth x AHeight whose first side runs at AAngle.
std::pair<double, double> TurnedSize(double AWidth, double AHeight, double AAngle) {
  const double c = std::fabs(std::cos(AAngle)), s = std::fabs(std::sin(AAngle));
  return {AWidth * c + AHeight * s, AWidth * s + AHeight * c};
}

// True when a rectangle of AWidth x AHeight, its first side at AAngle, with
// APart's clearance around it fits every plate, as it lies or turned a
// quarter when AQuarter.
bool FitsEveryPlate(const TNestJob& AJob, const TJobPart& APart, double AAngle, double AWidth, double AHeight,
                    bool AQuarter) {
  bool any = false;
  for (const TJobPlate& plate : AJob.Plates) {
    const host::TRect2D usable = UsableArea(plate);
    if (usable.Width() <= 0.0 || usable.Height() <= 0.0) continue;
    any = true;
    const double grow = 2.0 * CopyClearance(APart, plate);
    auto fits = [&](double ATurn) {
      const auto [w, h] = TurnedSize(AWidth, AHeight, AAngle + ATurn);
      return w + grow <= usable.Width() && h + grow <= usable.Height();
    };
    if (!fits(0.0) && !(AQuarter && fits(host::Pi / 2))) return false;
  }
  return any;
}

constexpr std::size_t BlockHoleVertices = 1000;

// Sides this close count as equally long: closer than the shared-edge
// detector's tolerance, so the shorter one is shared whole.
constexpr double SameLength = 1e-7;

// One part that may share edges, and its rectangle.
struct TCandidate {
  int Part = 0;
  TRectangle Rect;
};

// A pair of copies as one item: AFirst as it is drawn, ASecond turned and
// moved to lie against AFirst's side along U (on top of it) when AAlongU,
// else against its side along V (right of it); that side and the second's
// side lying against it must be equally long. The item is the pair's
// rectangle, with both copies' holes and the larger gap of the two.
// Nothing when the pair fits no plate (AJob's, as FitsEveryPlate), or when
// the second copy would be turned otherwise than by a step of ARotations.
std::optional<TJobPart> Pair(const TNestJob& AJob, const TCandidate& AFirst, const TCandidate& ASecond, bool AAlongU,
                             int ARotations, std::vector<TBlockMember>& AMembers) {
  const TRectangle& a = AFirst.Rect;
  const TRectangle& b = ASecond.Rect;
  const double shared = AAlongU ? a.A : a.B;
  // turned a quarter or not, so that the second's side of that length lies along the shared side
  const double base = std::atan2(a.U.Y, a.U.X) - std::atan2(b.U.Y, b.U.X);
  const bool quarter = std::fabs((AAlongU ? b.A : b.B) - shared) > SameLength;
  if (quarter && std::fabs((AAlongU ? b.B : b.A) - shared) > SameLength) return std::nullopt;
  const double turn = base + (quarter ? host::Pi / 2 : 0.0);
  // the second copy turned as the nest may turn a part, no other way
  const double steps = turn / (host::TwoPi / std::max(ARotations, 1));
  if (std::fabs(steps - std::round(steps)) > 1e-9) return std::nullopt;
  const double depth = b.A + b.B - (quarter ? (AAlongU ? b.B : b.A) : (AAlongU ? b.A : b.B));
  // the second's corners turned, then moved so their least (u, v) in the first's frame is the target
  double uMin = 0.0, vMin = 0.0;
  bool first = true;
  for (const host::TPoint2D& c : {b.Corner, b.Corner + b.U * b.A, b.Corner + b.U * b.A + b.V * b.B, b.Corner + b.V * b.B}) {
    const host::TPoint2D q = c.RotateBy(turn) - a.Corner;
    const double u = host::Dot(q, a.U), v = host::Dot(q, a.V);
    uMin = first ? u : std::min(uMin, u);
    vMin = first ? v : std::min(vMin, v);
    first = false;
  }
  const double targetU = AAlongU ? 0.0 : a.A, targetV = AAlongU ? a.B : 0.0;
  const host::TPoint2D offset = a.U * (targetU - uMin) + a.V * (targetV - vMin);

  const TJobPart& p = AJob.Parts[static_cast<std::size_t>(AFirst.Part)];
  const TJobPart& q = AJob.Parts[static_cast<std::size_t>(ASecond.Part)];
  TJobPart pair = p;
  pair.Copies = 2;
  pair.Gap = std::max(p.Gap, q.Gap);
  pair.Outline.ChordTol = std::max(p.Outline.ChordTol, q.Outline.ChordTol);
  const double w = AAlongU ? a.A : a.A + depth, h = AAlongU ? a.B + depth : a.B;
  if (!FitsEveryPlate(AJob, pair, std::atan2(a.U.Y, a.U.X), w, h, ARotations % 4 == 0)) return std::nullopt;
  pair.Outline.Outer = {a.Corner, a.Corner + a.U * w, a.Corner + a.U * w + a.V * h, a.Corner + a.V * h};
  for (const TRing& hole : q.Outline.Holes) {
    TRing moved;
    for (const host::TPoint2D& pt : hole) moved.push_back(pt.RotateBy(turn) + offset);
    pair.Outline.Holes.push_back(std::move(moved));
  }
  pair.Outline.Area = p.Outline.Area + q.Outline.Area;
  // as for a part's own outline: past this many vertices the holes' no-fit
  // polygons cost more than the room in them is worth
  std::size_t vertices = pair.Outline.Outer.size();
  for (const TRing& hole : pair.Outline.Holes) vertices += hole.size();
  if (vertices >= BlockHoleVertices) pair.Outline.Holes.clear();
  AMembers = {{AFirst.Part, 0.0, {}}, {ASecond.Part, turn, offset}};
  return pair;
}

}  // namespace

TJoinedJob JoinCopies(const TNestJob& AJob, int ARotations) {
  TJoinedJob joined;
  joined.Job = AJob;
  joined.Originals = AJob.Parts.size();
  joined.Members.resize(AJob.Parts.size());
  auto add = [&joined](TJobPart APair, int AAmount, std::vector<TBlockMember> AMembers) {
    APair.Amount = AAmount;
    joined.Job.Parts.push_back(std::move(APair));
    joined.Members.push_back(std::move(AMembers));
  };
  // the parts that may share edges but are not joined, by the reason
  std::vector<std::string> notRectangles, compensated, tooLarge;
  // copies left alone, each of which may pair with a copy of another part
  std::vector<TCandidate> singles;
  for (std::size_t i = 0; i < AJob.Parts.size(); ++i) {
    const TJobPart& part = AJob.Parts[i];
    if (part.Amount < 1 || part.Outline.Empty() || part.Part->GetNestParam().DisableCoedge) continue;
    const std::string name = fmt::format("\"{}\"", part.Part->GetName());
    const std::optional<TRectangle> rect = RectangleOf(part.Outline);
    if (!rect || !OutlineIsAContour(part)) {
      if (part.Amount > 1) notRectangles.push_back(name);
      continue;
    }
    if (part.Grow > 0.0) {
      if (part.Amount > 1) compensated.push_back(fmt::format("{} ({:g})", name, part.Grow));
      continue;
    }
    const TCandidate self{static_cast<int>(i), *rect};
    if (part.Amount > 1) {
      // two copies along their longer side, else along the shorter
      std::vector<TBlockMember> members;
      std::optional<TJobPart> pair = Pair(AJob, self, self, rect->A >= rect->B, ARotations, members);
      if (!pair) pair = Pair(AJob, self, self, rect->A < rect->B, ARotations, members);
      if (pair) {
        add(std::move(*pair), part.Amount / 2, std::move(members));
        joined.Job.Parts[i].Amount = part.Amount % 2;
      } else {
        tooLarge.push_back(name);
      }
    }
    if (joined.Job.Parts[i].Amount == 1) singles.push_back(self);
  }
  // copies of different parts with sides of one length and one priority, the longest sides first
  std::vector<bool> taken(singles.size(), false);
  for (std::size_t s = 0; s < singles.size(); ++s) {
    if (taken[s]) continue;
    const TCandidate& a = singles[s];
    const int priority = AJob.Parts[static_cast<std::size_t>(a.Part)].Priority;
    double best = 0.0;
    std::size_t with = s;
    bool alongU = true;
    for (std::size_t t = s + 1; t < singles.size(); ++t) {
      if (taken[t] || AJob.Parts[static_cast<std::size_t>(singles[t].Part)].Priority != priority) continue;
      for (const bool u : {true, false}) {
        const double side = u ? a.Rect.A : a.Rect.B;
        const TRectangle& b = singles[t].Rect;
        if (side > best && (std::fabs(b.A - side) <= SameLength || std::fabs(b.B - side) <= SameLength)) {
          best = side;
          with = t;
          alongU = u;
        }
      }
    }
    if (with == s) continue;
    std::vector<TBlockMember> members;
    std::optional<TJobPart> pair = Pair(AJob, a, singles[with], alongU, ARotations, members);
    if (!pair) continue;
    taken[s] = taken[with] = true;
    joined.Job.Parts[static_cast<std::size_t>(a.Part)].Amount = 0;
    joined.Job.Parts[static_cast<std::size_t>(singles[with].Part)].Amount = 0;
    add(std::move(*pair), 1, std::move(members));
  }

  auto note = [&joined](const std::vector<std::string>& ANames, const char* AWhy) {
    if (ANames.empty()) return;
    std::string names;
    for (const std::string& n : ANames) names += (names.empty() ? "" : ", ") + n;
    joined.Notes.push_back(fmt::format("{} part{} {} {} gap on every edge, {}: {}", ANames.size(),
                                       ANames.size() == 1 ? "" : "s", ANames.size() == 1 ? "keeps" : "keep",
                                       ANames.size() == 1 ? "its" : "their", AWhy, names));
  };
  note(notRectangles, "as only rectangles are placed edge to edge");
  note(compensated, "as a shared cut would take the outer compensation off both parts");
  note(tooLarge, "as no two copies side by side fit every plate");
  return joined;
}

TNestPlan SplitBlocks(const TJoinedJob& AJoined, TNestPlan APlan) {
  for (TPlannedSheet& sheet : APlan.Sheets) {
    std::vector<TPlacedCopy> copies;
    int group = 0;
    for (const TPlacedCopy& c : sheet.Copies) {
      const auto& members = AJoined.Members[static_cast<std::size_t>(c.Part)];
      if (members.empty()) {
        copies.push_back(c);
        continue;
      }
      for (const TBlockMember& m : members)
        copies.push_back({m.Part, c.Rotation + m.Rotation, c.Offset + m.Offset.RotateBy(c.Rotation), group});
      ++group;
    }
    sheet.Copies = std::move(copies);
  }
  // blocks left out are their copies left out, with the block's reason
  std::vector<TUnplaced> unplaced;
  auto leaveOut = [&unplaced](int APart, int ACount, const std::string& AReason) {
    const auto same = std::find_if(unplaced.begin(), unplaced.end(),
                                   [&](const TUnplaced& o) { return o.Part == APart && o.Reason == AReason; });
    if (same != unplaced.end()) same->Count += ACount;
    else unplaced.push_back({APart, ACount, AReason});
  };
  for (const TUnplaced& u : APlan.Unplaced) {
    const auto& members = AJoined.Members[static_cast<std::size_t>(u.Part)];
    if (members.empty()) leaveOut(u.Part, u.Count, u.Reason);
    for (const TBlockMember& m : members) leaveOut(m.Part, u.Count, u.Reason);
  }
  std::stable_sort(unplaced.begin(), unplaced.end(),
                   [](const TUnplaced& a, const TUnplaced& b) { return a.Part < b.Part; });
  APlan.Unplaced = std::move(unplaced);
  return APlan;
}

}  // namespace app::nesting
