#pragma once
// Writes a JSON document a member or an element at a time, in exactly the
// text nlohmann's dump(2) gives for the whole value (invalid UTF-8 replaced),
// so that a large document is printed while it is walked instead of being
// held whole in memory first.

#include <cstdio>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace app::inline views {

class TJsonWriter {
 public:
  explicit TJsonWriter(std::FILE* AOut) : FOut(AOut) {}
  // Writes into AText instead of a file.
  explicit TJsonWriter(std::string& AText) : FText(&AText) {}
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
  // Writes out what is buffered.
  void Flush();

 private:
  struct TLevel {
    bool Object;
    bool Empty = true;
  };
  // The separator and indentation before a value (not after a key).
  void Place();
  // A line break and the indentation of ADepth levels.
  void NewLine(std::size_t ADepth);
  void Put(const std::string& AText);

  std::FILE* FOut = nullptr;
  std::string* FText = nullptr;
  std::string FBuffer;
  std::vector<TLevel> FLevels;
  bool FAfterKey = false;
};

}  // namespace app::views