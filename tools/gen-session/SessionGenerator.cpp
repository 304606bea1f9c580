#include "tools/gen-session/SessionGenerator.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string_view>
#include <vector>

namespace gensession {

namespace {

constexpr double Pi = 3.14159265358979323846;
// Bulge of a quarter circle (tan of a quarter of 90 degrees) and of a half circle.
constexpr double QuarterBulge = 0.414214;
constexpr double HalfBulge = 1.0;
// Share of the target size that the blocks and nest parts take; sheet layouts fill the rest.
constexpr double PartShare = 0.45;
// Group tables name their members "NestedInfo<g><m>", so both stay single digits.
constexpr int MaxTableGroups = 9;
constexpr int MaxTableMembers = 9;

// splitmix64: small, fast and the same on every platform and library.
class TRandom {
 public:
  explicit TRandom(std::uint64_t ASeed) : FState(ASeed) {}
  std::uint64_t Next() {
    std::uint64_t z = (FState += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // Uniform in [ALow, AHigh].
  int Int(int ALow, int AHigh) {
    const auto span = static_cast<std::uint64_t>(AHigh - ALow) + 1;
    return ALow + static_cast<int>(Next() % span);
  }
  // Uniform in [ALow, AHigh), rounded to a tenth.
  double Real(double ALow, double AHigh) {
    const double unit = static_cast<double>(Next() >> 11) * 0x1.0p-53;
    return std::round((ALow + unit * (AHigh - ALow)) * 10.0) / 10.0;
  }
  bool Chance(int APercent) { return Int(0, 99) < APercent; }

 private:
  std::uint64_t FState;
};

// An XML text built by appending; numbers in the shortest form that reads back.
class TXmlText {
 public:
  explicit TXmlText(std::string& AOut) : FOut(AOut) {}
  TXmlText& operator<<(std::string_view AText) {
    FOut.append(AText);
    return *this;
  }
  TXmlText& operator<<(double AValue) {
    char buffer[32];
    const double rounded = std::round(AValue * 1e4) / 1e4;
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, rounded == 0.0 ? 0.0 : rounded);
    FOut.append(buffer, result.ptr);
    return *this;
  }
  TXmlText& operator<<(int AValue) {
    char buffer[16];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, AValue);
    FOut.append(buffer, result.ptr);
    return *this;
  }
  void Point(std::string_view AName, double AX, double AY) {
    *this << "<" << AName << " X=\"" << AX << "\" Y=\"" << AY << "\"/>";
  }
  void Vertex(double AX, double AY, double ABulge = 0.0) {
    *this << "<V X=\"" << AX << "\" Y=\"" << AY << "\"";
    if (ABulge != 0.0) *this << " B=\"" << ABulge << "\"";
    *this << "/>";
  }
  void Guid(TRandom& ARandom) {
    static constexpr char Hex[] = "0123456789ABCDEF";
    const std::uint64_t a = ARandom.Next(), b = ARandom.Next();
    FOut.push_back('{');
    for (int i = 0; i < 32; ++i) {
      if (i == 8 || i == 12 || i == 16 || i == 20) FOut.push_back('-');
      const std::uint64_t word = i < 16 ? a : b;
      FOut.push_back(Hex[(word >> (4 * (i % 16))) & 0xF]);
    }
    FOut.push_back('}');
  }
  std::size_t Size() const { return FOut.size(); }

