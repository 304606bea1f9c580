#include "app/nesting/LayoutCheck.h"

#include <algorithm>
#include <cmath>
#include <map>

#include <boost/geometry.hpp>
#include <boost/geometry/geometries/point_xy.hpp>
#include <boost/geometry/geometries/polygon.hpp>
#include <fmt/core.h>

#include "host/model/NestedPart.h"
#include "host/model/PartGroup.h"
#include "host/shapes/Coedge.h"

namespace app::inline nesting {

namespace {

namespace bg = boost::geometry;
using TPoint = bg::model::d2::point_xy<double>;
using TPolygon = bg::model::polygon<TPoint>;
using TBox = bg::model::box<TPoint>;

constexpr double FineChordTol = 0.0002;

using TMultiPolygon = bg::model::multi_polygon<TPolygon>;

struct TPlaced {
  std::string Name;
  TPolygon Outline;
  TBox Box;
  double Keep = 0.0;  // half the gap this part keeps, plus its compensation
  double Grow = 0.0;
  int Group = -1;         // its shared-edge group on the sheet, -1 when placed alone
  bool MayShare = true;   // its parameters allow shared edges
};

// Where the parts of one shared-edge group may come closer than their gap:
// around each stretch of edge two of them share, within the gap.
struct TSharedZone {
  std::vector<TPolygon> Boxes;  // one per shared stretch
  double SharedLength = 0.0;
};

// The material of a part: its largest closed contour, less the closed
// contours that lie inside it (its holes).
TPolygon Material(const host::TGksShapes& AShapes, const host::TMatrix2D& AMatrix) {
  std::vector<TPolygon> rings;
  std::vector<double> areas;
  for (const auto& s : AShapes) {
    if (!s->IsActive() || !s->IsClosed()) continue;
    TPolygon ring;
    for (const host::TPoint2D& p : s->Flatten(FineChordTol)) {
      const host::TPoint2D q = AMatrix.Apply(p);
      bg::append(ring.outer(), TPoint(q.X, q.Y));
    }
    bg::correct(ring);
    areas.push_back(bg::area(ring));
    rings.push_back(std::move(ring));
  }
  TPolygon material;
  if (rings.empty()) return material;
  const std::size_t outer =
      static_cast<std::size_t>(std::max_element(areas.begin(), areas.end()) - areas.begin());
  material = rings[outer];
  for (std::size_t i = 0; i < rings.size(); ++i) {
    if (i == outer || !bg::within(rings[i].outer().front(), rings[outer])) continue;
    material.inners().emplace_back(rings[i].outer().rbegin(), rings[i].outer().rend());
  }
  bg::correct(material);
  return material;
}

TPlaced Place(const host::TGksNestedPart& APart, const host::TGksNestPart& AOrigin, double APlateGap) {
  TPlaced placed;
  placed.Name = AOrigin.GetName();
  placed.Outline = Material(AOrigin.GetShapes(), APart.GetBlockTransform());
  bg::envelope(placed.Outline, placed.Box);
  const host::TCompensation& c = AOrigin.GetCompensation();
  placed.Grow = c.Style == 1 ? std::max(c.Outer, 0.0) : 0.0;
  placed.Keep = std::max(APlateGap, AOrigin.GetNestParam().Gap) / 2.0 + placed.Grow;
  placed.MayShare = !AOrigin.GetNestParam().DisableCoedge;
  return placed;
}

// A box around the stretch from AStart to AEnd, ARadius wide on every side.
TPolygon StretchBox(const host::TPoint2D& AStart, const host::TPoint2D& AEnd, double ARadius) {
  const double length = host::Distance(AStart, AEnd);
  const host::TPoint2D d = length > 0.0 ? (AEnd - AStart) * (ARadius / length) : host::TPoint2D{ARadius, 0.0};
  const host::TPoint2D n{-d.Y, d.X};
  TPolygon box;
  for (const host::TPoint2D& p : {AStart - d - n, AEnd + d - n, AEnd + d + n, AStart - d + n})
    bg::append(box.outer(), TPoint(p.X, p.Y));
  bg::correct(box);
  return box;
}

// The zone where the members of one group (the last of AParts) may touch:
// the stretches they share, each of which the layout must record, between
// parts whose parameters allow it.
TSharedZone SharedZone(const host::TGksNestResult& AResult, const std::vector<host::TGksShape*>& AMembers,
                       const std::vector<TPlaced>& AParts, int ASheet, std::vector<std::string>& AFaults) {
  TSharedZone zone;
  double keep = 0.0;
  for (std::size_t k = AParts.size() - AMembers.size(); k < AParts.size(); ++k) keep = std::max(keep, AParts[k].Keep);
  for (const host::TCoedgeLineResult& line : host::TCoedgeCollector::AmongGroup(AMembers, 0.0)) {
    const auto* first = static_cast<const host::TGksNestedPart*>(line.First);
    const auto* second = static_cast<const host::TGksNestedPart*>(line.Second);
    if (!AResult.GetCoedgeRecorder().Related(first, second))
      AFaults.push_back(fmt::format("sheet {}: \"{}\" and \"{}\" share an edge the layout does not record", ASheet,
                                    first->GetOriginPart()->GetName(), second->GetOriginPart()->GetName()));
    // the stretch's chord, grown by its sagitta when it is an arc
    const double sagitta = std::fabs(line.Bulge) * host::Distance(line.Start, line.End) / 2.0;
    zone.Boxes.push_back(StretchBox(line.Start, line.End, 2.0 * keep + sagitta));
    zone.SharedLength += host::Distance(line.Start, line.End);
  }
  return zone;
}

bool BoxesNear(const TBox& A, const TBox& B, double ADistance) {
  return A.min_corner().x() - ADistance <= B.max_corner().x() && B.min_corner().x() - ADistance <= A.max_corner().x() &&
         A.min_corner().y() - ADistance <= B.max_corner().y() && B.min_corner().y() - ADistance <= A.max_corner().y();
}

TMultiPolygon Outside(const TPolygon& APart, const TSharedZone& AZone) {
  TMultiPolygon rest{APart};
  for (const TPolygon& box : AZone.Boxes) {
    TMultiPolygon less;
    bg::difference(rest, box, less);
    rest = std::move(less);
  }
  return rest;
}

// Two parts of one group: they may touch along the stretches they share, so
// their material must not overlap (a sliver thinner than ATol along the
// stretches aside) and away from the stretches they keep their gap.
void CheckSharing(const TPlaced& A, const TPlaced& B, std::size_t AI, std::size_t AJ, const TSharedZone& AZone,
                  int ASheet, double ANeed, double ATol, std::vector<std::string>& AFaults) {
  TMultiPolygon common;
  bg::intersection(A.Outline, B.Outline, common);
  if (bg::area(common) > ATol * std::max(AZone.SharedLength, 1.0)) {
    AFaults.push_back(fmt::format("sheet {}: parts {} \"{}\" and {} \"{}\" overlap", ASheet, AI, A.Name, AJ, B.Name));
    return;
  }
  const TMultiPolygon a = Outside(A.Outline, AZone), b = Outside(B.Outline, AZone);
  if (a.empty() || b.empty()) return;
  const double d = bg::distance(a, b);
  if (d < ANeed)
    AFaults.push_back(fmt::format("sheet {}: parts {} \"{}\" and {} \"{}\" are {:.4f} apart away from the edges "
                                  "they share, less than {:.4f}",
                                  ASheet, AI, A.Name, AJ, B.Name, d, ANeed + ATol));
}

void CheckSheet(const std::vector<TPlaced>& AParts, const std::vector<TSharedZone>& AZones,
                const host::TGksNestPlate& APlate, int ASheet, double ATol, std::vector<std::string>& AFaults) {
  const host::TRect2D plate = APlate.GetShapes().GetBounds();
  const double gap = std::max(APlate.GetGapDist(), 0.0);
  for (std::size_t i = 0; i < AParts.size(); ++i) {
    const TPlaced& a = AParts[i];
    if (bg::num_points(a.Outline) < 4 || !bg::is_valid(a.Outline)) {
      AFaults.push_back(fmt::format("sheet {}: part {} \"{}\" has no valid outline", ASheet, i, a.Name));
      continue;
    }
    // to the plate's edge: the margin, half the plate's gap, and the part's own keep
    const double edge = APlate.GetMargin() + gap / 2.0 + a.Keep - ATol;
    const TBox& b = a.Box;
    if (b.min_corner().x() < plate.Min.X + edge || b.min_corner().y() < plate.Min.Y + edge ||
        b.max_corner().x() > plate.Max.X - edge || b.max_corner().y() > plate.Max.Y - edge)
      AFaults.push_back(fmt::format("sheet {}: part {} \"{}\" ({:.3f},{:.3f})-({:.3f},{:.3f}) is within {:.3f} of "
                                    "the plate's edge",
                                    ASheet, i, a.Name, b.min_corner().x(), b.min_corner().y(), b.max_corner().x(),
                                    b.max_corner().y(), edge + ATol));
    for (std::size_t j = i + 1; j < AParts.size(); ++j) {
      const TPlaced& o = AParts[j];
      const double need = a.Keep + o.Keep - ATol;
      if (!BoxesNear(a.Box, o.Box, need)) continue;
      if (a.Group >= 0 && a.Group == o.Group && a.MayShare && o.MayShare) {
        CheckSharing(a, o, i, j, AZones[static_cast<std::size_t>(a.Group)], ASheet, need, ATol, AFaults);
        continue;
      }
      if (bg::intersects(a.Outline, o.Outline)) {
        AFaults.push_back(fmt::format("sheet {}: parts {} \"{}\" and {} \"{}\" overlap", ASheet, i, a.Name, j, o.Name));
        continue;
      }
      const double d = bg::distance(a.Outline, o.Outline);
      if (d < need)
        AFaults.push_back(fmt::format("sheet {}: parts {} \"{}\" and {} \"{}\" are {:.4f} apart, less than {:.4f}",
                                      ASheet, i, a.Name, j, o.Name, d, need + ATol));
    }
  }
}

// A remnant is cut off the plate's gap clear of every part (its compensation
// included), so what goes back to the rack holds no part.
void CheckRemnant(const std::vector<TPlaced>& AParts, const host::TRect2D& ARemnant, double APlateGap, int ASheet,
                  double ATol, std::vector<std::string>& AFaults) {
  const TBox remnant(TPoint(ARemnant.Min.X, ARemnant.Min.Y), TPoint(ARemnant.Max.X, ARemnant.Max.Y));
  const double gap = std::max(APlateGap, 0.0);
  for (std::size_t i = 0; i < AParts.size(); ++i) {
    const TPlaced& a = AParts[i];
    if (!BoxesNear(a.Box, remnant, gap + a.Grow - ATol)) continue;
    AFaults.push_back(fmt::format("sheet {}: part {} \"{}\" lies within {:.3f} of the remnant", ASheet, i, a.Name,
                                  gap + a.Grow));
  }
}

}  // namespace

TLayoutCheck CheckLayouts(const host::TCADNestDocument& ADocument, double ATol) {
  TLayoutCheck check;
  std::map<const host::TGksNestPlate*, int> used;
  int sheet = 0;
  for (const auto& result : ADocument.NestResults()) {
    ++sheet;
    const host::TGksNestPlate* plate = result->GetPlate();
    if (!plate) {
      check.Faults.push_back(fmt::format("sheet {}: no plate", sheet));
      continue;
    }
    used[plate] += result->GetPlateAmount();
    std::vector<TPlaced> parts;
    for (const auto& s : result->GetShapes()) {
      const auto* p = dynamic_cast<const host::TGksNestedPart*>(s.get());
      if (!p) continue;
      if (!p->GetOriginPart()) {
        check.Faults.push_back(fmt::format("sheet {}: a placed part without its origin part", sheet));
        continue;
      }
      parts.push_back(Place(*p, *p->GetOriginPart(), plate->GetGapDist()));
    }
    std::vector<TSharedZone> zones;
    for (const auto& group : result->GetGroups()) {
      std::vector<host::TGksShape*> members;
      for (const auto& member : *group) {
        if (!member->GetOriginPart()) {
          check.Faults.push_back(fmt::format("sheet {}: a placed part without its origin part", sheet));
          continue;
        }
        parts.push_back(Place(*member, *member->GetOriginPart(), plate->GetGapDist()));
        parts.back().Group = static_cast<int>(zones.size());
        members.push_back(member.get());
      }
      zones.push_back(SharedZone(*result, members, parts, sheet, check.Faults));
    }
    check.Placed += static_cast<int>(parts.size()) * result->GetPlateAmount();
    CheckSheet(parts, zones, *plate, sheet, ATol, check.Faults);
    for (const auto& s : result->GetShapes())
      if (s->LayerName == "Remnant") CheckRemnant(parts, s->GetBounds(), plate->GetGapDist(), sheet, ATol, check.Faults);
  }
  for (const auto& [plate, count] : used)
    if (count > plate->GetAmount())
      check.Faults.push_back(fmt::format("plate \"{}\" used {} times, {} exist", plate->GetName(), count,
                                         plate->GetAmount()));
  return check;
}

}  // namespace app::nesting
