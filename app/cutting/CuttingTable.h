#pragma once
// The cutting parameters a time estimate needs: per material (known by any
// of its names) and thickness the cutting speed and the pierce time, and the
// speed of the rapid moves between contours. The program ships a table for
// common steels, stainless steels and aluminium (DefaultCuttingTableText);
// `--cutting-table FILE` replaces it with one in the same text form
// (docs/cli.md):
//
//   # a comment runs to the end of its line
//   rapid 30000                       rapid speed in mm/min
//   material Steel S235 S355 DC01     the names that find the rows below
//   3  3600  0.5                      thickness mm, cutting speed mm/min, pierce time s

#include <optional>
#include <string>
#include <vector>

namespace app::inline cutting {

struct TCuttingRow {
  double Thickness = 0.0;   // mm
  double Speed = 0.0;       // cutting speed, mm/min
  double PierceTime = 0.0;  // s
};

struct TCuttingMaterial {
  std::vector<std::string> Names;  // a name with '_' stands for one with blanks
  std::vector<TCuttingRow> Rows;   // by thickness, rising
};

// What cutting one material at one thickness takes.
struct TCuttingParameters {
  std::string Material;     // the first name of the table's material
  double Speed = 0.0;       // mm/min
  double PierceTime = 0.0;  // s
  double RapidSpeed = 0.0;  // mm/min
};

class TCuttingTable {
 public:
  double RapidSpeed = 0.0;  // mm/min
  std::vector<TCuttingMaterial> Materials;

  // The parameters for AMaterial (found by its names as densities are) at
  // AThickness: a row of that thickness, else the straight line between the
  // rows either side, else, thinner than every row, the thinnest row. An
  // error text when the table names no such material or every row is
  // thinner.
  struct TLookup {
    std::optional<TCuttingParameters> Parameters;
    std::string Error;
  };
  TLookup Lookup(const std::string& AMaterial, double AThickness) const;
};

// The shipped table, as text.
const char* DefaultCuttingTableText();
const TCuttingTable& DefaultCuttingTable();

// The table of AText; ASource names it in errors. Raises
// host::EGksError with "ASource line N: what is wrong" on any fault: an
// unknown keyword, a row before any material, a number that is no positive
// finite number or out of range, thicknesses that do not rise, a material
// without rows, no rapid speed.
TCuttingTable ParseCuttingTable(const std::string& AText, const std::string& ASource);
// The table of the file AFileName (at most 1 MiB).
TCuttingTable LoadCuttingTable(const std::string& AFileName);

}  // namespace app::cutting
