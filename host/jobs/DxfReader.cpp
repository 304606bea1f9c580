#include "host/jobs/DxfReader.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>
#include <system_error>

#include "host/core/Exceptions.h"
#include "host/jobs/DxfBinary.h"

namespace host::inline jobs {

namespace {

using TLineGroup = TDxfLineGroup;

[[noreturn]] void Fail(int ALine, const std::string& AWhat, bool ABinary = false) {
  throw EReadError(std::string(ABinary ? "DXF group " : "DXF line ") + std::to_string(ALine) + ": " + AWhat);
}

std::string_view Trim(std::string_view AText) {
  while (!AText.empty() && (AText.back() == '\r' || AText.back() == ' ' || AText.back() == '\t'))
    AText.remove_suffix(1);
  while (!AText.empty() && (AText.front() == ' ' || AText.front() == '\t')) AText.remove_prefix(1);
  return AText;
}

std::vector<TLineGroup> TextGroups(std::string_view AText) {
  std::vector<TLineGroup> out;
  std::size_t at = 0;
  int line = 0;
  // a line ends at LF, CR LF or a CR on its own (files of old Mac programs)
  auto nextLine = [&](std::string_view& ALine) {
    if (at >= AText.size()) return false;
    std::size_t end = AText.find_first_of("\r\n", at);
    if (end == std::string_view::npos) end = AText.size();
    ALine = AText.substr(at, end - at);
    at = end + (end + 1 < AText.size() && AText[end] == '\r' && AText[end + 1] == '\n' ? 2 : 1);
    ++line;
    return true;
  };
  std::string_view codeLine, valueLine;
  while (nextLine(codeLine)) {
    const std::string_view code = Trim(codeLine);
    if (code.empty() && at >= AText.size()) break;  // a last empty line
    const int codeAt = line;
    int value = 0;
    const auto r = std::from_chars(code.data(), code.data() + code.size(), value);
    if (r.ec != std::errc() || r.ptr != code.data() + code.size()) Fail(codeAt, "group code expected");
    if (!nextLine(valueLine)) Fail(codeAt, "the file ends before the value of group " + std::to_string(value));
    if (out.size() >= MaxDxfGroups) Fail(codeAt, "more groups than a part template may hold");
    // values keep leading blanks (a text may start with one), not the line end
    std::string_view v = valueLine;
    while (!v.empty() && (v.back() == '\r' || v.back() == ' ')) v.remove_suffix(1);
    out.push_back({{value, std::string(v)}, codeAt});
    if (value == 0 && Trim(v) == "EOF") break;
  }
  return out;
}

bool Is(const TLineGroup& AGroup, int ACode, std::string_view AValue) {
  return AGroup.Group.Code == ACode && Trim(AGroup.Group.Value) == AValue;
}

// Reads groups into entities from AAt until a group (0, AEnd...) that is not
// part of an entity; returns with AAt on that group.
class TEntityReader {
 public:
  TEntityReader(const std::vector<TLineGroup>& AGroups, bool ABinary) : FGroups(AGroups), FBinary(ABinary) {}

  // The entity whose type group is at AAt, with its groups; a POLYLINE with
  // its vertices, an INSERT with attributes counted, up to their SEQEND.
  TDxfEntity Entity(std::size_t& AAt) {
    TDxfEntity e = Plain(AAt);
    const bool polyline = e.Type == "POLYLINE";
    const bool attributed = e.Type == "INSERT" && e.Integer(66, 0) == 1;
    if (!polyline && !attributed) return e;
    while (AAt < FGroups.size() && !Is(FGroups[AAt], 0, "SEQEND")) {
      if (FGroups[AAt].Group.Code != 0) Fail(FGroups[AAt].Line, "entity expected", FBinary);
      const std::string type(Trim(FGroups[AAt].Group.Value));
      if (type == "ENDSEC" || type == "ENDBLK" || type == "EOF") return e;  // no SEQEND: take what is there
      TDxfEntity child = Plain(AAt);
      if (polyline && child.Type == "VERTEX")
        e.Vertices.push_back(std::move(child));
      else
        ++e.Attributes;
    }
    if (AAt < FGroups.size()) Plain(AAt);  // the SEQEND
    return e;
  }

 private:
  TDxfEntity Plain(std::size_t& AAt) {
    TDxfEntity e;
    e.Type = std::string(Trim(FGroups[AAt].Group.Value));
    e.Line = FGroups[AAt].Line;
    e.Binary = FBinary;
    ++AAt;
    bool extended = false;
    for (; AAt < FGroups.size() && FGroups[AAt].Group.Code != 0; ++AAt) {
      const TDxfGroup& g = FGroups[AAt].Group;
      // extended data of applications comes last and is not geometry
      extended = extended || g.Code >= 1000;
      if (!extended) e.Groups.push_back(g);
    }
    return e;
  }

