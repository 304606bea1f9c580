#include "plugin/legacy/StringUtils.h"

#include <charconv>
#include <cmath>

#include "host/core/Exceptions.h"

namespace plugin::legacy {

namespace {

// The text after an optional leading '+', which from_chars does not take;
// empty (so it does not read) when another sign follows the '+'.
std::string_view WithoutPlus(std::string_view AText) {
  if (AText.empty() || AText.front() != '+') return AText;
  AText.remove_prefix(1);
  return !AText.empty() && (AText.front() == '+' || AText.front() == '-') ? std::string_view() : AText;
}

// AText read whole as a finite double, else ADefault.
double WholeDouble(std::string_view AText, double ADefault) {
  double value = 0.0;
  const auto [stop, ec] = std::from_chars(AText.data(), AText.data() + AText.size(), value);
  if (ec != std::errc() || stop != AText.data() + AText.size() || !std::isfinite(value)) return ADefault;
  return value;
}

}  // namespace

TStringList TStringUtils::SplitText(std::string_view AText, std::string_view ASeparator) {
  TStringList items;
  if (AText.empty()) return items;
  if (!ASeparator.empty()) {
    for (std::size_t at = AText.find(ASeparator); at != std::string_view::npos; at = AText.find(ASeparator)) {
      if (at > 0) items.emplace_back(AText.substr(0, at));
      AText.remove_prefix(at + ASeparator.size());
    }
  }
  if (!AText.empty()) items.emplace_back(AText);
  return items;
}

std::string TStringUtils::GetSplitItem(std::string_view AText, std::string_view ASeparator, int AIndex) {
  // the items as SplitText finds them, walked without building the list
  int index = 0;
  while (!AText.empty()) {
    const std::size_t at = ASeparator.empty() ? std::string_view::npos : AText.find(ASeparator);
    const std::string_view item = AText.substr(0, at);
    if (!item.empty() && index++ == AIndex) return std::string(item);
    if (at == std::string_view::npos) break;
    AText.remove_prefix(at + ASeparator.size());
  }
  throw host::EParamError("[ERROR] TStringUtils.GetSplitItem: 没有足够的项数");
}

int TStringUtils::ToIntDef(std::string_view AText, int ADefault) {
  const std::string_view text = WithoutPlus(AText);
  if (text.empty()) return ADefault;
  int value = 0;
  const auto [stop, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || stop != text.data() + text.size()) return ADefault;
  return value;
}

double TStringUtils::ToFloatDef(std::string_view AText, double ADefault, char ADecimalSeparator) {
  const std::string_view plain = WithoutPlus(AText);
  if (plain.empty()) return ADefault;
  if (ADecimalSeparator == '.') return WholeDouble(plain, ADefault);  // reads as it stands: no copy
  // from_chars reads '.', so the locale's separator stands in for it; a '.'
  // of the text itself is then no separator and the text does not read.
  std::string text(plain);
  for (char& c : text) {
    if (c == '.') return ADefault;
    if (c == ADecimalSeparator) c = '.';
  }
  return WholeDouble(text, ADefault);
}

double TStringUtils::ToFloatDef(std::string_view AText, double ADefault) {
  // neither separator can be a thousands separator beside the ';' that
  // separates the items, so both read, in every locale
  return ToFloatDef(AText, ADefault, AText.find(',') == std::string_view::npos ? '.' : ',');
}

}  // namespace plugin::legacy
