#include "app/drawing/ShapeDrawing.h"

#include <cmath>
#include <memory>

#include <fmt/core.h>

#include "host/model/NestedPart.h"
#include "host/shapes/ShapeText.h"

namespace app::inline drawing {

namespace {

// A block that holds an insert of itself must not recurse for ever.
constexpr int MaxInsertDepth = 32;

void AppendPoint(std::string& AOut, const host::TPoint2D& AP) {
  AppendSvgNumber(AOut, AP.X);
  AOut += ' ';
  AppendSvgNumber(AOut, AP.Y);
}

}  // namespace

std::string EdgesPathData(const std::vector<host::TEdge2D>& AEdges, bool AClose) {
  std::string d;
  const host::TGeTolerance& tol = host::TGeTolerance::DefTol;
  host::TPoint2D start, last;
  bool open = false;
  auto closeChain = [&] {
    if (open && AClose && tol.PointEquals(start, last)) d += " Z";
  };
  for (const host::TEdge2D& e : AEdges) {
    if (!open || !tol.PointEquals(e.Start, last)) {
      closeChain();
      if (!d.empty()) d += ' ';
      d += "M ";
      AppendPoint(d, e.Start);
      start = e.Start;
      open = true;
    }
    if (e.IsArc()) {
      // chord c and sweep s = 4 atan(b) give the radius c / (2 sin(|s|/2))
      const double sweep = host::SweepFromBulge(e.Bulge);
      const double chord = host::Distance(e.Start, e.End);
      const double radius = chord / (2.0 * std::sin(std::fabs(sweep) / 2.0));
      // in the Y-up content group a positive (counter-clockwise) sweep is SVG's sweep-flag 1
      d += " A ";
      AppendSvgNumber(d, radius);
      d += ' ';
      AppendSvgNumber(d, radius);
      d += std::fabs(e.Bulge) > 1.0 ? " 0 1 " : " 0 0 ";
      d += e.Bulge > 0.0 ? "1 " : "0 ";
      AppendPoint(d, e.End);
    } else {
      d += " L ";
      AppendPoint(d, e.End);
    }
    last = e.End;
  }
  closeChain();
  return d;
}

void TShapeDrawer::Collect(const host::TGksShape& AShape, const host::TMatrix2D& AMatrix, int ADepth,
                           TShapesSvg& AOut) {
  if (!AShape.IsActive()) return;
  if (const auto* text = dynamic_cast<const host::TGksText*>(&AShape)) {
    host::TGksText placed = *text;
    placed.Transform(AMatrix);
    AOut.Texts.push_back({placed.InsertPoint, placed.Height, placed.Rotation, placed.Text});
    return;
  }
  if (const auto* insert = dynamic_cast<const host::TGksInsert*>(&AShape)) {
    const TPlacedShapes placed = PlacedShapes(*insert, FBlocks);
    if (!placed.Shapes || ADepth >= MaxInsertDepth) return;
    host::TMatrix2D m = placed.Matrix;
    m.Append(AMatrix);
    for (const auto& s : *placed.Shapes)
      if (--FPlacedLeft >= 0) Collect(*s, m, ADepth + 1, AOut);
    return;
  }
  std::vector<host::TEdge2D> edges;
  AShape.GetEdges(edges);
  if (!AMatrix.IsIdentity()) host::TransformEdges(edges, AMatrix);
  const bool closed = AShape.IsClosed();
  std::string& out = closed ? AOut.Contours : AOut.Lines;
  const std::string d = EdgesPathData(edges, closed);
  if (d.empty()) return;
  if (!out.empty()) out += ' ';
  out += d;
}

TShapesSvg TShapeDrawer::Draw(const host::TGksShapes& AShapes, const host::TMatrix2D& AMatrix) {
  TShapesSvg out;
  for (const auto& s : AShapes) Collect(*s, AMatrix, 0, out);
  return out;
}

void TShapeDrawer::Add(const host::TGksShape& AShape, TShapesSvg& AInto, const host::TMatrix2D& AMatrix) {
  Collect(AShape, AMatrix, 0, AInto);
}

void AppendShapes(const TSvgDrawing& ASvg, pugi::xml_node AParent, const TShapesSvg& ADrawing,
                  const std::string& AClass, const std::string& AFillStyle) {
  if (pugi::xml_node p = ASvg.AddPath(AParent, ADrawing.Contours, AClass)) {
    p.append_attribute("fill-rule") = "evenodd";
    if (!AFillStyle.empty()) p.append_attribute("style") = AFillStyle.c_str();
  }
  ASvg.AddPath(AParent, ADrawing.Lines, AClass + "-lines");
  // a text's height is its capitals' height, as CAD programs and the DXF
  // export give it; a sans-serif font's capitals are about 0.72 of its size
  constexpr double CapHeight = 0.72;
  for (const TShapesSvg::TText& t : ADrawing.Texts)
    ASvg.AddText(AParent, t.At, t.Height / CapHeight, t.Rotation, t.Text, AClass + "-text");
}

}  // namespace app::drawing