 private:
  std::string& FOut;
};

// A vertex of an outline: the bulge belongs to the segment that starts here.
struct TVertex {
  double X, Y, B;
};

// One generated nest part, as later sections need it.
struct TPart {
  int Handle;
  std::string Block;  // its block's name, or "" for a part that holds one shape
  double Width, Height;
  bool Rectangular;  // straight sides all round, so copies side by side share edges
};

struct TPlate {
  int Handle;
  double Width, Height;
};

// Outline kinds of the parts.
enum class TOutline { RoundedRect, Bracket, Toothed, Rect, Count };

std::vector<TVertex> OutlineOf(TOutline AKind, double AW, double AH, TRandom& ARandom) {
  std::vector<TVertex> v;
  switch (AKind) {
    case TOutline::RoundedRect: {
      const double r = std::min(AW, AH) * 0.1;
      v = {{r, 0, 0},      {AW - r, 0, QuarterBulge}, {AW, r, 0},      {AW, AH - r, QuarterBulge},
           {AW - r, AH, 0}, {r, AH, QuarterBulge},     {0, AH - r, 0}, {0, r, QuarterBulge}};
      break;
    }
    case TOutline::Bracket: {
      const double t = std::min(AW, AH) * 0.3, f = t * 0.4;
      v = {{0, 0, 0}, {AW, 0, 0}, {AW, t, 0}, {t + f, t, -QuarterBulge}, {t, t + f, 0}, {t, AH, 0}, {0, AH, 0}};
      break;
    }
    case TOutline::Toothed: {
      // a comb along the top edge with round-ended teeth
      const int teeth = ARandom.Int(4, 24);
      const double step = AW / teeth, depth = AH * 0.15;
      v = {{0, 0, 0}, {AW, 0, 0}};
      for (int i = teeth; i > 0; --i) {
        const double x = i * step;
        v.push_back({x, AH - depth, 0});
        v.push_back({x, AH, 0});
        v.push_back({x - step / 2, AH, HalfBulge * 0.5});
        v.push_back({x - step / 2, AH - depth, 0});
      }
      break;
    }
    case TOutline::Rect:
    case TOutline::Count:
      v = {{0, 0, 0}, {AW, 0, 0}, {AW, AH, 0}, {0, AH, 0}};
      break;
  }
  return v;
}

void WritePolyline(TXmlText& AXml, std::string_view AElement, std::string_view ALayer,
                   const std::vector<TVertex>& AVertices, double ADX, double ADY,
                   std::string_view AExtra = {}) {
  AXml << "<" << AElement << " Class=\"Polyline\" LayerName=\"" << ALayer << "\"" << AExtra << " Closed=\"true\">";
  for (const TVertex& v : AVertices) AXml.Vertex(v.X + ADX, v.Y + ADY, v.B);
  AXml << "</" << AElement << ">";
}

// Holes inside a AW x AH outline (leaving a margin), moved by (ADX, ADY).
void WriteHoles(TXmlText& AXml, double AW, double AH, double ADX, double ADY, TRandom& ARandom) {
  const int holes = ARandom.Int(1, 6);
  const double margin = std::min(AW, AH) * 0.25;
  for (int i = 0; i < holes; ++i) {
    const double x = ADX + ARandom.Real(margin, AW - margin), y = ADY + ARandom.Real(margin, AH - margin);
    const double r = std::max(1.0, std::min(AW, AH) * 0.04);
    if (ARandom.Chance(70)) {
      AXml << "<Circle Class=\"Circle\" LayerName=\"Cut\" Radius=\"" << r << "\">";
      AXml.Point("Center", x, y);
      AXml << "</Circle>";
    } else {
      // a slot: two half circles joined by straight sides
      WritePolyline(AXml, "Polyline", "Cut",
                    {{x - 2 * r, y - r, 0}, {x + 2 * r, y - r, HalfBulge}, {x + 2 * r, y + r, 0},
                     {x - 2 * r, y + r, HalfBulge}},
                    0, 0);
    }
  }
  if (ARandom.Chance(20)) {
    // an engraved arc mark
    AXml << "<Arc Class=\"Arc\" LayerName=\"Marking\" Radius=\"" << margin * 0.5 << "\" StartAngle=\"0\" EndAngle=\""
         << Pi / 2 << "\">";
    AXml.Point("Center", ADX + AW / 2, ADY + AH / 2);
    AXml << "</Arc>";
  }
}

class TGenerator {
 public:
  TGenerator(std::size_t ATarget, std::uint64_t ASeed, std::string& AOut)
      : FTarget(ATarget), FRandom(ASeed), FXml(AOut), FStart(AOut.size()) {}

