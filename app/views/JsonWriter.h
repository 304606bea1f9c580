#pragma once
// Writes a JSON document a member or an element at a time, in exactly the
// text nlohmann's dump(2) gives for the whole value (invalid UTF-8 replaced),
// so that a large document is printed while it is walked instead of being
// held whole in memory first.

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include <nlohmann/json.hpp>

namespace app::inline views {

// A finite number's JSON text, as a whole value's dump writes it: the
// shortest digits that read back as the same number (std::to_chars), plain
// with a point ("3.0", "0.001", "100000000000000.0") while the point falls
// after JsonMinPointPlace and at most JsonMaxPointPlace digits after the
// first, else with an exponent of at least two digits ("1e-05", "1e+16").
// Writes at most 32 characters into AText and gives their count.
std::size_t NumberText(double AValue, char (&AText)[64]);
inline constexpr int JsonMinPointPlace = -4;
inline constexpr int JsonMaxPointPlace = 15;

class TJsonWriter {
 public:
  explicit TJsonWriter(std::FILE* AOut) : FOut(AOut) {}
  // Writes into AText instead of a file. With ADepth, the value written is
  // one to be placed ADepth levels deep into another writer's document
  // (Written): its lines are indented as they will stand there.
  explicit TJsonWriter(std::string& AText, std::size_t ADepth = 0) : FText(&AText), FBaseDepth(ADepth) {}
  ~TJsonWriter();
  TJsonWriter(const TJsonWriter&) = delete;
  TJsonWriter& operator=(const TJsonWriter&) = delete;

  // An object or array as the next value; its members or elements follow.
  void BeginObject();
  void BeginArray();
  void End();
  // The name of the next member of the object being written.
  void Key(const std::string& AName);
  // A whole value as the next member or element (or the document).
  void Value(const nlohmann::ordered_json& AValue);
  // A member: its name and its whole value.
  void Member(const std::string& AName, const nlohmann::ordered_json& AValue) {
    Key(AName);
    Value(AValue);
  }
  // A scalar as the next value, in the text dump(2) gives it, without making
  // a value of it first (the large lists are written this way).
  void Scalar(std::nullptr_t);
  void Scalar(bool AValue);
  void Scalar(const std::string& AText);
  void Scalar(const char* AText) { Scalar(std::string(AText)); }
  template <class T>
    requires std::is_arithmetic_v<T>
  void Scalar(T AValue) {
    if constexpr (std::is_floating_point_v<T>) Double(static_cast<double>(AValue));
    else if constexpr (std::is_signed_v<T>) Integer(static_cast<std::int64_t>(AValue));
    else Unsigned(static_cast<std::uint64_t>(AValue));
  }
  // A member with a scalar value.
  template <class T>
  void Field(const std::string& AName, const T& AValue) {
    Key(AName);
    Scalar(AValue);
  }
  // Writes out what is buffered.
  void Flush();

  // How deep the next value stands: what a writer of text to be placed here
  // with Written is made with.
  std::size_t Depth() const { return FBaseDepth + FLevels.size(); }
  // As the next value, a value another writer made at this Depth().
  void Written(std::string_view AText) {
    Place();
    Put(AText);
  }

 private:
  struct TLevel {
    bool Object;
    bool Empty = true;
  };
  // The separator and indentation before a value (not after a key).
  void Place();
  // A line break and the indentation of ADepth levels.
  void NewLine(std::size_t ADepth);
  void Put(std::string_view AText);
  // AText as a JSON string, escaped as dump escapes it.
  void PutString(const std::string& AText);
  void Integer(std::int64_t AValue);
  void Unsigned(std::uint64_t AValue);
  void Double(double AValue);

  std::FILE* FOut = nullptr;
  std::string* FText = nullptr;
  std::string FBuffer;
  std::vector<TLevel> FLevels;
  std::size_t FBaseDepth = 0;
  bool FAfterKey = false;
};

}  // namespace app::views