#include "host/model/Materials.h"

#include <cctype>
#include <utility>

namespace host::inline model {

namespace {

// A name as compared: lower case, every run of blanks, '-' and '_' one blank;
// Upper keeps which letters were capitals, for the word breaks of a grade
// written in one piece ("AlMg5" is "Al" and "Mg5").
struct TKey {
  std::string Text;
  std::vector<bool> Upper;
};

TKey Key(const std::string& AName) {
  TKey out;
  for (const char c : AName) {
    const auto u = static_cast<unsigned char>(c);
    if (std::isspace(u) != 0 || c == '-' || c == '_') {
      if (!out.Text.empty() && out.Text.back() != ' ') {
        out.Text += ' ';
        out.Upper.push_back(false);
      }
      continue;
    }
    out.Text += static_cast<char>(std::tolower(u));
    out.Upper.push_back(std::isupper(u) != 0);
  }
  if (!out.Text.empty() && out.Text.back() == ' ') {
    out.Text.pop_back();
    out.Upper.pop_back();
  }
  return out;
}

bool IsAlnum(char AChar) { return std::isalnum(static_cast<unsigned char>(AChar)) != 0; }
bool IsDigit(char AChar) { return std::isdigit(static_cast<unsigned char>(AChar)) != 0; }

// Whether a word may start or end at APos of AKey: at either end, beside a
// character that is no letter or digit, between a digit and a letter
// ("S235" in "S235JR", "304" in "304L"), or before a capital that follows a
// small letter ("Al" in "AlMg5"). Never inside a run of letters or of
// digits, so "Al" is not found in "Alloy" nor "304" in "3042".
bool IsWordBreak(const TKey& AKey, std::size_t APos) {
  if (APos == 0 || APos >= AKey.Text.size()) return true;
  const char before = AKey.Text[APos - 1];
  const char after = AKey.Text[APos];
  if (!IsAlnum(before) || !IsAlnum(after)) return true;
  if (IsDigit(before) != IsDigit(after)) return true;
  return !AKey.Upper[APos - 1] && AKey.Upper[APos];
}

// Whether ARow occurs in AKey as whole words.
bool HoldsWords(const TKey& AKey, const std::string& ARow) {
  for (std::size_t at = AKey.Text.find(ARow); at != std::string::npos; at = AKey.Text.find(ARow, at + 1))
    if (IsWordBreak(AKey, at) && IsWordBreak(AKey, at + ARow.size())) return true;
  return false;
}

bool HoldsDigit(const std::string& AText) {
  for (const char c : AText)
    if (IsDigit(c)) return true;
  return false;
}

}  // namespace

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
  const TKey key = Key(AMaterial);
  if (key.Text.empty()) return std::nullopt;
  // a grade code (a name with a digit) says more than a family word, and a
  // longer name more than a shorter one: "Stainless 1.4404" is 1.4404
  std::optional<double> found;
  std::pair<bool, std::size_t> best{false, 0};
  for (const TMaterialDensity& row : MaterialDensities()) {
    const std::string name = Key(row.Name).Text;
    const std::pair<bool, std::size_t> rank{HoldsDigit(name), name.size()};
    if (rank > best && HoldsWords(key, name)) {
      found = row.Density;
      best = rank;
    }
  }
  return found;
}

}  // namespace host::model
