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

// The size of a block of AWidth x AHeight (along the rectangle's sides)
// turned by ATurn, its sides along U at AAngle.
std::pair<double, double> TurnedSize(double AWidth, double AHeight, double AAngle) {
  const double c = std::fabs(std::cos(AAngle)), s = std::fabs(std::sin(AAngle));
  return {AWidth * c + AHeight * s, AWidth * s + AHeight * c};
}

class TBlockFit {
 public:
  TBlockFit(const TNestJob& AJob, const TJobPart& APart, const TRectangle& ARect, int ARotations)
      : FJob(AJob), FPart(APart), FRect(ARect), FQuarter(ARotations % 4 == 0) {}

  // True when a block of ACols x ARows copies (ACols along U) fits every
  // plate, as drawn or turned a quarter.
  bool operator()(long long ACols, long long ARows) const {
    const double w = static_cast<double>(ACols) * FRect.A, h = static_cast<double>(ARows) * FRect.B;
    const double angle = std::atan2(FRect.U.Y, FRect.U.X);
    bool any = false;
    for (const TJobPlate& plate : FJob.Plates) {
      const host::TRect2D usable = UsableArea(plate);
      if (usable.Width() <= 0.0 || usable.Height() <= 0.0) continue;
      any = true;
      const double grow = 2.0 * CopyClearance(FPart, plate);
      auto fits = [&](double ATurn) {
        const auto [bw, bh] = TurnedSize(w, h, angle + ATurn);
        return bw + grow <= usable.Width() && bh + grow <= usable.Height();
      };
      if (!fits(0.0) && !(FQuarter && fits(host::Pi / 2))) return false;
    }
    return any;
  }

 private:
  const TNestJob& FJob;
  const TJobPart& FPart;
  const TRectangle& FRect;
  bool FQuarter;
};

constexpr std::size_t BlockHoleVertices = 1000;

// The most copies of a block. Measured on generated jobs of rectangles
// (docs/nesting.md), blocks as large as a sheet allows cost a sheet in one
// job of three and a fifth of the used length; pairs cost neither.
constexpr long long BlockCopies = 2;

struct TBlockSize {
  long long Cols = 1, Rows = 1;
  long long Count() const { return Cols * Rows; }
};

// The block of at most ACopies copies with the most copies that fits, of
// those the one with the shortest outline (the most edge shared).
TBlockSize LargestBlock(long long ACopies, const TRectangle& ARect, const TBlockFit& AFits) {
  TBlockSize best;
  double bestOutline = ARect.A + ARect.B;
  for (long long cols = 1; cols <= ACopies && AFits(cols, 1); ++cols) {
    // the most rows that fit with this many columns: fitting only gets harder with more
    long long lo = 1, hi = ACopies / cols;
    while (lo < hi) {
      const long long mid = lo + (hi - lo + 1) / 2;
      if (AFits(cols, mid)) lo = mid;
      else hi = mid - 1;
    }
    const TBlockSize size{cols, lo};
    const double outline = static_cast<double>(cols) * ARect.A + static_cast<double>(lo) * ARect.B;
    if (size.Count() > best.Count() || (size.Count() == best.Count() && outline < bestOutline - 1e-9)) {
      best = size;
      bestOutline = outline;
    }
  }
  return best;
}

