#include "plugin/legacy/GuidText.h"

namespace plugin::legacy {

namespace {

bool IsBlankOrControl(char c) {
  const auto u = static_cast<unsigned char>(c);
  return u <= 0x20 || u == 0x7F;
}

}  // namespace

std::string TrimBlanks(std::string_view AText) {
  while (!AText.empty() && IsBlankOrControl(AText.front())) AText.remove_prefix(1);
  while (!AText.empty() && IsBlankOrControl(AText.back())) AText.remove_suffix(1);
  return std::string(AText);
}

host::TGUID GuidFromText(std::string_view AText, TZeroGuid AZero) {
  const std::string text = TrimBlanks(AText);
  const std::optional<host::TGUID> guid = host::TGUID::Parse(text);
  if (!guid || (AZero == TZeroGuid::Renew && guid->IsZero())) return host::TGUID::New();
  return *guid;
}

}  // namespace plugin::legacy
