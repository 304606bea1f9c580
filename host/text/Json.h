#pragma once
// JSON values as the host hands them to plug-ins: a read-only tree whose
// object members keep the order of the text, with conversions to integer,
// double and string that never throw (rules in docs/job-format.md).

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "nesthost/Api.h"

namespace host::inline text {

class ISuperObject;
// JSON values are shared: a value taken out of a tree keeps the whole tree
// alive, so it outlives the parse that made it.
using ISuperObjectPtr = std::shared_ptr<const ISuperObject>;

enum class TSuperType { stNull, stBoolean, stInteger, stDouble, stString, stObject, stArray };

class NESTHOST_API ISuperObject {
 public:
  ISuperObject() = default;
  virtual ~ISuperObject() = default;
  ISuperObject(const ISuperObject&) = delete;
  ISuperObject& operator=(const ISuperObject&) = delete;

  virtual TSuperType DataType() const = 0;
  bool IsObject() const { return DataType() == TSuperType::stObject; }

  // The member AName of an object, or nullptr when this is not an object or
  // has no such member. A member whose value is null counts as missing, so
  // "X": null and no "X" read the same everywhere. When a name repeats, the
  // last value in the text counts.
  virtual ISuperObjectPtr O(std::string_view AName) const = 0;
  // The member AName converted; a missing member converts like null.
  int I(std::string_view AName) const;
  double D(std::string_view AName) const;
  std::string S(std::string_view AName) const;

  // This value converted. Integer: an integer number, saturated to the
  // 32-bit range; a fraction truncated towards zero; a string that holds a
  // number converts as that number; anything else 0. Double: a number, or a
  // string that holds a finite number; anything else 0. String: a string's
  // text, a number's JSON text; anything else the empty string.
  virtual int AsInteger() const = 0;
  virtual double AsDouble() const = 0;
  virtual std::string AsString() const = 0;

  // Number of members of an object or elements of an array; 0 otherwise.
  virtual std::size_t Count() const = 0;
  // Calls AVisit with each member of an object, in the order of the text;
  // nothing for other values.
  virtual void ForEachMember(const std::function<void(const std::string&, const ISuperObjectPtr&)>& AVisit) const = 0;
  // The value as compact JSON text (invalid UTF-8 replaced).
  virtual std::string AsJson() const = 0;
};

// The most deeply nested arrays and objects a text may hold; deeper texts do
// not parse.
inline constexpr int MaxJsonDepth = 512;

// The JSON value in AText (UTF-8), or nullptr when AText is not exactly one
// JSON value (surrounding blanks allowed) or nests deeper than MaxJsonDepth.
// An escaped lone surrogate ("\uD800" not followed by a low half) reads as
// U+FFFD; a number beyond the range of a double makes the text not parse.
NESTHOST_API ISuperObjectPtr Json(std::string_view AText);

}  // namespace host::text