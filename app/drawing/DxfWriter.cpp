#include "app/drawing/DxfWriter.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <tuple>
#include <utility>
#include <vector>

#include <fmt/core.h>

#include "host/core/AtomicFile.h"
#include "host/text/Codepage.h"

namespace app::inline drawing {

namespace {

// Handles of the objects every drawing holds; layers follow from FirstLayer,
// entities from FirstEntity.
enum : std::uint32_t {
  HBlockRecordTable = 0x1,
  HLayerTable = 0x2,
  HStyleTable = 0x3,
  HLtypeTable = 0x5,
  HViewTable = 0x6,
  HUcsTable = 0x7,
  HVportTable = 0x8,
  HAppidTable = 0x9,
  HDimstyleTable = 0xA,
  HActiveVport = 0xB,
  HRootDictionary = 0xC,
  HGroupDictionary = 0xD,
  HLtypeByBlock = 0xE,
  HLtypeByLayer = 0xF,
  HLtypeContinuous = 0x10,
  HStyleStandard = 0x11,
  HAppidAcad = 0x12,
  HDimstyleStandard = 0x13,
  HModelSpaceRecord = 0x14,
  HPaperSpaceRecord = 0x15,
  HModelSpaceBlock = 0x16,
  HModelSpaceEnd = 0x17,
  HPaperSpaceBlock = 0x18,
  HPaperSpaceEnd = 0x19,
  HLayoutDictionary = 0x1A,
  HModelLayout = 0x1B,
  HPaperLayout = 0x1C,
  HPlotStyleDictionary = 0x1D,
  HPlotStyleNormal = 0x1E,
  FirstLayer = 0x20,
  FirstEntity = 0x400,
};

constexpr double RadToDeg = 180.0 / host::Pi;

std::string Hex(std::uint32_t AHandle) { return fmt::format("{:X}", AHandle); }

// Group code and value, each on its own line.
void Pair(std::string& AOut, int ACode, std::string_view AValue) {
  AOut += fmt::format("{:>3}\n", ACode);
  AOut += AValue;
  AOut += '\n';
}
void Pair(std::string& AOut, int ACode, int AValue) { Pair(AOut, ACode, std::to_string(AValue)); }
void Num(std::string& AOut, int ACode, double AValue) { Pair(AOut, ACode, DxfNumber(AValue)); }
void Handle(std::string& AOut, int ACode, std::uint32_t AHandle) { Pair(AOut, ACode, Hex(AHandle)); }
void Point(std::string& AOut, int ACode, const host::TPoint2D& AP) {
  Num(AOut, ACode, AP.X);
  Num(AOut, ACode + 10, AP.Y);
  Num(AOut, ACode + 20, 0.0);
}

// The start of an object: its type, handle (group code ACode5) and owner.
void Start(std::string& AOut, const char* AType, std::uint32_t AHandle, std::uint32_t AOwner, int ACode5 = 5) {
  Pair(AOut, 0, AType);
  Handle(AOut, ACode5, AHandle);
  Handle(AOut, 330, AOwner);
}

// The start of a symbol table and of one of its records.
void BeginTable(std::string& AOut, const char* AName, std::uint32_t AHandle, int ACount) {
  Pair(AOut, 0, "TABLE");
  Pair(AOut, 2, AName);
  Handle(AOut, 5, AHandle);
  Handle(AOut, 330, 0);
  Pair(AOut, 100, "AcDbSymbolTable");
  Pair(AOut, 70, ACount);
}
void BeginRecord(std::string& AOut, const char* AType, std::uint32_t AHandle, std::uint32_t ATable,
                 const char* ASubclass, const std::string& AName, int ACode5 = 5) {
  Start(AOut, AType, AHandle, ATable, ACode5);
  Pair(AOut, 100, "AcDbSymbolTableRecord");
  Pair(AOut, 100, ASubclass);
  Pair(AOut, 2, AName);
  Pair(AOut, 70, 0);
}

void Linetype(std::string& AOut, std::uint32_t AHandle, const char* AName, const char* ADescription) {
  BeginRecord(AOut, "LTYPE", AHandle, HLtypeTable, "AcDbLinetypeTableRecord", AName);
  Pair(AOut, 3, ADescription);
  Pair(AOut, 72, 65);
  Pair(AOut, 73, 0);
  Num(AOut, 40, 0.0);
}

void Dictionary(std::string& AOut, std::uint32_t AHandle, std::uint32_t AOwner,
                std::initializer_list<std::pair<const char*, std::uint32_t>> AEntries, const char* AType = "DICTIONARY") {
  Start(AOut, AType, AHandle, AOwner);
  Pair(AOut, 100, "AcDbDictionary");
  Pair(AOut, 281, 1);
  for (const auto& [name, handle] : AEntries) {
    Pair(AOut, 3, name);
    Handle(AOut, 350, handle);
  }
}

// A layout object: the model space's or the one paper space's.
void Layout(std::string& AOut, std::uint32_t AHandle, const char* AName, int AOrder, std::uint32_t ABlockRecord) {
  Start(AOut, "LAYOUT", AHandle, HLayoutDictionary);
  Pair(AOut, 100, "AcDbPlotSettings");
  Pair(AOut, 1, "");
  Pair(AOut, 2, "none_device");
  Pair(AOut, 4, "");
  Pair(AOut, 6, "");
  // margins, paper size (A3 landscape), plot origin and window
  for (const auto& [code, value] : {std::pair{40, 7.5}, {41, 20.0}, {42, 7.5}, {43, 20.0}, {44, 420.0},
                                    {45, 297.0}, {46, 0.0}, {47, 0.0}, {48, 0.0}, {49, 0.0}})
    Num(AOut, code, value);
  Num(AOut, 140, 0.0);
  Num(AOut, 141, 0.0);
  Num(AOut, 142, 1.0);
  Num(AOut, 143, 1.0);
  Pair(AOut, 70, AOrder == 0 ? 1712 : 688);
  Pair(AOut, 72, 1);
  Pair(AOut, 73, 0);
  Pair(AOut, 74, 5);
  Pair(AOut, 7, "");
  Pair(AOut, 75, 16);
  Num(AOut, 147, 1.0);
  Num(AOut, 148, 0.0);
  Num(AOut, 149, 0.0);
  Pair(AOut, 100, "AcDbLayout");
  Pair(AOut, 1, AName);
  Pair(AOut, 70, 1);
  Pair(AOut, 71, AOrder);
  Num(AOut, 10, 0.0);
  Num(AOut, 20, 0.0);
  Num(AOut, 11, 420.0);
  Num(AOut, 21, 297.0);
  Point(AOut, 12, {0.0, 0.0});
  Point(AOut, 14, {0.0, 0.0});
  Point(AOut, 15, {420.0, 297.0});
  Num(AOut, 146, 0.0);
  Point(AOut, 13, {0.0, 0.0});
  Point(AOut, 16, {1.0, 0.0});
  Point(AOut, 17, {0.0, 1.0});
  Pair(AOut, 76, 0);
  Handle(AOut, 330, ABlockRecord);
}

void BlockPair(std::string& AOut, std::uint32_t ABegin, std::uint32_t AEnd, std::uint32_t ARecord, const char* AName,
               bool APaper) {
  const auto start = [&](const char* AType, std::uint32_t AHandle, const char* ASubclass) {
    Start(AOut, AType, AHandle, ARecord);
    Pair(AOut, 100, "AcDbEntity");
    if (APaper) Pair(AOut, 67, 1);
    Pair(AOut, 8, "0");
    Pair(AOut, 100, ASubclass);
  };
  start("BLOCK", ABegin, "AcDbBlockBegin");
  Pair(AOut, 2, AName);
  Pair(AOut, 70, 0);
  Point(AOut, 10, {0.0, 0.0});
  Pair(AOut, 3, AName);
  Pair(AOut, 1, "");
  start("ENDBLK", AEnd, "AcDbBlockEnd");
}

void HeaderVar(std::string& AOut, const char* AName, int ACode, std::string_view AValue) {
  Pair(AOut, 9, AName);
  Pair(AOut, ACode, AValue);
}

}  // namespace

std::string DxfNumber(double AValue) {
  if (AValue == 0.0 || !std::isfinite(AValue)) return "0";
  char buffer[64];
  const std::to_chars_result r = std::to_chars(buffer, buffer + sizeof buffer, AValue);
  return std::string(buffer, r.ptr);
}

std::string DxfText(const std::string& AText) {
  std::string out;
  out.reserve(AText.size());
  for (std::size_t i = 0; i < AText.size();) {
    const unsigned char c = static_cast<unsigned char>(AText[i]);
    if (c < 0x80) {
      out += c < 0x20 || c == 0x7F ? ' ' : static_cast<char>(c);
      ++i;
      continue;
    }
    const std::size_t len = host::Utf8SequenceLength(AText, i);
    if (len == 2 || len == 3) {
      std::uint32_t code = c & (len == 2 ? 0x1F : 0x0F);
      for (std::size_t k = 1; k < len; ++k) code = (code << 6) | (static_cast<unsigned char>(AText[i + k]) & 0x3F);
      out += fmt::format("\\U+{:04X}", code);
    } else {
      out += '?';
    }
    i += len > 0 ? len : 1;
  }
  return out;
}

void WriteDxfFile(const std::string& AFileName, const std::string& ADxf) {
  host::WriteFileAtomically(AFileName, std::vector<std::uint8_t>(ADxf.begin(), ADxf.end()));
}

TDxfWriter::TDxfWriter(std::vector<TDxfLayer> ALayers) : FNextHandle(FirstEntity) {
  FLayers.push_back({"0", 7});
  for (TDxfLayer& l : ALayers) FLayers.push_back(std::move(l));
}

bool TDxfWriter::Finite(std::initializer_list<double> AValues) {
  for (const double v : AValues)
    if (!std::isfinite(v)) {
      ++FSkipped;
      return false;
    }
  return true;
}

void TDxfWriter::Include(const host::TPoint2D& AP) { FExtents.Include(AP); }

void TDxfWriter::Begin(const char* AType, const std::string& ALayer, const char* ASubclass) {
  ++FCount;
  Start(FEntities, AType, FNextHandle++, HModelSpaceRecord);
  Pair(FEntities, 100, "AcDbEntity");
  Pair(FEntities, 8, ALayer);
  Pair(FEntities, 100, ASubclass);
}

void TDxfWriter::Line(const std::string& ALayer, const host::TPoint2D& AStart, const host::TPoint2D& AEnd) {
  if (!Finite({AStart.X, AStart.Y, AEnd.X, AEnd.Y})) return;
  if (AStart == AEnd) return;  // no length: nothing to cut
  Begin("LINE", ALayer, "AcDbLine");
  Point(FEntities, 10, AStart);
  Point(FEntities, 11, AEnd);
  Include(AStart);
  Include(AEnd);
}

void TDxfWriter::Arc(const std::string& ALayer, const host::TPoint2D& ACenter, double ARadius, double AStartAngle,
                     double AEndAngle) {
  if (!Finite({ACenter.X, ACenter.Y, ARadius, AStartAngle, AEndAngle})) return;
  Begin("ARC", ALayer, "AcDbCircle");
  Point(FEntities, 10, ACenter);
  Num(FEntities, 40, ARadius);
  Pair(FEntities, 100, "AcDbArc");
  Num(FEntities, 50, host::NormalizeAngle(AStartAngle) * RadToDeg);
  Num(FEntities, 51, host::NormalizeAngle(AEndAngle) * RadToDeg);
  host::TArc2D arc{ACenter, ARadius, AStartAngle, host::NormalizeAngle(AEndAngle - AStartAngle)};
  if (arc.Sweep <= 0.0) arc.Sweep = host::TwoPi;
  FExtents.Include(arc.Bounds());
}

void TDxfWriter::Circle(const std::string& ALayer, const host::TPoint2D& ACenter, double ARadius) {
  if (!Finite({ACenter.X, ACenter.Y, ARadius})) return;
  Begin("CIRCLE", ALayer, "AcDbCircle");
  Point(FEntities, 10, ACenter);
  Num(FEntities, 40, ARadius);
  Include(ACenter - host::TPoint2D{ARadius, ARadius});
  Include(ACenter + host::TPoint2D{ARadius, ARadius});
}

void TDxfWriter::Polyline(const std::string& ALayer, const std::vector<host::TBulgeVertex>& APath, bool AClosed) {
  if (APath.empty()) return;
  for (const host::TBulgeVertex& v : APath)
    if (!Finite({v.P.X, v.P.Y, v.Bulge})) return;
  // no segment of no length: a vertex on the one before goes (the segment
  // after it starts at the one before), and so does a closed polyline's last
  // vertex on its first
  std::vector<host::TBulgeVertex> AVertices;
  for (const host::TBulgeVertex& v : APath)
    if (AVertices.empty() || v.P != AVertices.back().P)
      AVertices.push_back(v);
    else
      AVertices.back().Bulge = v.Bulge;
  if (AClosed && AVertices.size() > 1 && AVertices.back().P == AVertices.front().P) AVertices.pop_back();
  if (AVertices.size() < 2) return;
  Begin("LWPOLYLINE", ALayer, "AcDbPolyline");
  Pair(FEntities, 90, static_cast<int>(AVertices.size()));
  Pair(FEntities, 70, AClosed ? 1 : 0);
  for (const host::TBulgeVertex& v : AVertices) {
    Num(FEntities, 10, v.P.X);
    Num(FEntities, 20, v.P.Y);
    if (v.Bulge != 0.0) Num(FEntities, 42, v.Bulge);
  }
  FExtents.Include(host::PathBounds(AVertices, AClosed));
}

void TDxfWriter::Text(const std::string& ALayer, const host::TPoint2D& AAt, double AHeight, double ARotation,
                      const std::string& AText) {
  if (!Finite({AAt.X, AAt.Y, AHeight, ARotation})) return;
  Begin("TEXT", ALayer, "AcDbText");
  Point(FEntities, 10, AAt);
  Num(FEntities, 40, AHeight > 0.0 ? AHeight : 1.0);
  Pair(FEntities, 1, DxfText(AText));
  Num(FEntities, 50, host::NormalizeAngle(ARotation) * RadToDeg);
  Pair(FEntities, 7, "Standard");
  Pair(FEntities, 100, "AcDbText");
  Include(AAt);
}

std::string TDxfWriter::ToString() const {
  std::string out;
  out.reserve(FEntities.size() + 16384);
  const host::TRect2D ext = FExtents.Empty ? host::TRect2D{{0, 0}, {0, 0}, false} : FExtents;

  Pair(out, 0, "SECTION");
  Pair(out, 2, "HEADER");
  HeaderVar(out, "$ACADVER", 1, "AC1015");
  HeaderVar(out, "$DWGCODEPAGE", 3, "ANSI_1252");
  Pair(out, 9, "$EXTMIN");
  Point(out, 10, ext.Min);
  Pair(out, 9, "$EXTMAX");
  Point(out, 10, ext.Max);
  HeaderVar(out, "$HANDSEED", 5, Hex(FNextHandle));
  // millimetres: metric drawing, insertion units 4
  HeaderVar(out, "$MEASUREMENT", 70, "1");
  HeaderVar(out, "$INSUNITS", 70, "4");
  Pair(out, 0, "ENDSEC");

  Pair(out, 0, "SECTION");
  Pair(out, 2, "CLASSES");
  Pair(out, 0, "ENDSEC");

  Pair(out, 0, "SECTION");
  Pair(out, 2, "TABLES");
  BeginTable(out, "VPORT", HVportTable, 1);
  BeginRecord(out, "VPORT", HActiveVport, HVportTable, "AcDbViewportTableRecord", "*Active");
  {
    const double w = std::max(ext.Max.X - ext.Min.X, 1.0), h = std::max(ext.Max.Y - ext.Min.Y, 1.0);
    Num(out, 10, 0.0);
    Num(out, 20, 0.0);
    Num(out, 11, 1.0);
    Num(out, 21, 1.0);
    Num(out, 12, (ext.Min.X + ext.Max.X) / 2.0);
    Num(out, 22, (ext.Min.Y + ext.Max.Y) / 2.0);
    Num(out, 40, 1.1 * std::max(h, w / 1.5));
    Num(out, 41, 1.5);
  }
  Pair(out, 0, "ENDTAB");

  BeginTable(out, "LTYPE", HLtypeTable, 3);
  Linetype(out, HLtypeByBlock, "ByBlock", "");
  Linetype(out, HLtypeByLayer, "ByLayer", "");
  Linetype(out, HLtypeContinuous, "Continuous", "Solid line");
  Pair(out, 0, "ENDTAB");

  BeginTable(out, "LAYER", HLayerTable, static_cast<int>(FLayers.size()));
  for (std::size_t i = 0; i < FLayers.size(); ++i) {
    BeginRecord(out, "LAYER", FirstLayer + static_cast<std::uint32_t>(i), HLayerTable, "AcDbLayerTableRecord",
                FLayers[i].Name);
    Pair(out, 62, FLayers[i].Colour);
    Pair(out, 6, "Continuous");
    Pair(out, 370, -3);
    Handle(out, 390, HPlotStyleNormal);
  }
  Pair(out, 0, "ENDTAB");

  BeginTable(out, "STYLE", HStyleTable, 1);
  BeginRecord(out, "STYLE", HStyleStandard, HStyleTable, "AcDbTextStyleTableRecord", "Standard");
  Num(out, 40, 0.0);
  Num(out, 41, 1.0);
  Num(out, 50, 0.0);
  Pair(out, 71, 0);
  Num(out, 42, 2.5);
  Pair(out, 3, "txt");
  Pair(out, 4, "");
  Pair(out, 0, "ENDTAB");

  BeginTable(out, "VIEW", HViewTable, 0);
  Pair(out, 0, "ENDTAB");
  BeginTable(out, "UCS", HUcsTable, 0);
  Pair(out, 0, "ENDTAB");

  BeginTable(out, "APPID", HAppidTable, 1);
  BeginRecord(out, "APPID", HAppidAcad, HAppidTable, "AcDbRegAppTableRecord", "ACAD");
  Pair(out, 0, "ENDTAB");

  BeginTable(out, "DIMSTYLE", HDimstyleTable, 1);
  Pair(out, 100, "AcDbDimStyleTable");
  Pair(out, 71, 0);
  BeginRecord(out, "DIMSTYLE", HDimstyleStandard, HDimstyleTable, "AcDbDimStyleTableRecord", "Standard", 105);
  Pair(out, 0, "ENDTAB");

  BeginTable(out, "BLOCK_RECORD", HBlockRecordTable, 2);
  for (const auto& [handle, layout, name] : {std::tuple{HModelSpaceRecord, HModelLayout, "*Model_Space"},
                                              std::tuple{HPaperSpaceRecord, HPaperLayout, "*Paper_Space"}}) {
    Start(out, "BLOCK_RECORD", handle, HBlockRecordTable);
    Pair(out, 100, "AcDbSymbolTableRecord");
    Pair(out, 100, "AcDbBlockTableRecord");
    Pair(out, 2, name);
    Handle(out, 340, layout);
  }
  Pair(out, 0, "ENDTAB");
  Pair(out, 0, "ENDSEC");

  Pair(out, 0, "SECTION");
  Pair(out, 2, "BLOCKS");
  BlockPair(out, HModelSpaceBlock, HModelSpaceEnd, HModelSpaceRecord, "*Model_Space", false);
  BlockPair(out, HPaperSpaceBlock, HPaperSpaceEnd, HPaperSpaceRecord, "*Paper_Space", true);
  Pair(out, 0, "ENDSEC");

  Pair(out, 0, "SECTION");
  Pair(out, 2, "ENTITIES");
  out += FEntities;
  Pair(out, 0, "ENDSEC");

  Pair(out, 0, "SECTION");
  Pair(out, 2, "OBJECTS");
  Dictionary(out, HRootDictionary, 0,
             {{"ACAD_GROUP", HGroupDictionary},
              {"ACAD_LAYOUT", HLayoutDictionary},
              {"ACAD_PLOTSTYLENAME", HPlotStyleDictionary}});
  Dictionary(out, HGroupDictionary, HRootDictionary, {});
  Dictionary(out, HLayoutDictionary, HRootDictionary, {{"Layout1", HPaperLayout}, {"Model", HModelLayout}});
  Dictionary(out, HPlotStyleDictionary, HRootDictionary, {{"Normal", HPlotStyleNormal}}, "ACDBDICTIONARYWDFLT");
  Pair(out, 100, "AcDbDictionaryWithDefault");
  Handle(out, 340, HPlotStyleNormal);
  Start(out, "ACDBPLACEHOLDER", HPlotStyleNormal, HPlotStyleDictionary);
  Layout(out, HModelLayout, "Model", 0, HModelSpaceRecord);
  Layout(out, HPaperLayout, "Layout1", 1, HPaperSpaceRecord);
  Pair(out, 0, "ENDSEC");
  Pair(out, 0, "EOF");
  return out;
}

}  // namespace app::drawing
