#include "host/model/Materials.h"

#include <cctype>

namespace host::inline model {

namespace {

// The name as compared: lower case, without blanks, '-' and '_'.
std::string Key(const std::string& AName) {
  std::string out;
  for (const char c : AName) {
    const auto u = static_cast<unsigned char>(c);
    if (std::isspace(u) != 0 || c == '-' || c == '_') continue;
    out += static_cast<char>(std::tolower(u));
  }
  return out;
}

}  // namespace

const std::vector<TMaterialDensity>& MaterialDensities() {
  static const std::vector<TMaterialDensity> table = {
      // structural, cold-rolled, hot-rolled and coated steels
      {"Steel", 7.85}, {"S235", 7.85}, {"S275", 7.85}, {"S355", 7.85}, {"S420", 7.85}, {"S460", 7.85},
      {"DC0", 7.85}, {"DD1", 7.85}, {"DX5", 7.85}, {"Mild steel", 7.85}, {"Galvanised", 7.85},
      {"Galvanized", 7.85},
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
  const std::string key = Key(AMaterial);
  if (key.empty()) return std::nullopt;
  std::optional<double> found;
  std::size_t longest = 0;
  for (const TMaterialDensity& row : MaterialDensities()) {
    const std::string name = Key(row.Name);
    if (name.size() > longest && key.compare(0, name.size(), name) == 0) {
      found = row.Density;
      longest = name.size();
    }
  }
  return found;
}

}  // namespace host::model