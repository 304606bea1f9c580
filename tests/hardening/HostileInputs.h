#pragma once
// Small inputs that make many model objects or a large parsed tree: each
// stands for one way a document can make its memory outgrow its bytes. The
// reader limits test loads them for their verdict, the budget benchmark for
// the peak memory of that verdict. Generated, never stored.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "host/package/PackContainer.h"

namespace tests {

struct THostileInput {
  std::string Name;
  std::string Extension;  // the reader it is for
  std::string Bytes;
};

inline std::string Repeated(std::string_view AText, std::size_t ACount) {
  std::string out;
  out.reserve(AText.size() * ACount);
  for (std::size_t i = 0; i < ACount; ++i) out += AText;
  return out;
}

// A package of document version 1 (read without a signature): the package
// document with AInDocument below its root, and the parts AParts (name, XML).
inline std::string VersionOnePackage(const std::string& AInDocument,
                                     const std::vector<std::pair<std::string, std::string>>& AParts) {
  const auto entry = [](const std::string& AName, const std::string& AText) {
    return host::TPackEntry{AName, std::vector<std::uint8_t>(AText.begin(), AText.end())};
  };
  std::vector<host::TPackEntry> entries{
      entry("Document.xml", "<Document><DocVersion Major=\"1\"/>" + AInDocument + "</Document>")};
  for (const auto& [name, text] : AParts) entries.push_back(entry("Parts/" + name, text));
  const std::vector<std::uint8_t> zip = host::WritePackContainer(entries);
  return {zip.begin(), zip.end()};
}

// A session holding AInside in its section ASection.
inline std::string SessionWith(const std::string& ASection, const std::string& AInside) {
  return "<NsdDocument><HeadInfo AppName=\"Nest\" ProductVersionStr=\"5.2\"/><DocHeader/><" + ASection + ">" +
         AInside + "</" + ASection + "></NsdDocument>";
}

// The inputs, each of about ACount of its objects.
inline std::vector<THostileInput> HostileInputs(std::size_t ACount) {
  const auto part = [&](std::string_view AElement) { return "<Part>" + Repeated(AElement, ACount) + "</Part>"; };
  return {
      {"package of empty sheet layouts", ".nsds", VersionOnePackage("", {{"NestResults", part("<R/>")}})},
      {"package of empty blocks", ".nsds", VersionOnePackage("", {{"Blocks", part("<Block/>")}})},
      {"package of empty layers", ".nsds", VersionOnePackage("<Layers>" + Repeated("<L/>", ACount) + "</Layers>", {})},
      {"package of empty infos", ".nsds",
       VersionOnePackage("", {{"Infos", "<Part><Document>" + Repeated("<UserData/>", ACount) + "</Document></Part>"}})},
      {"package of two parts of tiny elements and texts", ".nsds",
       VersionOnePackage("", {{"Shapes2D", part("<a/>x")}, {"Blocks", part("<a/>x")}})},
      {"session of empty sheet layouts", ".nsd", SessionWith("NestResults", Repeated("<R/>", ACount))},
      {"session of empty blocks", ".nsd", SessionWith("Blocks", Repeated("<B/>", ACount))},
      {"session of empty layers", ".nsd", SessionWith("Layers", Repeated("<L/>", ACount))},
      {"session of tiny elements and texts", ".nsd", SessionWith("Entities", Repeated("<a/>x", ACount))},
      {"ticket of an array of empty strings", ".qxjob", "{\"TaskName\": [" + Repeated("\"\",", ACount) + "\"\"]}"},
      {"ticket of an array of empty arrays", ".qxjob", "{\"TaskName\": [" + Repeated("[],", ACount) + "[]]}"},
  };
}

}  // namespace tests