  TSessionCounts Run() {
    FXml << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- a generated nest session -->\n<NsdDocument>\n";
    FXml << "<HeadInfo AppName=\"nestio-gensession\" ProductVersionStr=\"1.0\"/>\n";
    FXml << "<DocHeader DefaultChannel=\"1\" HandleSeed=\"5000\" ID=\"";
    FXml.Guid(FRandom);
    FXml << "\" DocType=\"NestSession\" PortionName=\"Generated job\"><HomeRef Enabled=\"true\" RefType=\"1\" X=\"0\" "
            "Y=\"0\"/></DocHeader>\n";
    FXml << "<TextStyles><TextStyle Name=\"Standard\" Font=\"Sans\" Height=\"2.5\" WidthFactor=\"1\"/></TextStyles>\n";
    FXml << "<Technical Material=\"S235JR\" Thickness=\"3\"/>\n";
    FXml << "<Viewports><Viewport Name=\"Job\" Height=\"1600\"><Center X=\"1500\" Y=\"750\"/></Viewport></Viewports>\n";
    FXml << "<Layers><Layer Name=\"0\" ColorIdx=\"7\"/><Layer Name=\"Cut\" ColorIdx=\"1\"/><Layer Name=\"Marking\" "
            "ColorIdx=\"3\"/><Layer Name=\"Plate\" ColorIdx=\"8\"/><Layer Name=\"Remnant\" ColorIdx=\"9\"/></Layers>\n";
    MakeParts();
    WriteBlocksAndDrawing();
    WriteParts();
    WritePlates();
    WriteResults();
    FXml << "</NsdDocument>\n";
    FCounts.Bytes = FXml.Size() - FStart;
    return FCounts;
  }

 private:
  // Chooses the parts and writes each one's block (into FBlocks) and record
  // (into FPartRecords) until they fill their share of the target.
  void MakeParts() {
    const auto budget = static_cast<std::size_t>(static_cast<double>(FTarget) * PartShare);
    TXmlText blocks(FBlocks), records(FPartRecords);
    while (FBlocks.size() + FPartRecords.size() < budget || FParts.size() < 4) {
      const int index = static_cast<int>(FParts.size());
      const auto kind = static_cast<TOutline>(FRandom.Int(0, static_cast<int>(TOutline::Count) - 1));
      const double w = FRandom.Real(30, 400), h = FRandom.Real(20, 250);
      const std::vector<TVertex> outline = OutlineOf(kind, w, h, FRandom);
      // every other part is a block copy with holes; the rest hold their outline alone
      const bool asBlock = FRandom.Chance(60);
      TPart part{1000 + index, asBlock ? std::to_string(index).insert(0, 1, 'P') : std::string(), w, h,
                 kind == TOutline::Rect || kind == TOutline::RoundedRect};
      const int colorIdx = FRandom.Int(1, 7);
      records << "<NestPart Amount=\"" << FRandom.Int(1, 200) << "\" Name=\"Part " << index << "\" GUID=\"";
      records.Guid(FRandom);
      records << "\" Handle=\"" << part.Handle << "\" ShapeCls=\"" << (asBlock ? "Insert" : "Shape")
              << "\" PartType=\"" << FRandom.Int(0, 2) << "\" PartRotCount=\"" << FRandom.Int(0, 4)
              << "\" PartGap=\"" << FRandom.Real(1, 5) << "\" PartPriority=\"" << FRandom.Int(0, 5)
              << "\" PartDisableCodege=\"" << (FRandom.Chance(20) ? "true" : "false") << "\" CanFreeRotate=\""
              << (FRandom.Chance(30) ? "true" : "false") << "\">";
      if (asBlock) {
        // half the blocks have their base point away from the origin
        const bool offset = FRandom.Chance(50);
        const double bx = offset ? FRandom.Real(-100, 100) : 0.0, by = offset ? FRandom.Real(-100, 100) : 0.0;
        blocks << "<Block Name=\"" << part.Block << "\" GUID=\"";
        blocks.Guid(FRandom);
        blocks << "\" ColorIdx=\"" << colorIdx << "\" Color=\"" << FRandom.Int(0, 0xFFFFFF) << "\">";
        blocks.Point("BasePoint", bx, by);
        blocks << "<Shapes>";
        WritePolyline(blocks, "Polyline", "Cut", outline, bx, by);
        WriteHoles(blocks, w, h, bx, by, FRandom);
        blocks << "</Shapes>";
        if (FRandom.Chance(30)) {
          blocks << "<Outline>";
          WritePolyline(blocks, "Polyline", "Outline", outline, bx, by);
          blocks << "</Outline>";
        }
        blocks << "</Block>\n";
        records << "<Insert Class=\"Insert\" ColorIdx=\"" << colorIdx << "\"><BlockName>" << part.Block
                << "</BlockName></Insert>";
        ++FCounts.BlockParts;
        ++FCounts.Blocks;
      } else {
        WritePolyline(records, "Shape", "Cut", outline, 0, 0, " ColorIdx=\"" + std::to_string(colorIdx) + "\"");
      }
      records << "</NestPart>\n";
      FParts.push_back(std::move(part));
    }
    FCounts.Parts = static_cast<int>(FParts.size());
  }

