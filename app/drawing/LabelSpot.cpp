#include "app/drawing/LabelSpot.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <optional>
#include <tuple>
#include <utility>

#include "app/cutting/Contours.h"
#include "host/model/PlacedParts.h"

namespace app::inline drawing {

namespace {

// Cells along the longer side of a part's mask: fine enough for the narrow
// legs of a bracket, small enough to make in a blink.
constexpr int MaskCells = 128;
// Candidates: a Grid x Grid lattice of cell centres over the bounds (its
// middle one the bounds' centre); each is sized by halving Steps times.
constexpr int Grid = 7;
constexpr int Steps = 6;

host::TRect2D BoxAbout(const host::TPoint2D& ACentre, const host::TPoint2D& ASize) {
  host::TRect2D r;
  r.Include(ACentre - ASize * 0.5);
  r.Include(ACentre + ASize * 0.5);
  return r;
}

// The box a label's letters and their halo cover: a glyph is about 0.6 of
// the size wide, the letters and halo about 0.85 of it high, and a little is
// kept free around them (the box FitText
// fits into keeps a margin beyond this).
host::TPoint2D InkSize(std::size_t AGlyphs, const TTextFit& AFit) {
  const double along = (0.6 * static_cast<double>(AGlyphs) + 0.3) * AFit.Size, across = AFit.Size;
  return AFit.Turned ? host::TPoint2D{across, along} : host::TPoint2D{along, across};
}

bool Overlap(const host::TRect2D& P, const host::TRect2D& Q) {
  return !P.Empty && !Q.Empty && P.Min.X < Q.Max.X && Q.Min.X < P.Max.X && P.Min.Y < Q.Max.Y && Q.Min.Y < P.Max.Y;
}

std::optional<host::TMatrix2D> Inverse(const host::TMatrix2D& M) {
  const double det = M.Determinant();
  if (!(std::fabs(det) > 0.0) || !std::isfinite(det)) return std::nullopt;
  // the inverse of x' = A x + C y + E, y' = B x + D y + F
  host::TMatrix2D inv;
  inv.A = M.D / det;
  inv.B = -M.B / det;
  inv.C = -M.C / det;
  inv.D = M.A / det;
  inv.E = (M.C * M.F - M.D * M.E) / det;
  inv.F = (M.B * M.E - M.A * M.F) / det;
  return inv;
}

// The grid's cells nearest its centre first, so that of equal spots the most central wins.
const std::vector<std::pair<int, int>>& CandidateOrder() {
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
  return order;
}

host::TPoint2D CandidateAt(const host::TRect2D& ABounds, const std::pair<int, int>& ACell) {
  return {ABounds.Min.X + (ACell.first + 0.5) / Grid * ABounds.Width(),
          ABounds.Min.Y + (ACell.second + 0.5) / Grid * ABounds.Height()};
}

// A placed part as the search sees it.
struct TPlacedMask {
  const TMaterialMask* Mask = nullptr;  // null without closed contours
  host::TMatrix2D Inverse;
  host::TRect2D Bounds;
};

// The largest label of AGlyphs on the material of APart, its centre as an
// offset from the bounds' centre; size 0 when none of at least AMin fits.
TLabelSpot SpotOnMaterial(const TPlacedMask& APart, std::size_t AGlyphs, double AMin, double AMax) {
  const host::TRect2D& bounds = APart.Bounds;
  const TTextFit whole = FitText(bounds, AGlyphs, AMax);
  const host::TPoint2D middle = (bounds.Min + bounds.Max) * 0.5;
  if (!(whole.Size >= AMin) || whole.Size <= 0.0 || !APart.Mask) return {{}, {}};
  const auto fits = [&](const host::TPoint2D& AAt, double ASize) {
    return APart.Mask->Holds(APart.Inverse, BoxAbout(AAt, InkSize(AGlyphs, {ASize, whole.Turned})));
  };
  if (fits(middle, whole.Size)) return {{}, whole};
  TLabelSpot best{{}, {0.0, whole.Turned}};
  for (const auto& cell : CandidateOrder()) {
    const host::TPoint2D at = CandidateAt(bounds, cell);
    // only a spot that beats the best so far at the least size is sized
    const double floor = std::max(AMin, best.Fit.Size);
    if (!fits(at, floor)) continue;
    if (fits(at, whole.Size)) return {at - middle, whole};
    double low = floor, high = whole.Size;
    for (int step = 0; step < Steps && high - low > 1e-9; ++step) {
      const double mid = 0.5 * (low + high);
      (fits(at, mid) ? low : high) = mid;
    }
    if (low > best.Fit.Size) best = {at - middle, {low, whole.Turned}};
  }
  return best.Fit.Size >= AMin ? best : TLabelSpot{{}, {}};
}

}  // namespace

TMaterialMask::TMaterialMask(const host::TGksShapes& AShapes, double AMinCell) {
  const host::TRect2D b = AShapes.GetBounds();
  if (b.Empty) return;
  const double side = std::max(b.Width(), b.Height());
  if (!(side > 0.0) || !std::isfinite(side)) return;
  FCell = std::max(side / MaskCells, std::isfinite(AMinCell) ? AMinCell : 0.0);
  const std::vector<cutting::TContour> contours = cutting::ClosedContours(AShapes, host::TMatrix2D(), FCell / 4.0);
  if (contours.empty()) return;
  host::TRect2D bounds;
  for (const cutting::TContour& c : contours) {
    bounds.Include(c.Bounds.Min);
    bounds.Include(c.Bounds.Max);
  }
  // a cell of clear border all round
  FOrigin = bounds.Min - host::TPoint2D{FCell, FCell};
  FColumns = static_cast<int>(std::ceil(bounds.Width() / FCell)) + 2;
  FRows = static_cast<int>(std::ceil(bounds.Height() / FCell)) + 2;
  const auto columns = static_cast<std::size_t>(FColumns), rows = static_cast<std::size_t>(FRows);

  // which grid corners lie inside an odd number of contours: each edge adds
  // its crossings to the rows of corners it spans, then each row is filled
  // between pairs of crossings
  std::vector<std::vector<double>> crossings(rows + 1);
  for (const cutting::TContour& c : contours)
    for (std::size_t i = 0, k = c.Points.size() - 1; i < c.Points.size(); k = i++) {
      const host::TPoint2D& p = c.Points[i];
      const host::TPoint2D& q = c.Points[k];
      if (p.Y == q.Y) continue;
      const double low = std::min(p.Y, q.Y), high = std::max(p.Y, q.Y);
      // the rows y with low <= y < high: the half-open rule counts a vertex on a row once
      const double first = std::max(std::ceil((low - FOrigin.Y) / FCell), 0.0);
      for (double j = first; j <= static_cast<double>(rows); ++j) {
        const double y = FOrigin.Y + j * FCell;
        if (y >= high) break;
        if ((p.Y > y) != (q.Y > y))
          crossings[static_cast<std::size_t>(j)].push_back(p.X + (y - p.Y) * (q.X - p.X) / (q.Y - p.Y));
      }
    }
  std::vector<char> inside((columns + 1) * (rows + 1), 0);
  for (std::size_t j = 0; j <= rows; ++j) {
    std::vector<double>& row = crossings[j];
    std::sort(row.begin(), row.end());
    for (std::size_t n = 0; n + 1 < row.size(); n += 2) {
      const double from = std::max(std::ceil((row[n] - FOrigin.X) / FCell), 0.0);
      const double to = std::min(std::floor((row[n + 1] - FOrigin.X) / FCell), static_cast<double>(columns));
      if (from <= to)
        std::fill_n(inside.begin() + static_cast<std::ptrdiff_t>(j * (columns + 1) + static_cast<std::size_t>(from)),
                    static_cast<std::size_t>(to) - static_cast<std::size_t>(from) + 1, char{1});
    }
  }
  // the cells an outline passes through, walked in steps of a quarter cell
  std::vector<char> crossed(columns * rows, 0);
  const auto mark = [&](const host::TPoint2D& AP) {
    const double i = std::floor((AP.X - FOrigin.X) / FCell), j = std::floor((AP.Y - FOrigin.Y) / FCell);
    if (i >= 0 && j >= 0 && i < FColumns && j < FRows)
      crossed[static_cast<std::size_t>(j) * columns + static_cast<std::size_t>(i)] = 1;
  };
  for (const cutting::TContour& c : contours)
    for (std::size_t i = 0, k = c.Points.size() - 1; i < c.Points.size(); k = i++) {
      const host::TPoint2D& p = c.Points[k];
      const host::TPoint2D d = c.Points[i] - p;
      const int steps = static_cast<int>(std::ceil(std::hypot(d.X, d.Y) / (FCell / 4.0)));
      for (int s = 0; s <= steps; ++s) mark(p + d * (steps > 0 ? static_cast<double>(s) / steps : 0.0));
    }

  // summed-area tables, a row's running sum added to the row above
  FNotFull.assign((columns + 1) * (rows + 1), 0);
  FTouched.assign((columns + 1) * (rows + 1), 0);
  for (std::size_t j = 0; j < rows; ++j) {
    const char* low = &inside[j * (columns + 1)];
    const char* high = low + columns + 1;
    const char* line = &crossed[j * columns];
    int* notFull = &FNotFull[(j + 1) * (columns + 1)];
    int* touched = &FTouched[(j + 1) * (columns + 1)];
    const int* notFullAbove = notFull - (columns + 1);
    const int* touchedAbove = touched - (columns + 1);
    int notFullRow = 0, touchedRow = 0;
    for (std::size_t i = 0; i < columns; ++i) {
      const int corners = low[i] + low[i + 1] + high[i] + high[i + 1];
      const bool crossing = line[i] != 0;
      notFullRow += crossing || corners < 4 ? 1 : 0;
      touchedRow += crossing || corners > 0 ? 1 : 0;
      notFull[i + 1] = notFullAbove[i + 1] + notFullRow;
      touched[i + 1] = touchedAbove[i + 1] + touchedRow;
    }
  }
}

TMaterialMask::TRange TMaterialMask::Cells(const host::TMatrix2D& AInverse, const host::TRect2D& ABox) const {
  host::TRect2D r;
  for (const host::TPoint2D& p : {ABox.Min, ABox.Max, host::TPoint2D{ABox.Min.X, ABox.Max.Y},
                                  host::TPoint2D{ABox.Max.X, ABox.Min.Y}})
    r.Include(AInverse.Apply(p));
  const auto cell = [this](double AValue, double AOrigin) {
    const double c = std::floor((AValue - AOrigin) / FCell);
    return static_cast<int>(std::clamp(c, -1.0, static_cast<double>(std::max(FColumns, FRows)) + 1.0));
  };
  TRange out{cell(r.Min.X, FOrigin.X), cell(r.Min.Y, FOrigin.Y), cell(r.Max.X, FOrigin.X), cell(r.Max.Y, FOrigin.Y),
             false};
  out.Inside = out.I0 >= 0 && out.J0 >= 0 && out.I1 < FColumns && out.J1 < FRows;
  return out;
}

int TMaterialMask::Count(const std::vector<int>& ATable, const TRange& ARange) const {
  const int i0 = std::max(ARange.I0, 0), j0 = std::max(ARange.J0, 0);
  const int i1 = std::min(ARange.I1, FColumns - 1), j1 = std::min(ARange.J1, FRows - 1);
  if (i0 > i1 || j0 > j1) return 0;
  const auto w = static_cast<std::size_t>(FColumns) + 1;
  const auto at = [&](int I, int J) { return ATable[static_cast<std::size_t>(J) * w + static_cast<std::size_t>(I)]; };
  return at(i1 + 1, j1 + 1) - at(i0, j1 + 1) - at(i1 + 1, j0) + at(i0, j0);
}

bool TMaterialMask::Holds(const host::TMatrix2D& AInverse, const host::TRect2D& ABox) const {
  if (!Known()) return false;
  const TRange r = Cells(AInverse, ABox);
  return r.Inside && Count(FNotFull, r) == 0;
}

bool TMaterialMask::Clear(const host::TMatrix2D& AInverse, const host::TRect2D& ABox) const {
  return !Known() || Count(FTouched, Cells(AInverse, ABox)) == 0;
}

TPlacedShapes LabelGeometry(const host::TGksNestedPart& APart, const host::TGksCADBlockTable* ABlocks) {
  const TPlacedShapes own = PlacedShapes(APart, ABlocks);
  if (APart.GetShapeCount() == 0) return own;
  const host::TGksShapes* block = APart.BlockShapes;
  if (!block && ABlocks)
    if (const host::TGksBlock* named = ABlocks->BlockByName(APart.BlockName)) block = &named->GetShapes();
  if (!block) return own;
  const TPlacedShapes viaBlock{block, APart.GetBlockTransform()};
  const host::TRect2D a = PlacedBounds(own), b = PlacedBounds(viaBlock);
  if (a.Empty || b.Empty) return own;
  const double tol = 1e-3 * std::max(a.Width(), a.Height()) + 1e-6;
  const bool same = std::fabs(a.Min.X - b.Min.X) <= tol && std::fabs(a.Min.Y - b.Min.Y) <= tol &&
                    std::fabs(a.Max.X - b.Max.X) <= tol && std::fabs(a.Max.Y - b.Max.Y) <= tol;
  return same ? viaBlock : own;
}

std::vector<TPlacedLabel> PlaceLabels(const host::TCADNestDocument& ADocument, const host::TGksNestResult& AResult,
                                      const std::vector<std::string>& ANames, const std::vector<std::string>& ANumbers,
                                      const TTextSizes& ASizes) {
  const std::vector<const host::TGksNestedPart*> parts = host::PlacedPartsOf(AResult);
  std::map<const host::TGksShapes*, std::unique_ptr<TMaterialMask>> masks;
  // geometry held for one look-up only: its address may come again for another
  std::vector<std::unique_ptr<TMaterialMask>> heldMasks;
  std::vector<TPlacedMask> placed(parts.size());
  for (std::size_t i = 0; i < parts.size(); ++i) {
    const TPlacedShapes g = LabelGeometry(*parts[i], &ADocument.Blocks());
    placed[i].Bounds = PlacedBounds(g);
    const std::optional<host::TMatrix2D> inverse = Inverse(g.Matrix);
    if (!g.Shapes || !inverse) continue;
    std::unique_ptr<TMaterialMask>& mask = g.Held ? heldMasks.emplace_back() : masks[g.Shapes];
    // a cell a sixteenth of the least label's size tells its spot well enough
    if (!mask) mask = std::make_unique<TMaterialMask>(*g.Shapes, ASizes.Smallest / 16.0);
    if (mask->Known()) placed[i].Mask = mask.get();
    placed[i].Inverse = *inverse;
  }

  // one search per shapes, turn and label: the spot as an offset from the bounds' centre
  using TKey = std::tuple<const TMaterialMask*, double, double, double, double, std::size_t>;
  std::map<TKey, TLabelSpot> found;
  std::vector<TPlacedLabel> out;
  const auto free = [&](const host::TRect2D& ABox) {
    for (const TPlacedLabel& l : out)
      if (Overlap(l.Box, ABox)) return false;
    return true;
  };
  const auto onMaterial = [&](std::size_t APart, const std::string& AText, bool ANumber) {
    const TPlacedMask& p = placed[APart];
    if (!p.Mask || AText.empty()) return false;
    const std::size_t glyphs = Utf8Length(AText);
    const host::TMatrix2D& m = p.Inverse;
    const TKey key{p.Mask, m.A, m.B, m.C, m.D, glyphs};
    auto at = found.find(key);
    if (at == found.end()) at = found.emplace(key, SpotOnMaterial(p, glyphs, ASizes.Smallest, ASizes.Normal)).first;
    const TLabelSpot& spot = at->second;
    if (!(spot.Fit.Size >= ASizes.Smallest)) return false;
    const host::TPoint2D centre = (p.Bounds.Min + p.Bounds.Max) * 0.5 + spot.Centre;
    const host::TRect2D box = BoxAbout(centre, InkSize(glyphs, spot.Fit));
    if (!free(box)) return false;
    out.push_back({APart, AText, ANumber, centre, spot.Fit, box});
    return true;
  };
  // a spot within the part's bounds that touches no part's material and no label
  const auto inFreeSpot = [&](std::size_t APart, const std::string& AText) {
    const TPlacedMask& p = placed[APart];
    if (AText.empty() || p.Bounds.Empty) return false;
    const TTextFit fit{ASizes.Smallest, false};
    const host::TPoint2D size = InkSize(Utf8Length(AText), fit);
    const auto clear = [&](const host::TRect2D& ABox) {
      for (const TPlacedMask& other : placed)
        if (Overlap(other.Bounds, ABox) && !(other.Mask ? other.Mask->Clear(other.Inverse, ABox) : false))
          return false;
      return free(ABox);
    };
    for (const auto& cell : CandidateOrder()) {
      const host::TPoint2D at = CandidateAt(p.Bounds, cell);
      const host::TRect2D box = BoxAbout(at, size);
      if (!p.Bounds.ContainsRect(box) || !clear(box)) continue;
      out.push_back({APart, AText, true, at, fit, box});
      return true;
    }
    return false;
  };
  for (std::size_t i = 0; i < parts.size(); ++i) {
    const std::string& name = i < ANames.size() ? ANames[i] : std::string();
    const std::string& number = i < ANumbers.size() ? ANumbers[i] : std::string();
    if (onMaterial(i, name, false) || onMaterial(i, number, true)) continue;
    inFreeSpot(i, number.empty() ? name : number);
  }
  return out;
}

}  // namespace app::drawing
