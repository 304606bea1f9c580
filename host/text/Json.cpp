#include "host/text/Json.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>
#include <limits>
#include <mutex>
#include <unordered_map>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "host/core/ModelBudget.h"

namespace host::inline text {

namespace {

using TJsonValue = nlohmann::ordered_json;
using TJsonMembers = TJsonValue::object_t;

// Names of the members of an object being built, by position in its list.
struct TNameHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view AName) const { return std::hash<std::string_view>()(AName); }
};
using TMemberIndex = std::unordered_map<std::string, std::size_t, TNameHash, std::equal_to<>>;

// A parsed text: the tree, which does not change after the parse, and an
// index of the member names of each large object, made when the object is
// first asked for a name (views into the tree's own names).
struct TJsonTree {
  TJsonValue Root;
  mutable std::mutex IndexLock;  // values are shared across threads
  mutable std::unordered_map<const TJsonValue*, std::unordered_map<std::string_view, std::size_t>> Index;
};

// Member AIndex of AMembers by position (ordered_map's operator[] takes names).
template <class TMembers>
auto& Member(TMembers& AMembers, std::size_t AIndex) {
  return AMembers.begin()[static_cast<std::ptrdiff_t>(AIndex)];
}

// What the parse of a value takes beside its slot: the heap record of a
// string, object or array, and what an object's name index keeps per member
// (a hash node holding the name).
constexpr std::uint64_t JsonRecordBytes = 48 + HeapBlockOverhead;
constexpr std::uint64_t MemberIndexBytes = 48 + sizeof(std::string) + HeapBlockOverhead;

// Objects with fewer members are looked up by scanning them.
constexpr std::size_t IndexedMembers = 16;

// Builds the tree from nlohmann's SAX events. nlohmann's own tree builder
// inserts each member with a scan of the members before it (quadratic in an
// object's size); here each object being built keeps an index beside its
// list, so a repeated name finds its first place at once: the last value
// wins, at the place of the first. Deeper nesting than MaxJsonDepth stops
// the parse before a tree that deep exists, since copying, printing and
// freeing a tree recurse.
class TTreeBuilder {
 public:
  explicit TTreeBuilder(TJsonTree& ATree) : FTree(ATree) {}

  bool null() { return Put(nullptr); }
  bool boolean(bool AValue) { return Put(AValue); }
  bool number_integer(std::int64_t AValue) { return Put(AValue); }
  bool number_unsigned(std::uint64_t AValue) { return Put(AValue); }
  bool number_float(double AValue, const std::string&) { return Put(AValue); }
  bool string(std::string& AValue) {
    TModelBudget::Charge(JsonRecordBytes);
    ChargeText(AValue);
    return Put(std::move(AValue));
  }
  bool binary(TJsonValue::binary_t&) { return false; }  // JSON text has none

  bool start_object(std::size_t) { return Open(TJsonValue::object()); }
  bool start_array(std::size_t) { return Open(TJsonValue::array()); }
  bool end_array() { return Close(); }
  bool end_object() { return Close(); }

