#include "app/cutting/CuttingTable.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include <fmt/core.h>

#include "host/core/Exceptions.h"
#include "host/core/InputFile.h"
#include "host/model/MaterialNames.h"

namespace app::inline cutting {

namespace {

// Limits that keep a mistyped number from passing as a value.
constexpr double MaxThickness = 1000.0;   // mm
constexpr double MaxSpeed = 1'000'000.0;  // mm/min
constexpr double MaxPierceTime = 3600.0;  // s
constexpr std::uint64_t MaxTableFileSize = 1 << 20;

// Values of a fibre laser of a few kilowatts, oxygen for steel, nitrogen for
// stainless steel and aluminium: a planner's first guess, to be replaced by
// the machine's own table.
constexpr const char* DefaultText = R"(# nestio's cutting parameters: a fibre laser of a few kilowatts
rapid 30000

material Steel S235 S275 S355 S420 S460 DC01 DC03 DC04 DC05 DC06 DD11 DD12 DD13 DD14 DX51 DX52 DX53 DX54 Mild_steel Galvanised Galvanized
1    9000   0.2
2    6000   0.3
3    4200   0.5
4    3400   0.7
5    2800   1.0
6    2400   1.3
8    1800   2.0
10   1400   3.0
12   1100   4.0
15    900   5.5
20    650   8.0

material Stainless 1.4301 1.4307 1.4016 1.4404 1.4571 304 316 430
1   12000   0.1
2    7000   0.2
3    4000   0.4
4    2800   0.6
5    2000   0.8
6    1500   1.0
8     900   1.6
10    600   2.5
12    400   3.5

material Aluminium Aluminum Al Al99 AlMg3 AlMg4.5Mn AlMgSi 1050 5754 5083 6082
1   12000   0.1
2    7000   0.2
3    4000   0.4
4    2800   0.6
5    1800   0.8
6    1300   1.0
8     800   1.6
10    500   2.5
)";

[[noreturn]] void Fail(const std::string& ASource, int ALine, const std::string& AWhat) {
  throw host::EReadError(fmt::format("{} line {}: {}", ASource, ALine, AWhat));
}

double Number(const std::string& AWord, const char* AWhat, double AMax, const std::string& ASource, int ALine) {
  double value = 0.0;
  std::size_t used = 0;
  try {
    value = std::stod(AWord, &used);
  } catch (const std::exception&) {
    used = 0;
  }
  if (used != AWord.size() || !std::isfinite(value) || value <= 0.0 || value > AMax)
    Fail(ASource, ALine, fmt::format("{} \"{}\" is no number above 0 and at most {:g}", AWhat, AWord, AMax));
  return value;
}

}  // namespace

TCuttingTable::TLookup TCuttingTable::Lookup(const std::string& AMaterial, double AThickness) const {
  std::vector<std::string> names;
  std::vector<std::size_t> owner;
  for (std::size_t m = 0; m < Materials.size(); ++m)
    for (const std::string& n : Materials[m].Names) {
      names.push_back(n);
      owner.push_back(m);
    }
  const std::optional<std::size_t> found = host::MaterialNameIndex(AMaterial, names);
  if (!found) return {std::nullopt, AMaterial.empty() ? "the document names no material"
                                                      : fmt::format("the cutting table has no row for {}", AMaterial)};
  const TCuttingMaterial& m = Materials[owner[*found]];
  const std::vector<TCuttingRow>& rows = m.Rows;
  TCuttingParameters p{m.Names.front(), 0.0, 0.0, RapidSpeed};
  if (!(AThickness > 0.0)) return {std::nullopt, "the document gives no thickness"};
  const auto above = std::find_if(rows.begin(), rows.end(), [&](const TCuttingRow& R) { return R.Thickness >= AThickness; });
  if (above == rows.end())
    return {std::nullopt, fmt::format("the cutting table's rows for {} end at {:g} mm", m.Names.front(),
                                      rows.back().Thickness)};
  if (above == rows.begin() || above->Thickness == AThickness) {
    p.Speed = above->Speed;
    p.PierceTime = above->PierceTime;
  } else {
    const TCuttingRow& below = *(above - 1);
    const double t = (AThickness - below.Thickness) / (above->Thickness - below.Thickness);
    p.Speed = below.Speed + t * (above->Speed - below.Speed);
    p.PierceTime = below.PierceTime + t * (above->PierceTime - below.PierceTime);
  }
  return {p, {}};
}

const char* DefaultCuttingTableText() { return DefaultText; }

const TCuttingTable& DefaultCuttingTable() {
  static const TCuttingTable table = ParseCuttingTable(DefaultText, "the shipped cutting table");
  return table;
}

TCuttingTable ParseCuttingTable(const std::string& AText, const std::string& ASource) {
  TCuttingTable table;
  std::istringstream lines(AText);
  int lineNo = 0, materialLine = 0;
  const auto closeMaterial = [&] {
    if (!table.Materials.empty() && table.Materials.back().Rows.empty())
      Fail(ASource, materialLine, fmt::format("material {} has no rows", table.Materials.back().Names.front()));
  };
  for (std::string line; std::getline(lines, line);) {
    ++lineNo;
    if (const auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
    std::istringstream wordStream(line);
    std::vector<std::string> words;
    for (std::string w; wordStream >> w;) words.push_back(w);
    if (words.empty()) continue;
    if (words[0] == "rapid") {
      if (words.size() != 2) Fail(ASource, lineNo, "\"rapid\" takes one speed in mm/min");
      table.RapidSpeed = Number(words[1], "rapid speed", MaxSpeed, ASource, lineNo);
    } else if (words[0] == "material") {
      if (words.size() < 2) Fail(ASource, lineNo, "\"material\" takes at least one name");
      closeMaterial();
      materialLine = lineNo;
      TCuttingMaterial m;
      for (std::size_t i = 1; i < words.size(); ++i) {
        std::replace(words[i].begin(), words[i].end(), '_', ' ');
        m.Names.push_back(words[i]);
      }
      table.Materials.push_back(std::move(m));
    } else {
      if (table.Materials.empty())
        Fail(ASource, lineNo, fmt::format("\"{}\" is no keyword (rapid, material) and no row of a material", words[0]));
      if (words.size() != 3)
        Fail(ASource, lineNo, "a row takes three numbers: thickness mm, cutting speed mm/min, pierce time s");
      TCuttingRow row{Number(words[0], "thickness", MaxThickness, ASource, lineNo),
                      Number(words[1], "cutting speed", MaxSpeed, ASource, lineNo),
                      Number(words[2], "pierce time", MaxPierceTime, ASource, lineNo)};
      std::vector<TCuttingRow>& rows = table.Materials.back().Rows;
      if (!rows.empty() && row.Thickness <= rows.back().Thickness)
        Fail(ASource, lineNo, fmt::format("thickness {:g} does not rise above the row before ({:g})", row.Thickness,
                                          rows.back().Thickness));
      rows.push_back(row);
    }
  }
  closeMaterial();
  if (table.RapidSpeed <= 0.0) Fail(ASource, lineNo, "no \"rapid\" speed given");
  if (table.Materials.empty()) Fail(ASource, lineNo, "no material given");
  return table;
}

TCuttingTable LoadCuttingTable(const std::string& AFileName) {
  const std::vector<std::uint8_t> bytes = host::ReadInputFile(AFileName, MaxTableFileSize);
  return ParseCuttingTable(std::string(bytes.begin(), bytes.end()), AFileName);
}

}  // namespace app::cutting
