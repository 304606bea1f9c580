#include "host/jobs/DxfShapes.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <utility>

#include "host/core/Exceptions.h"
#include "host/jobs/DxfBlockCycles.h"
#include "host/jobs/DxfCurves.h"
#include "host/shapes/ShapeTypes.h"
#include "host/text/Codepage.h"

namespace host::inline jobs {

namespace {

constexpr double DegToRad = Pi / 180.0;

// A text value as UTF-8: the \U+XXXX escapes of releases before 2007 and the
// %%c, %%d, %%p codes decoded; bytes that are not UTF-8 read as Windows-1252,
// the code page of such files.
std::string DecodeText(const std::string& AValue) {
  const std::string text = IsStrictUtf8(AValue) ? AValue : DecodeCodePage(AValue, "CP1252");
  std::string out;
  auto appendCode = [&out](unsigned ACode) {
    if (ACode < 0x80) {
      out += static_cast<char>(ACode);
    } else if (ACode < 0x800) {
      out += static_cast<char>(0xC0 | (ACode >> 6));
      out += static_cast<char>(0x80 | (ACode & 0x3F));
    } else {
      out += static_cast<char>(0xE0 | (ACode >> 12));
      out += static_cast<char>(0x80 | ((ACode >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (ACode & 0x3F));
    }
  };
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text.compare(i, 3, "\\U+") == 0 && i + 7 <= text.size() &&
        std::all_of(text.begin() + static_cast<long>(i) + 3, text.begin() + static_cast<long>(i) + 7,
                    [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; })) {
      const unsigned code = static_cast<unsigned>(std::stoul(text.substr(i + 3, 4), nullptr, 16));
      // a surrogate half is no character of its own
      appendCode(code >= 0xD800 && code <= 0xDFFF ? 0xFFFD : code);
      i += 6;
    } else if (text.compare(i, 2, "%%") == 0 && i + 2 < text.size()) {
      const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(text[i + 2])));
      if (c == 'c') appendCode(0x2300);       // diameter
      else if (c == 'd') appendCode(0xB0);    // degree
      else if (c == 'p') appendCode(0xB1);    // plus-minus
      else if (c == '%') out += '%';
      else out.append(text, i, 3);
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

// The number of characters of UTF-8 text AText.
std::size_t Characters(const std::string& AText) {
  return static_cast<std::size_t>(
      std::count_if(AText.begin(), AText.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

// A TEXT entity: its base line starts at the first point, unless its
// alignment (groups 72 and 73) places it by the second point, where the
// base line's start lies as far off as the text's estimated width (0.6 of
// the height a character, as the host estimates bounds) and its height make.
std::unique_ptr<TGksText> Text(const TDxfEntity& AEntity) {
  auto text = std::make_unique<TGksText>();
  text->InsertPoint = {AEntity.Number(10), AEntity.Number(20)};
  text->Height = AEntity.Number(40, 1.0);
  text->Rotation = AEntity.Number(50) * DegToRad;
  text->Text = DecodeText(AEntity.Text(1));
  const int horizontal = AEntity.Integer(72, 0), vertical = AEntity.Integer(73, 0);
  const TPoint2D second{AEntity.Number(11, text->InsertPoint.X), AEntity.Number(21, text->InsertPoint.Y)};
  if (horizontal == 3 || horizontal == 5) {
    // aligned or fitted between the two points: the base line runs from the first to the second
    if (second != text->InsertPoint) text->Rotation = std::atan2(second.Y - text->InsertPoint.Y, second.X - text->InsertPoint.X);
    return text;
  }
  if (horizontal == 0 && vertical == 0) return text;
  const double width = 0.6 * text->Height * static_cast<double>(Characters(text->Text));
  const double along = horizontal == 1 || horizontal == 4 ? -width / 2.0 : horizontal == 2 ? -width : 0.0;
  const double up = vertical == 3 ? -text->Height : vertical == 2 || horizontal == 4 ? -text->Height / 2.0 : 0.0;
  const double c = std::cos(text->Rotation), s = std::sin(text->Rotation);
  text->InsertPoint = second + TPoint2D{along * c - up * s, along * s + up * c};
  return text;
}

// Turns the entities of a drawing into shapes, inserts expanded.
class TConverter {
 public:
  TConverter(const TDxfFile& AFile, TGksShapes& AOut, std::vector<std::string>& AProblems)
      : FFile(AFile), FOut(AOut), FProblems(AProblems), FCyclic(BlocksInCycles(AFile)) {}

  void Entities(const std::vector<TDxfEntity>& AEntities, const TMatrix2D& AMatrix, const std::string& AInsertLayer,
                int ADepth) {
    for (const TDxfEntity& e : AEntities) Entity(e, AMatrix, AInsertLayer, ADepth);
  }

 private:
  void Entity(const TDxfEntity& AEntity, const TMatrix2D& AMatrix, const std::string& AInsertLayer, int ADepth);
  void Insert(const TDxfEntity& AEntity, const TMatrix2D& AMatrix, const std::string& ALayer, int ADepth);

  // The transform of an entity whose points are in its object coordinate
  // system: a mirror in X for the extrusion (0, 0, -1) that mirrored
  // drawings carry; false for an extrusion off the Z axis.
  static bool ObjectSystem(const TDxfEntity& AEntity, TMatrix2D& AMatrix) {
    const double x = AEntity.Number(210, 0.0), y = AEntity.Number(220, 0.0), z = AEntity.Number(230, 1.0);
    if (std::fabs(x) > 1e-9 || std::fabs(y) > 1e-9 || z == 0.0) return false;
    AMatrix.Reset();
    if (z < 0.0) AMatrix.Scale(-1.0, 1.0);
    return true;
  }

  void Problem(const TDxfEntity& AEntity, const std::string& ALayer, const std::string& AWhy) {
    FProblems.push_back(AEntity.Type + " at " + AEntity.Where() + " on layer \"" + ALayer + "\": " + AWhy);
  }

  // Adds AShape of AEntity in the entity's coordinates, placed by AMatrix;
  // a shape that its inserts' scales take beyond the numbers is left out.
  void Add(const TDxfEntity& AEntity, std::unique_ptr<TGksShape> AShape, const TMatrix2D& AMatrix,
           const std::string& ALayer) {
    if (++FMade > MaxDxfShapes)
      throw EReadError("the drawing makes more than " + std::to_string(MaxDxfShapes) + " shapes");
    AShape->LayerName = ALayer;
    if (std::unique_ptr<TGksShape> image = AShape->TransformOrReplace(AMatrix)) AShape = std::move(image);
    const TRect2D b = AShape->GetBounds();
    if (!std::isfinite(b.Min.X) || !std::isfinite(b.Min.Y) || !std::isfinite(b.Max.X) || !std::isfinite(b.Max.Y))
      return Problem(AEntity, ALayer, "placed, its coordinates are no finite numbers (inserts scale it too far); left out");
    FOut.Add(std::move(AShape));
  }

  // Counts APoints against the drawing's budget of points.
  void ChargePoints(std::size_t APoints) {
    if (APoints > FPointsLeft)
      throw EReadError("the drawing's polylines and curves need more than " + std::to_string(MaxDxfPoints) +
                       " points");
    FPointsLeft -= APoints;
  }

  void AddPath(const TDxfEntity& AEntity, std::vector<TBulgeVertex> AVertices, bool AClosed, const TMatrix2D& AMatrix,
               const std::string& ALayer, bool ACharge = true) {
    if (ACharge) ChargePoints(AVertices.size());
    auto poly = std::make_unique<TGksPolyline>();
    poly->Vertices = std::move(AVertices);
    poly->Closed = AClosed;
    Add(AEntity, std::move(poly), AMatrix, ALayer);
  }

  // A drawing's 3D entities lying flat are read flattened; one whose heights
  // differ is said.
  void Heights(const TDxfEntity& AEntity, const std::string& ALayer, double AFrom, double ATo) {
    auto text = [](double AValue) {
      char out[32];
      return std::string(out, std::to_chars(out, out + sizeof out, AValue).ptr);
    };
    if (ATo - AFrom > 1e-9)
      Problem(AEntity, ALayer, "its points lie at heights from " + text(AFrom) + " to " + text(ATo) +
                                   "; flattened onto the XY plane");
  }

  // The chord tolerance in the entity's own units under AMatrix.
  static double Tolerance(const TMatrix2D& AMatrix) {
    return AMatrix.SourceTolerance(DxfChordTolerance);
  }

  const TDxfFile& FFile;
  TGksShapes& FOut;
  std::vector<std::string>& FProblems;
  const std::set<std::string> FCyclic;  // blocks that insert themselves
  long FMade = 0;
  long FVisited = 0;
  std::size_t FPointsLeft = MaxDxfPoints;
};

void TConverter::Entity(const TDxfEntity& AEntity, const TMatrix2D& AMatrix, const std::string& AInsertLayer,
                        int ADepth) {
  // blocks that place blocks multiply what is visited, whether or not it makes shapes
  if (++FVisited > MaxDxfShapes)
    throw EReadError("the drawing's blocks place more than " + std::to_string(MaxDxfShapes) + " entities");
  std::string layer = AEntity.Text(8, "0");
  // what a block draws on layer 0 takes the layer of the insert placing it
  if (layer == "0" && !AInsertLayer.empty()) layer = AInsertLayer;
  const std::string& type = AEntity.Type;
  if (AEntity.Integer(67, 0) == 1) return Problem(AEntity, layer, "drawn in paper space, not part geometry; left out");

  if (type == "LINE" || type == "3DLINE") {
    auto line = std::make_unique<TGksLine>(TPoint2D{AEntity.Number(10), AEntity.Number(20)},
                                           TPoint2D{AEntity.Number(11), AEntity.Number(21)});
    const double z0 = AEntity.Number(30), z1 = AEntity.Number(31);
    Heights(AEntity, layer, std::min(z0, z1), std::max(z0, z1));
    return Add(AEntity, std::move(line), AMatrix, layer);
  }
  if (type == "SPLINE" || type == "ELLIPSE") {
    TPolyPoints points;
    const std::string why = type == "SPLINE" ? FlattenSpline(AEntity, Tolerance(AMatrix), points)
                                             : FlattenEllipse(AEntity, Tolerance(AMatrix), points);
    // the work is done whether or not the curve is used
    ChargePoints(points.Vertices.size());
    if (!why.empty()) return Problem(AEntity, layer, why + "; left out");
    return AddPath(AEntity, std::move(points.Vertices), points.Closed, AMatrix, layer, false);
  }

  const bool planar = type == "ARC" || type == "CIRCLE" || type == "LWPOLYLINE" || type == "POLYLINE" ||
                      type == "TEXT" || type == "INSERT";
  if (!planar) return Problem(AEntity, layer, "this kind of entity is not supported; left out");
  // a 3D polyline's vertices are in world coordinates, not the entity's own
  const bool world = type == "POLYLINE" && (AEntity.Integer(70, 0) & 8) != 0;
  TMatrix2D m;
  if (!world && !ObjectSystem(AEntity, m)) return Problem(AEntity, layer, "not drawn in the XY plane; left out");
  m.Append(AMatrix);

  if (type == "ARC" || type == "CIRCLE") {
    const double radius = AEntity.Number(40);
    if (!(radius > 0.0)) return Problem(AEntity, layer, "radius is not positive; left out");
    const TPoint2D centre{AEntity.Number(10), AEntity.Number(20)};
    if (type == "CIRCLE") return Add(AEntity, std::make_unique<TGksCircle>(centre, radius), m, layer);
    auto arc = std::make_unique<TGksArc>();
    arc->Center = centre;
    arc->Radius = radius;
    arc->StartAngle = NormalizeAngle(AEntity.Number(50) * DegToRad);
    arc->EndAngle = NormalizeAngle(AEntity.Number(51) * DegToRad);
    return Add(AEntity, std::move(arc), m, layer);
  }
  if (type == "LWPOLYLINE" || type == "POLYLINE") {
    TPolyPoints points;
    const std::string why = PolylineVertices(AEntity, points);
    if (!why.empty()) return Problem(AEntity, layer, why + "; left out");
    if (world) Heights(AEntity, layer, points.ZFrom, points.ZTo);
    return AddPath(AEntity, std::move(points.Vertices), points.Closed, m, layer);
  }
  if (type == "TEXT") return Add(AEntity, Text(AEntity), m, layer);
  Insert(AEntity, m, layer, ADepth);
}

void TConverter::Insert(const TDxfEntity& AEntity, const TMatrix2D& AMatrix, const std::string& ALayer, int ADepth) {
  const std::string name = AEntity.Text(2);
  const auto block = FFile.Blocks.find(name);
  if (block == FFile.Blocks.end()) return Problem(AEntity, ALayer, "block \"" + name + "\" is not defined; left out");
  if (FCyclic.count(name) > 0)
    return Problem(AEntity, ALayer, "block \"" + name + "\" inserts itself (directly or through other blocks); left out");
  if (ADepth >= MaxDxfInsertDepth)
    return Problem(AEntity, ALayer, "blocks nest deeper than " + std::to_string(MaxDxfInsertDepth) + "; left out");
  if (AEntity.Attributes > 0)
    Problem(AEntity, ALayer, std::to_string(AEntity.Attributes) + " attribute text(s) of block \"" + name +
                                 "\" are not supported; left out");
  const int columns = std::max(AEntity.Integer(70, 1), 1), rows = std::max(AEntity.Integer(71, 1), 1);
  if (static_cast<long>(columns) * rows > MaxDxfShapes)
    throw EReadError("an insert of block \"" + name + "\" places more than " + std::to_string(MaxDxfShapes) +
                     " copies");
  const double xScale = AEntity.Number(41, 1.0), yScale = AEntity.Number(42, 1.0);
  if (xScale == 0.0 || yScale == 0.0) return Problem(AEntity, ALayer, "a scale of 0 draws nothing; left out");
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < columns; ++c) {
      // base point to the origin, scale, the array's spacing, rotation, insert point
      TMatrix2D m;
      m.Translate({-block->second.BaseX, -block->second.BaseY});
      m.Scale(xScale, yScale);
      m.Translate({c * AEntity.Number(44), r * AEntity.Number(45)});
      m.Rotate(AEntity.Number(50) * DegToRad);
      m.Translate({AEntity.Number(10), AEntity.Number(20)});
      m.Append(AMatrix);
      Entities(block->second.Entities, m, ALayer, ADepth + 1);
    }
}

}  // namespace

double DxfUnitsToMillimetres(int AInsUnits, int AMeasurement) {
  switch (AInsUnits) {
    case 0: return AMeasurement == 0 ? 25.4 : 1.0;
    case 1: return 25.4;                 // inches
    case 2: return 304.8;                // feet
    case 4: return 1.0;                  // millimetres
    case 5: return 10.0;                 // centimetres
    case 6: return 1000.0;               // metres
    case 8: return 25.4e-6;              // microinches
    case 9: return 0.0254;               // mils
    case 10: return 914.4;               // yards
    case 13: return 0.001;               // microns
    case 14: return 100.0;               // decimetres
    case 21: return 1200.0 / 3937.0 * 1000.0;  // US survey feet
    case 22: return 100.0 / 3937.0 * 1000.0;   // US survey inches
    default: return 0.0;
  }
}

TDxfShapesResult DxfShapes(const TDxfFile& AFile, TGksShapes& AShapes) {
  const double unit = DxfUnitsToMillimetres(AFile.InsUnits, AFile.Measurement);
  if (unit <= 0.0)
    throw EReadError("the drawing's units ($INSUNITS " + std::to_string(AFile.InsUnits) +
                     ") are no unit a part is drawn in");
  TDxfShapesResult result;
  TMatrix2D toMillimetres;
  toMillimetres.Scale(unit, unit);
  TConverter(AFile, AShapes, result.Problems).Entities(AFile.Entities, toMillimetres, "", 0);
  return result;
}

}  // namespace host::jobs