  bool key(std::string& AName) {
    ChargeText(AName);
    TFrame& frame = FOpen.back();
    TJsonMembers& members = *frame.Value->get_ptr<TJsonMembers*>();
    const std::size_t at = Find(frame, members, AName);
    if (at < members.size()) {
      frame.Slot = &Member(members, at).second;
      return true;
    }
    TModelBudget::Charge(sizeof(std::string) + (frame.Names.empty() ? 0 : MemberIndexBytes));
    if (!frame.Names.empty()) frame.Names.emplace(AName, members.size());
    // the container's own emplace_back: ordered_map's emplace would scan
    members.emplace_back(std::move(AName), nullptr);
    frame.Slot = &members.back().second;
    return true;
  }

  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) { return false; }

 private:
  struct TFrame {
    TJsonValue* Value;
    TMemberIndex Names;         // objects only
    TJsonValue* Slot = nullptr;  // where an object's next value goes
  };

  // The position of member AName of the object being built, or its size
  // when it has none yet. Small objects are scanned; one that grows to
  // IndexedMembers members gets its index, kept up to date from then on.
  static std::size_t Find(TFrame& AFrame, const TJsonMembers& AMembers, const std::string& AName) {
    if (AFrame.Names.empty()) {
      for (std::size_t i = 0; i < AMembers.size(); ++i)
        if (Member(AMembers, i).first == AName) return i;
      if (AMembers.size() + 1 < IndexedMembers) return AMembers.size();
      for (std::size_t i = 0; i < AMembers.size(); ++i) AFrame.Names.emplace(Member(AMembers, i).first, i);
      return AMembers.size();
    }
    const auto at = AFrame.Names.find(AName);
    return at == AFrame.Names.end() ? AMembers.size() : at->second;
  }

  // What a text takes on the heap beyond the string record charged with its
  // value or member: nothing while it fits the string itself.
  static void ChargeText(const std::string& AText) {
    if (AText.size() >= sizeof(std::string) / 2) TModelBudget::Charge(AText.size() + 1 + HeapBlockOverhead);
  }

  // Where the next value goes: the root, the open array's end, or the slot
  // of the member whose name came last. Each value is charged to the open
  // model budget as it is placed: its slot (half as much again: the lists
  // it sits in grow by doubling); a string, object or array also the record
  // nlohmann keeps on the heap for it, a member its name and index entry.
  TJsonValue* Place() {
    TModelBudget::Charge(sizeof(TJsonValue) * 3 / 2);
    if (FOpen.empty()) return &FTree.Root;
    TFrame& frame = FOpen.back();
    if (frame.Value->is_array()) {
      TJsonValue::array_t& elements = *frame.Value->get_ptr<TJsonValue::array_t*>();
      elements.emplace_back();
      return &elements.back();
    }
    return frame.Slot;
  }

  template <class T>
  bool Put(T&& AValue) {
    *Place() = TJsonValue(std::forward<T>(AValue));
    return true;
  }

  bool Open(TJsonValue AEmpty) {
    if (FOpen.size() >= static_cast<std::size_t>(MaxJsonDepth)) return false;
    TModelBudget::Charge(JsonRecordBytes);
    TJsonValue* place = Place();
    // a repeated name's old value goes now, within the depth already checked
    *place = std::move(AEmpty);
    FOpen.push_back({place, {}});
    return true;
  }

  bool Close() {
    FOpen.pop_back();
    return true;
  }

  TJsonTree& FTree;
  std::vector<TFrame> FOpen;
};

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
  TSuperObject(std::shared_ptr<const TJsonTree> ARoot, const TJsonValue* AValue)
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
    // a member holding null reads as a missing one
    const TJsonValue* member = FindMember(AName);
    return member && !member->is_null() ? Child(member) : nullptr;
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

  // The value of member AName of this object, through its index when it has one.
  const TJsonValue* FindMember(std::string_view AName) const {
    const TJsonMembers& members = FValue->get_ref<const TJsonMembers&>();
    if (members.size() < IndexedMembers) {
      for (const auto& [name, value] : members)
        if (name == AName) return &value;
      return nullptr;
    }
    const std::lock_guard<std::mutex> lock(FRoot->IndexLock);
    auto [indexed, made] = FRoot->Index.try_emplace(FValue);
    if (made)
      for (std::size_t i = 0; i < members.size(); ++i) indexed->second.emplace(Member(members, i).first, i);
    const auto at = indexed->second.find(AName);
    return at == indexed->second.end() ? nullptr : &Member(members, at->second).second;
  }

  std::shared_ptr<const TJsonTree> FRoot;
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
  std::string mended;
  const std::string_view text = WithLoneSurrogatesReplaced(AText, mended);
  auto tree = std::make_shared<TJsonTree>();
  TTreeBuilder builder(*tree);
  if (!TJsonValue::sax_parse(text.begin(), text.end(), &builder, nlohmann::detail::input_format_t::json, true))
    return nullptr;
  const TJsonValue* value = &tree->Root;
  return std::make_shared<TSuperObject>(std::move(tree), value);
}

}  // namespace host::text