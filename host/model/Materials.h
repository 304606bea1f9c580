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

// The density of AMaterial in kg/dm3, from the rows whose names occur in it
// as whole words, compared without case, any run of blanks, '-' and '_'
// standing for one blank. A word ends at a blank or mark, between a digit and
// a letter, or before a capital after a small letter: "S235JR", "s235 jr" and
// "S235-JR" all find "S235", "AlMg5" finds "Al", but "Alloy steel" finds only
// "Steel", "Tinplate" no "Ti" and "3042" no "304". Of several rows a grade
// code (a name with a digit) wins over a word, then the longer name. Nothing
// when no row occurs or the name is empty.
std::optional<double> MaterialDensity(const std::string& AMaterial);

}  // namespace host::model