  const std::vector<TLineGroup>& FGroups;
  bool FBinary;
};

void ReadHeader(const std::vector<TLineGroup>& AGroups, std::size_t& AAt, TDxfFile& AFile) {
  for (; AAt < AGroups.size() && !Is(AGroups[AAt], 0, "ENDSEC"); ++AAt) {
    if (AGroups[AAt].Group.Code != 9 || AAt + 1 >= AGroups.size()) continue;
    const std::string_view name = Trim(AGroups[AAt].Group.Value);
    const std::string_view value = Trim(AGroups[AAt + 1].Group.Value);
    int number = 0;
    std::from_chars(value.data(), value.data() + value.size(), number);
    if (name == "$INSUNITS") AFile.InsUnits = number;
    if (name == "$MEASUREMENT") AFile.Measurement = number;
  }
}

void ReadBlocks(const std::vector<TLineGroup>& AGroups, std::size_t& AAt, TDxfFile& AFile, bool ABinary) {
  TEntityReader reader(AGroups, ABinary);
  while (AAt < AGroups.size() && !Is(AGroups[AAt], 0, "ENDSEC")) {
    if (!Is(AGroups[AAt], 0, "BLOCK")) {
      ++AAt;
      continue;
    }
    const TDxfEntity head = reader.Entity(AAt);
    TDxfBlock block;
    block.Name = head.Text(2);
    block.BaseX = head.Number(10);
    block.BaseY = head.Number(20);
    while (AAt < AGroups.size() && !Is(AGroups[AAt], 0, "ENDBLK") && !Is(AGroups[AAt], 0, "ENDSEC"))
      block.Entities.push_back(reader.Entity(AAt));
    if (AAt < AGroups.size() && Is(AGroups[AAt], 0, "ENDBLK")) reader.Entity(AAt);
    // the first block of a name counts
    AFile.Blocks.emplace(block.Name, std::move(block));
  }
}

}  // namespace

const std::string* TDxfEntity::Find(int ACode) const {
  for (const TDxfGroup& g : Groups)
    if (g.Code == ACode) return &g.Value;
  return nullptr;
}

double TDxfEntity::Number(int ACode, double ADefault) const {
  const std::string* text = Find(ACode);
  return text ? NumberIn({ACode, *text}) : ADefault;
}

double TDxfEntity::NumberIn(const TDxfGroup& AGroup) const {
  const int ACode = AGroup.Code;
  const std::string_view v = Trim(AGroup.Value);
  double value = 0.0;
  const auto r = std::from_chars(v.data(), v.data() + v.size(), value);
  if (r.ec != std::errc() || r.ptr != v.data() + v.size() || !std::isfinite(value))
    Fail(Line, Type + ": group " + std::to_string(ACode) + " is not a finite number", Binary);
  return value;
}

std::vector<double> TDxfEntity::Numbers(int ACode) const {
  std::vector<double> out;
  for (const TDxfGroup& g : Groups)
    if (g.Code == ACode) out.push_back(NumberIn(g));
  return out;
}

std::string TDxfEntity::Where() const { return (Binary ? "group " : "line ") + std::to_string(Line); }

int TDxfEntity::Integer(int ACode, int ADefault) const {
  const double v = Number(ACode, ADefault);
  if (std::fabs(v) > 2e9) Fail(Line, Type + ": group " + std::to_string(ACode) + " is out of range", Binary);
  return static_cast<int>(v);
}

std::string TDxfEntity::Text(int ACode, const std::string& ADefault) const {
  const std::string* text = Find(ACode);
  return text ? std::string(Trim(*text)) : ADefault;
}

TDxfFile ReadDxf(std::string_view AText) {
  const bool binary = IsBinaryDxf(AText);
  const std::vector<TLineGroup> groups = binary ? BinaryDxfGroups(AText) : TextGroups(AText);
  TDxfFile file;
  TEntityReader reader(groups, binary);
  std::size_t at = 0;
  while (at < groups.size()) {
    if (!Is(groups[at], 0, "SECTION")) {
      if (Is(groups[at], 0, "EOF")) break;
      ++at;
      continue;
    }
    ++at;
    const std::string name = at < groups.size() && groups[at].Group.Code == 2 ? std::string(Trim(groups[at].Group.Value)) : "";
    if (name == "HEADER") {
      ReadHeader(groups, at, file);
    } else if (name == "BLOCKS") {
      ReadBlocks(groups, at, file, binary);
    } else if (name == "ENTITIES") {
      ++at;
      while (at < groups.size() && !Is(groups[at], 0, "ENDSEC")) {
        if (groups[at].Group.Code != 0) Fail(groups[at].Line, "entity expected", binary);
        file.Entities.push_back(reader.Entity(at));
      }
    } else {
      while (at < groups.size() && !Is(groups[at], 0, "ENDSEC")) ++at;
    }
    if (at >= groups.size())
      Fail(groups.empty() ? 0 : groups.back().Line, "the file ends inside section " + name, binary);
    ++at;  // ENDSEC
  }
  return file;
}

}  // namespace host::jobs
