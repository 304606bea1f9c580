#pragma once
// Densities of common sheet materials, for the weight of a nest: a small
// table by name that a caller can override with a density of its own.

#include <optional>
#include <string>
#include <vector>

namespace host::inline model {

// One row of the table: a material name or grade code and its density in
// kg/dm3.
struct TMaterialDensity {
  const char* Name;
  double Density;
};

// The table, in the order it is searched.
const std::vector<TMaterialDensity>& MaterialDensities();

// The density of AMaterial in kg/dm3, from the row whose name names it
// (MaterialNameIndex); nothing when no row does or the name is empty.
std::optional<double> MaterialDensity(const std::string& AMaterial);

}  // namespace host::model