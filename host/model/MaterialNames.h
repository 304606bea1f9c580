#pragma once
// Finding a material in a table by the names of its rows, as a planner
// writes them: "S235JR", "s235 jr" and "S235-JR" are all S235.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "nesthost/Api.h"

namespace host::inline model {

// The index of the name of ANames that occurs in AMaterial as whole words,
// compared without case, any run of blanks, '-' and '_' standing for one
// blank. A word ends at a blank or mark, between a digit and a letter, or
// before a capital after a small letter: "S235JR", "s235 jr" and "S235-JR"
// all find "S235", "AlMg5" finds "Al", but "Alloy steel" finds only "Steel",
// "Tinplate" no "Ti" and "3042" no "304". Of several names a grade code (a
// name with a digit) wins over a word, then the longer name, then the first.
// Nothing when no name occurs or AMaterial is empty.
NESTHOST_API std::optional<std::size_t> MaterialNameIndex(const std::string& AMaterial, const std::vector<std::string>& ANames);

}  // namespace host::model
