#include "host/Json.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>
#include <limits>

#include <nlohmann/json.hpp>

namespace host {

namespace {

using TJsonValue = nlohmann::ordered_json;

// Raised by the parse callback to stop a text that nests too deeply.
struct TTooDeep {};

int SaturatedInt(double AValue) {
  if (std::isnan(AValue)) return 0;
  if (AValue >= static_cast<double>(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
  if (AValue <= static_cast<double>(std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
  return static_cast<int>(AValue);  // truncates towards zero
}

// The finite number a string holds (ASCII blanks around it allowed), if any.
bool NumberInText(std::string_view AText, double& AValue) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!AText.empty() && blank(AText.front())) AText.remove_prefix(1);
  while (!AText.empty() && blank(AText.back())) AText.remove_suffix(1);
  if (AText.empty()) return false;
  const char* end = AText.data() + AText.size();
  const auto [ptr, ec] = std::from_chars(AText.data(), end, AValue);
  return ec == std::errc() && ptr == end && std::isfinite(AValue);
}

bool IsHex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// The code unit of the \uXXXX escape at AText[AAt], or -1 when there is none.
long EscapedUnit(std::string_view AText, std::size_t AAt) {
  if (AAt + 6 > AText.size() || AText[AAt] != '\\' || AText[AAt + 1] != 'u') return -1;
  for (std::size_t k = AAt + 2; k < AAt + 6; ++k)
    if (!IsHex(AText[k])) return -1;
  return std::strtol(std::string(AText.substr(AAt + 2, 4)).c_str(), nullptr, 16);
}

// AText with every escaped lone surrogate (a \uD800-\uDFFF escape that is
// not one half of a pair) written as \uFFFD, which has the same length, so
// the parser's offsets still point into the text as written. The parser
// refuses a lone surrogate, and a text cut short by another tool should lose
// one character, not the whole ticket. AStore receives the copy when one is
// needed; otherwise AText itself is returned.
std::string_view WithLoneSurrogatesReplaced(std::string_view AText, std::string& AStore) {
  std::string_view text = AText;
  // a backslash starts an escape of two characters or of six; walking them
  // in order keeps an escaped backslash from being taken for the start of one
  for (std::size_t at = text.find('\\'); at != std::string_view::npos; at = text.find('\\', at)) {
    const long unit = EscapedUnit(text, at);
    if (unit < 0xD800 || unit > 0xDFFF) {
      at += unit < 0 ? 2 : 6;
      continue;
    }
    const long next = unit <= 0xDBFF ? EscapedUnit(text, at + 6) : -1;
    if (next >= 0xDC00 && next <= 0xDFFF) {
      at += 12;
      continue;
    }
    if (AStore.empty()) {
      AStore.assign(AText);
      text = AStore;
    }
    AStore.replace(at + 2, 4, "FFFD");
    at += 6;
  }
  return text;
}

class TSuperObject final : public ISuperObject {
 public:
  // AValue lies inside the tree that ARoot owns.
  TSuperObject(std::shared_ptr<const TJsonValue> ARoot, const TJsonValue* AValue)
      : FRoot(std::move(ARoot)), FValue(AValue) {}

  TSuperType DataType() const override {
    switch (FValue->type()) {
      case TJsonValue::value_t::boolean: return TSuperType::stBoolean;
      case TJsonValue::value_t::number_integer:
      case TJsonValue::value_t::number_unsigned: return TSuperType::stInteger;
      case TJsonValue::value_t::number_float: return TSuperType::stDouble;
      case TJsonValue::value_t::string: return TSuperType::stString;
      case TJsonValue::value_t::object: return TSuperType::stObject;
      case TJsonValue::value_t::array: return TSuperType::stArray;
      default: return TSuperType::stNull;
    }
  }

  ISuperObjectPtr O(std::string_view AName) const override {
    if (!FValue->is_object()) return nullptr;
    const auto it = FValue->find(AName);
    return it == FValue->end() || it->is_null() ? nullptr : Child(&*it);
  }

  int AsInteger() const override {
    if (FValue->is_number_unsigned()) {
      const auto v = FValue->get<std::uint64_t>();
      return v > static_cast<std::uint64_t>(std::numeric_limits<int>::max()) ? std::numeric_limits<int>::max()
                                                                             : static_cast<int>(v);
    }
    if (FValue->is_number_integer()) {
      const auto v = FValue->get<std::int64_t>();
      if (v > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
      if (v < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
      return static_cast<int>(v);
    }
    if (FValue->is_number_float()) return SaturatedInt(FValue->get<double>());
    double parsed = 0.0;
    if (FValue->is_string() && NumberInText(FValue->get_ref<const std::string&>(), parsed))
      return SaturatedInt(parsed);
    return 0;
  }

  double AsDouble() const override {
    if (FValue->is_number()) return FValue->get<double>();
    double parsed = 0.0;
    if (FValue->is_string() && NumberInText(FValue->get_ref<const std::string&>(), parsed)) return parsed;
    return 0.0;
  }

  std::string AsString() const override {
    if (FValue->is_string()) return FValue->get<std::string>();
    if (FValue->is_number()) return FValue->dump();
    return {};
  }

  std::size_t Count() const override {
    return FValue->is_object() || FValue->is_array() ? FValue->size() : 0;
  }

  void ForEachMember(const std::function<void(const std::string&, const ISuperObjectPtr&)>& AVisit) const override {
    if (!FValue->is_object()) return;
    for (const auto& [name, value] : FValue->items()) AVisit(name, Child(&value));
  }

  std::string AsJson() const override { return FValue->dump(-1, ' ', false, TJsonValue::error_handler_t::replace); }

 private:
  ISuperObjectPtr Child(const TJsonValue* AValue) const { return std::make_shared<TSuperObject>(FRoot, AValue); }

  std::shared_ptr<const TJsonValue> FRoot;
  const TJsonValue* FValue;
};

}  // namespace

int ISuperObject::I(std::string_view AName) const {
  const ISuperObjectPtr v = O(AName);
  return v ? v->AsInteger() : 0;
}

double ISuperObject::D(std::string_view AName) const {
  const ISuperObjectPtr v = O(AName);
  return v ? v->AsDouble() : 0.0;
}

std::string ISuperObject::S(std::string_view AName) const {
  const ISuperObjectPtr v = O(AName);
  return v ? v->AsString() : std::string();
}

ISuperObjectPtr Json(std::string_view AText) {
  // JSON allows no raw NUL anywhere, and nlohmann's lexer would take one for
  // the end of the text
  if (AText.empty() || AText.find('\0') != std::string_view::npos) return nullptr;
  // nlohmann's parser keeps its own stack, but copying, printing and freeing
  // a tree recurse: a depth limit keeps hostile texts from exhausting ours.
  const TJsonValue::parser_callback_t limitDepth = [](int ADepth, nlohmann::detail::parse_event_t AEvent,
                                                     TJsonValue&) {
    using event = nlohmann::detail::parse_event_t;
    if ((AEvent == event::object_start || AEvent == event::array_start) && ADepth >= MaxJsonDepth) throw TTooDeep();
    return true;
  };
  std::string mended;
  const std::string_view text = WithLoneSurrogatesReplaced(AText, mended);
  auto root = std::make_shared<TJsonValue>();
  try {
    *root = TJsonValue::parse(text.begin(), text.end(), limitDepth, false);
  } catch (const TTooDeep&) {
    return nullptr;
  }
  if (root->is_discarded()) return nullptr;
  const TJsonValue* value = root.get();
  return std::make_shared<TSuperObject>(std::move(root), value);
}

}  // namespace host