  void WriteBlocksAndDrawing() {
    // remnant plates are blocks too
    TXmlText blocks(FBlocks);
    for (int i = 0; i < RemnantPlates; ++i) {
      const double w = 800 + 200 * i, h = 600 + 100 * i;
      blocks << "<Block Name=\"REMNANT-" << i << "\" ColorIdx=\"8\" Color=\"8421504\">";
      blocks.Point("BasePoint", 0, 0);
      blocks << "<Shapes>";
      WritePolyline(blocks, "Polyline", "Plate", OutlineOf(TOutline::Rect, w, h, FRandom), 0, 0);
      blocks << "</Shapes></Block>\n";
      ++FCounts.Blocks;
    }
    // the drawing shows the first few block parts as drawn
    FXml << "<Entities>";
    int shown = 0;
    for (const TPart& part : FParts) {
      if (part.Block.empty() || shown == 3) continue;
      FXml << "<Insert Class=\"Insert\"><BlockName>" << part.Block << "</BlockName>";
      FXml.Point("InsertPoint", 500.0 * shown++, 0);
      FXml << "<Rotation>0</Rotation><XScale>1</XScale><YScale>1</YScale></Insert>";
    }
    FXml << "<Text Class=\"Text\" LayerName=\"0\" Height=\"10\" Text=\"Generated job\"><InsertPoint X=\"0\" "
            "Y=\"-40\"/></Text></Entities>\n";
    FXml << "<Blocks>\n" << FBlocks << "</Blocks>\n";
    FBlocks.clear();
    FBlocks.shrink_to_fit();
  }

  void WriteParts() {
    FXml << "<NestParts>\n" << FPartRecords << "</NestParts>\n";
    FPartRecords.clear();
    FPartRecords.shrink_to_fit();
  }

  void WritePlates() {
    static constexpr double Sizes[][2] = {{3000, 1500}, {2500, 1250}, {4000, 2000}, {2000, 1000}, {6000, 2000}};
    FXml << "<NestPlates>\n";
    int handle = 1;
    for (const auto& size : Sizes) {
      FPlates.push_back({handle, size[0], size[1]});
      FXml << "<NestPlate Amount=\"" << FRandom.Int(1, 20) << "\" Name=\"Sheet " << size[0] << "x" << size[1]
           << "\" GUID=\"";
      FXml.Guid(FRandom);
      FXml << "\" Handle=\"" << handle++ << "\" ShapeCls=\"Shape\" PlateMargin=\"10\">";
      WritePolyline(FXml, "Shape", "Plate", OutlineOf(TOutline::Rect, size[0], size[1], FRandom), 0, 0);
      FXml << "</NestPlate>\n";
    }
    for (int i = 0; i < RemnantPlates; ++i) {
      FPlates.push_back({handle, 800.0 + 200 * i, 600.0 + 100 * i});
      FXml << "<NestPlate Amount=\"1\" Name=\"Remnant " << i << "\" Handle=\"" << handle++
           << "\" ShapeCls=\"Insert\" PlateMargin=\"5\"><Insert Class=\"Insert\"><BlockName>REMNANT-" << i
           << "</BlockName></Insert></NestPlate>\n";
    }
    FXml << "</NestPlates>\n";
    FCounts.Plates = static_cast<int>(FPlates.size());
  }