TJobPart BlockPart(const TJobPart& APart, const TRectangle& ARect, const TBlockSize& ASize, int AAmount,
                   std::vector<TBlockMember>& AMembers, int APartIndex) {
  TJobPart block = APart;
  block.Amount = AAmount;
  block.Copies = static_cast<int>(ASize.Count());
  const host::TPoint2D across = ARect.U * (ARect.A * static_cast<double>(ASize.Cols));
  const host::TPoint2D up = ARect.V * (ARect.B * static_cast<double>(ASize.Rows));
  block.Outline.Outer = {ARect.Corner, ARect.Corner + across, ARect.Corner + across + up, ARect.Corner + up};
  block.Outline.Holes.clear();
  for (long long row = 0; row < ASize.Rows; ++row)
    for (long long col = 0; col < ASize.Cols; ++col) {
      const host::TPoint2D offset = ARect.U * (ARect.A * static_cast<double>(col)) +
                                    ARect.V * (ARect.B * static_cast<double>(row));
      AMembers.push_back({APartIndex, offset});
      for (const TRing& hole : APart.Outline.Holes) {
        TRing moved = hole;
        for (host::TPoint2D& p : moved) p = p + offset;
        block.Outline.Holes.push_back(std::move(moved));
      }
    }
  block.Outline.Area = APart.Outline.Area * static_cast<double>(ASize.Count());
  // as for a part's own outline: past this many vertices the holes' no-fit
  // polygons cost more than the room in them is worth
  std::size_t vertices = block.Outline.Outer.size();
  for (const TRing& hole : block.Outline.Holes) vertices += hole.size();
  if (vertices >= BlockHoleVertices) block.Outline.Holes.clear();
  return block;
}

}  // namespace

TJoinedJob JoinCopies(const TNestJob& AJob, int ARotations) {
  TJoinedJob joined;
  joined.Job = AJob;
  joined.Originals = AJob.Parts.size();
  joined.Members.resize(AJob.Parts.size());
  // the parts that may share edges but are not joined, by the reason
  std::vector<std::string> notRectangles, compensated, tooLarge;
  for (std::size_t i = 0; i < AJob.Parts.size(); ++i) {
    const TJobPart& part = AJob.Parts[i];
    if (part.Amount < 2 || part.Outline.Empty() || part.Part->GetNestParam().DisableCoedge) continue;
    const std::string name = fmt::format("\"{}\"", part.Part->GetName());
    const std::optional<TRectangle> rect = RectangleOf(part.Outline);
    if (!rect || !OutlineIsAContour(part)) {
      notRectangles.push_back(name);
      continue;
    }
    if (part.Grow > 0.0) {
      compensated.push_back(fmt::format("{} ({:g})", name, part.Grow));
      continue;
    }
    const TBlockFit fits(AJob, part, *rect, ARotations);
    // each size of block is one part of the joined job: once the largest
    // block is taken as often as it goes, what is left needs a smaller one
    long long left = part.Amount;
    while (left >= 2) {
      const TBlockSize size = LargestBlock(std::min<long long>(left, BlockCopies), *rect, fits);
      if (size.Count() < 2) break;
      const long long count = left / size.Count();
      left -= count * size.Count();
      std::vector<TBlockMember> members;
      joined.Job.Parts.push_back(
          BlockPart(part, *rect, size, static_cast<int>(count), members, static_cast<int>(i)));
      joined.Members.push_back(std::move(members));
    }
    if (left == part.Amount) tooLarge.push_back(name);
    joined.Job.Parts[i].Amount = static_cast<int>(left);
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
        copies.push_back({m.Part, c.Rotation, c.Offset + m.Offset.RotateBy(c.Rotation), group});
      ++group;
    }
    sheet.Copies = std::move(copies);
  }
  // blocks left out are their copies left out, with the block's reason
  std::vector<TUnplaced> unplaced;
  for (const TUnplaced& u : APlan.Unplaced) {
    const auto& members = AJoined.Members[static_cast<std::size_t>(u.Part)];
    const int part = members.empty() ? u.Part : members.front().Part;
    const int count = members.empty() ? u.Count : u.Count * static_cast<int>(members.size());
    const auto same = std::find_if(unplaced.begin(), unplaced.end(),
                                   [&](const TUnplaced& o) { return o.Part == part && o.Reason == u.Reason; });
    if (same != unplaced.end()) same->Count += count;
    else unplaced.push_back({part, count, u.Reason});
  }
  std::stable_sort(unplaced.begin(), unplaced.end(),
                   [](const TUnplaced& a, const TUnplaced& b) { return a.Part < b.Part; });
  APlan.Unplaced = std::move(unplaced);
  return APlan;
}

}  // namespace app::nesting
