#pragma once
// Densities of common sheet materials, for the weight of a nest: a small
// table by name that a caller can override with a density of its own.

#include <optional>
#include <string>
#include <vector>

namespace host::inline model {

// One row of the table: a material name (or the start of a family of
// grade names) and its density in kg/dm3.
struct TMaterialDensity {
  const char* Name;
  double Density;
};

// The table, in the order it is searched.
const std::vector<TMaterialDensity>& MaterialDensities();

// The density of AMaterial in kg/dm3: the row whose name is the longest
// start of AMaterial, compared without case and ignoring blanks, '-' and '_'
// ("S235JR", "s235 jr" and "S235-JR" all find "S235"); nothing when no row
// fits or the name is empty.
std::optional<double> MaterialDensity(const std::string& AMaterial);

}  // namespace host::model