  void WriteResults() {
    FXml << "<NestResults>\n";
    while (FXml.Size() - FStart < FTarget) WriteResult();
    FXml << "</NestResults>\n";
  }

  // A free place on the sheet for a AW x AH part, filling rows left to right;
  // false when the sheet is full.
  struct TShelf {
    double X = 10, Y = 10, Row = 0, Width, Height;
    bool Place(double AW, double AH, double& AX, double& AY) {
      if (X + AW > Width - 10) {
        X = 10;
        Y += Row + 5;
        Row = 0;
      }
      if (Y + AH > Height - 10 || X + AW > Width - 10) return false;
      AX = X;
      AY = Y;
      X += AW + 5;
      Row = std::max(Row, AH);
      return true;
    }
  };

  void WriteResult() {
    const TPlate& plate = FPlates[static_cast<std::size_t>(FRandom.Int(0, static_cast<int>(FPlates.size()) - 1))];
    // half the layouts keep a group table ("NestedInfo" form) beside "NestedPart" entities
    const int tableGroups = FRandom.Chance(50) ? FRandom.Int(1, MaxTableGroups) : 0;
    std::vector<std::string> memberTexts;  // per table group, its "NestedInfo<g><m>" elements
    std::vector<int> memberCounts;         // per table group, its number of members
    std::string entities;
    TXmlText e(entities);
    TShelf shelf{10, 10, 0, plate.Width, plate.Height};

    // the plate itself comes first
    WritePolyline(e, "Entity", "Plate", OutlineOf(TOutline::Rect, plate.Width, plate.Height, FRandom), 0, 0,
                  " NestPlate=\"" + std::to_string(plate.Handle) + "\"");
    const int wanted = FRandom.Int(20, 80);
    for (int n = 0; n < wanted; ++n) {
      const int partIndex = FRandom.Int(0, static_cast<int>(FParts.size()) - 1);
      const TPart& part = FParts[static_cast<std::size_t>(partIndex)];
      const bool table = static_cast<int>(memberTexts.size()) < tableGroups;
      const int members = part.Rectangular && FRandom.Chance(30) ? FRandom.Int(2, table ? MaxTableMembers : 5) : 1;
      double x = 0, y = 0;
      // several members stand side by side, sharing their long edges
      if (!shelf.Place(part.Width * members, part.Height, x, y)) break;
      if (table) {
        WriteTableEntity(e, part, partIndex, members, x, y, memberTexts);
        memberCounts.push_back(members);
      } else {
        WriteNestedPartEntity(e, part, members, x, y);
      }
    }
    // what is left of the sheet: a remnant, the line it is cut off along
    const double cut = std::min(plate.Width - 10, shelf.X + 50);
    WritePolyline(e, "Entity", FRandom.Chance(50) ? "Remnant" : "ClosedRemnant",
                  OutlineOf(TOutline::Rect, plate.Width - cut, plate.Height, FRandom), cut, 0);
    e << "<Entity Class=\"Line\" LayerName=\"PlateCutUpLine\">";
    e.Point("Start", cut, 0);
    e.Point("End", cut, plate.Height);
    e << "</Entity>";
    FCounts.PlainShapes += 2;

    FXml << "<NestResult ID=\"";
    FXml.Guid(FRandom);
    // now and then the layout names its plate only through the plate entity
    FXml << "\" PlateHandle=\"" << (FRandom.Chance(10) ? 0 : plate.Handle) << "\" PlateAmount=\""
         << FRandom.Int(1, 5) << "\" PlateGap=\"" << FRandom.Real(1, 5) << "\"";
    if (!memberTexts.empty()) FXml << " NestedCount=\"" << static_cast<int>(memberTexts.size()) << "\"";
    FXml << ">";
    FXml.Point("ExtMin", 0, 0);
    FXml.Point("ExtMax", plate.Width, plate.Height);
    FXml << "<HomeRef RefType=\"" << (FRandom.Chance(50) ? 4096 : 1) << "\" X=\"0\" Y=\"0\"/>";
    if (!memberTexts.empty()) {
      FXml << "<NestedChildsCount>";
      for (std::size_t g = 0; g < memberCounts.size(); ++g) FXml << (g ? ";" : "") << memberCounts[g];
      FXml << "</NestedChildsCount>";
      for (const std::string& texts : memberTexts) FXml << texts;
    }
    FXml << "\n<Entities>" << entities << "</Entities></NestResult>\n";
    ++FCounts.Results;
  }

