#include "host/model/MaterialNames.h"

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

std::optional<std::size_t> MaterialNameIndex(const std::string& AMaterial, const std::vector<std::string>& ANames) {
  const TKey key = Key(AMaterial);
  if (key.Text.empty()) return std::nullopt;
  // a grade code (a name with a digit) says more than a family word, and a
  // longer name more than a shorter one: "Stainless 1.4404" is 1.4404
  std::optional<std::size_t> found;
  std::pair<bool, std::size_t> best{false, 0};
  for (std::size_t i = 0; i < ANames.size(); ++i) {
    const std::string name = Key(ANames[i]).Text;
    const std::pair<bool, std::size_t> rank{HoldsDigit(name), name.size()};
    if (!name.empty() && rank > best && HoldsWords(key, name)) {
      found = i;
      best = rank;
    }
  }
  return found;
}

}  // namespace host::model
