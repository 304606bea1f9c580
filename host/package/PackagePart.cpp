#include "host/package/PackagePart.h"

#include <algorithm>
#include <cstdint>

#include "host/core/Exceptions.h"
#include "host/core/Limits.h"
#include "host/text/XmlBudget.h"
#include "host/text/XmlText.h"

namespace host::inline package {

namespace {

// Writes AXml to AStream; raises ETooLarge as soon as more than ALimit
// bytes of its text were made, so a part the container could not hold
// costs no more than the limit.
struct ETooLarge {};

// How every part's text is written.
constexpr const char* PartIndent = "  ";
constexpr unsigned PartFormat = pugi::format_default;

struct TAppendWriter : pugi::xml_writer {
  explicit TAppendWriter(std::vector<std::uint8_t>& AOut) : Out(AOut) {}
  void write(const void* AData, std::size_t ASize) override {
    const auto* bytes = static_cast<const std::uint8_t*>(AData);
    Out.insert(Out.end(), bytes, bytes + ASize);
  }
  std::vector<std::uint8_t>& Out;
};

void SaveXmlText(const pugi::xml_document& AXml, TStream& AStream, std::uint64_t ALimit) {
  struct TWriter : pugi::xml_writer {
    TWriter(TStream& AStream, std::uint64_t ALimit) : Stream(AStream), Limit(ALimit) {}
    void write(const void* AData, std::size_t ASize) override {
      Written += ASize;
      if (Written > Limit) throw ETooLarge{};
      Stream.Write(AData, ASize);
    }
    TStream& Stream;
    std::uint64_t Limit, Written = 0;
  } writer(AStream, ALimit);
  AXml.save(writer, PartIndent, PartFormat, pugi::encoding_utf8);
}

}  // namespace

void AppendPartText(const pugi::xml_document& AXml, std::vector<std::uint8_t>& AOut) {
  TAppendWriter writer(AOut);
  AXml.save(writer, PartIndent, PartFormat, pugi::encoding_utf8);
}

void AppendPartText(const pugi::xml_node& AElement, unsigned ADepth, std::vector<std::uint8_t>& AOut) {
  TAppendWriter writer(AOut);
  AElement.print(writer, PartIndent, PartFormat, pugi::encoding_utf8, ADepth);
}

ENrpPackage PartTooLarge(const std::string& APartName) {
  std::string name = APartName;
  std::replace(name.begin(), name.end(), '\\', '/');
  return ENrpPackage("Cannot save the package: part \"" + name + "\" is larger than the limit of " +
                     std::to_string(MaxPackEntrySize / MiB) + " MiB of one entry");
}

void SaveXmlDocument(const pugi::xml_document& AXml, TStream& AStream) {
  SaveXmlText(AXml, AStream, UINT64_MAX);
}

void TDbPackPart::SetData(std::vector<std::uint8_t> AData) {
  FXml.reset();
  FParsed.reset();
  FParseFailure = nullptr;
  FStored = false;
  FXmlText = false;
  ++FVersion;
  FData.Data() = std::move(AData);
  FData.SetPosition(0);
}

namespace {

// The document of a part's data; raises ENrpPackage naming the part when
// they are not well-formed XML.
std::unique_ptr<pugi::xml_document> ParseXml(const std::vector<std::uint8_t>& AData, const std::string& AName) {
  auto xml = std::make_unique<pugi::xml_document>();
  if (AData.empty()) {
    xml->append_child("Part");
    return xml;
  }
  // the stored bytes stay as they are (they are what a signature covers);
  // a text in another encoding or with entities is parsed from a copy
  std::string prepared;
  std::string_view text(reinterpret_cast<const char*>(AData.data()), AData.size());
  try {
    if (PrepareXmlText(text, prepared)) text = prepared;
  } catch (const EReadError& e) {
    throw ENrpPackage("Package part \"" + AName + "\": " + e.what());
  }
  // the tree is charged to the load's budget before it is built
  ChargeXmlTree(text);
  const pugi::xml_parse_result r = xml->load_buffer(text.data(), text.size(), pugi::parse_default, pugi::encoding_utf8);
  if (!r)
    throw ENrpPackage("Package part \"" + AName + "\" is not well-formed XML: " + r.description() + " at offset " +
                      std::to_string(r.offset));
  if (!xml->document_element()) throw ENrpPackage("Package part \"" + AName + "\" has no root element");
  return xml;
}

}  // namespace

void TDbPackPart::SetStoredXml(std::vector<std::uint8_t> AText) {
  SetData(std::move(AText));
  FXmlText = true;
}

void TDbPackPart::ParseAhead() {
  if (FXml || FParsed || FParseFailure) return;
  try {
    FParsed = ParseXml(FData.Data(), FName);
  } catch (...) {
    FParseFailure = std::current_exception();
  }
}

pugi::xml_document& TDbPackPart::GetXml() {
  FStored = false;
  ++FVersion;
  if (FXml) return *FXml;
  if (FParseFailure) std::rethrow_exception(FParseFailure);
  FXml = FParsed ? std::move(FParsed) : ParseXml(FData.Data(), FName);
  return *FXml;
}

void TDbPackPart::StoreXml() {
  if (!FXml || FStored) return;
  const std::int64_t position = FData.Position();
  TMemoryStream text;
  try {
    SaveXmlText(*FXml, text, MaxPackEntrySize);
  } catch (const ETooLarge&) {
    throw PartTooLarge(FName);
  }
  FData.Data() = std::move(text.Data());
  FData.SetPosition(std::min(position, FData.Size()));
  FStored = true;
  ++FVersion;
}

}  // namespace host::package