  // The insert that places a part: its block name (or none), point and rotation.
  void WriteInsert(TXmlText& AXml, std::string_view ABlock, double AX, double AY, double ARotation) {
    AXml << "<Entity Class=\"Insert\" LayerName=\"Parts\"><BlockName>" << ABlock << "</BlockName>";
    AXml.Point("InsertPoint", AX, AY);
    AXml << "<Rotation>" << ARotation << "</Rotation><XScale>1</XScale><YScale>1</YScale>";
  }

  void WriteNestedPartEntity(TXmlText& AXml, const TPart& APart, int AMembers, double AX, double AY) {
    // a lone part names its block now and then, so its geometry is copied onto the sheet
    const bool named = AMembers == 1 && !APart.Block.empty() && FRandom.Chance(40);
    const bool mirrored = AMembers == 1 && FRandom.Chance(5);
    WriteInsert(AXml, named ? APart.Block : std::string_view(), AX, AY, 0.0);
    AXml << "<NestedPart>";
    for (int m = 0; m < AMembers; ++m) {
      AXml << "<Part RefNestPartHandle=\"" << APart.Handle << "\" Angle=\"0\"" << (mirrored ? " MirrorPart=\"true\"" : "")
           << ">";
      AXml.Point("TransPoint", AX + m * APart.Width, AY);
      AXml << "</Part>";
    }
    AXml << "</NestedPart></Entity>";
    Count(AMembers);
  }

  void WriteTableEntity(TXmlText& AXml, const TPart& APart, int APartIndex, int AMembers, double AX, double AY,
                        std::vector<std::string>& AMemberTexts) {
    const int group = static_cast<int>(AMemberTexts.size());
    std::string texts;
    TXmlText t(texts);
    for (int m = 0; m < AMembers; ++m) {
      t << "<NestedInfo" << group << m << ">" << APartIndex << ";" << group << ";0;" << AX + m * APart.Width << ";"
        << AY << "</NestedInfo" << group << m << ">";
    }
    AMemberTexts.push_back(std::move(texts));
    WriteInsert(AXml, {}, AX, AY, 0.0);
    AXml << "</Entity>";
    Count(AMembers);
  }

  void Count(int AMembers) {
    if (AMembers == 1) {
      ++FCounts.LoneParts;
    } else {
      ++FCounts.Groups;
      FCounts.GroupMembers += AMembers;
    }
  }

  static constexpr int RemnantPlates = 2;

  std::size_t FTarget;
  TRandom FRandom;
  TXmlText FXml;
  std::size_t FStart;
  std::string FBlocks, FPartRecords;
  std::vector<TPart> FParts;
  std::vector<TPlate> FPlates;
  TSessionCounts FCounts;
};

}  // namespace

TSessionCounts GenerateSession(std::size_t ATargetBytes, std::uint64_t ASeed, std::string& AOut) {
  return TGenerator(ATargetBytes, ASeed, AOut).Run();
}

}  // namespace gensession
