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
  AXml.save(writer, "  ", pugi::format_default, pugi::encoding_utf8);
}

}  // namespace

void SaveXmlDocument(const pugi::xml_document& AXml, TStream& AStream) {
  SaveXmlText(AXml, AStream, UINT64_MAX);
}

void TDbPackPart::SetData(std::vector<std::uint8_t> AData) {
  FXml.reset();
  FParsed.reset();
  FParseFailure = nullptr;
  FStored = false;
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
    std::string name = FName;
    std::replace(name.begin(), name.end(), '\\', '/');
    throw ENrpPackage("Cannot save the package: part \"" + name + "\" is larger than the limit of " +
                      std::to_string(MaxPackEntrySize / MiB) + " MiB of one entry");
  }
  FData.Data() = std::move(text.Data());
  FData.SetPosition(std::min(position, FData.Size()));
  FStored = true;
  ++FVersion;
}

}  // namespace host::package