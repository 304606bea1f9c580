#include "host/model/Materials.h"

#include "host/model/MaterialNames.h"

namespace host::inline model {

const std::vector<TMaterialDensity>& MaterialDensities() {
  static const std::vector<TMaterialDensity> table = {
      // structural, cold-rolled, hot-rolled and coated steels
      {"Steel", 7.85}, {"S235", 7.85}, {"S275", 7.85}, {"S355", 7.85}, {"S420", 7.85}, {"S460", 7.85},
      {"DC01", 7.85}, {"DC03", 7.85}, {"DC04", 7.85}, {"DC05", 7.85}, {"DC06", 7.85}, {"DD11", 7.85},
      {"DD12", 7.85}, {"DD13", 7.85}, {"DD14", 7.85}, {"DX51", 7.85}, {"DX52", 7.85}, {"DX53", 7.85},
      {"DX54", 7.85}, {"Mild steel", 7.85}, {"Galvanised", 7.85}, {"Galvanized", 7.85},
      // stainless steels
      {"Stainless", 7.90}, {"1.4301", 7.90}, {"1.4307", 7.90}, {"1.4016", 7.70}, {"1.4404", 8.00},
      {"1.4571", 8.00}, {"304", 7.90}, {"316", 8.00}, {"430", 7.70},
      // aluminium alloys
      {"Aluminium", 2.70}, {"Aluminum", 2.70}, {"Al", 2.70}, {"Al99", 2.70}, {"AlMg3", 2.66},
      {"AlMg4.5Mn", 2.66}, {"AlMgSi", 2.70}, {"1050", 2.70}, {"5754", 2.66}, {"5083", 2.66}, {"6082", 2.70},
      // copper, brass, titanium
      {"Copper", 8.94}, {"Cu", 8.94}, {"Brass", 8.50}, {"CuZn", 8.50}, {"Titanium", 4.51}, {"Ti", 4.51},
  };
  return table;
}

std::optional<double> MaterialDensity(const std::string& AMaterial) {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> out;
    for (const TMaterialDensity& row : MaterialDensities()) out.emplace_back(row.Name);
    return out;
  }();
  const std::optional<std::size_t> row = MaterialNameIndex(AMaterial, names);
  if (!row) return std::nullopt;
  return MaterialDensities()[*row].Density;
}

}  // namespace host::model
