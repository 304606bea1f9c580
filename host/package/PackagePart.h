#pragma once
// The host's package part: stored bytes in a memory stream, parsed into an
// XML document on first use as XML. Once stored, an XML part's text is kept
// until its document is fetched again (GetXml), so a save that digests the
// parts and then writes them serialises each part once.

#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "host/core/Exceptions.h"
#include "host/package/Package.h"

namespace host::inline package {

// The text of AXml as a part stores it, appended to AOut.
void AppendPartText(const pugi::xml_document& AXml, std::vector<std::uint8_t>& AOut);
// The text of the element AElement as it stands ADepth levels deep in the
// text of its part, appended to AOut.
void AppendPartText(const pugi::xml_node& AElement, unsigned ADepth, std::vector<std::uint8_t>& AOut);
// The error that refuses a part APartName larger than one entry holds.
ENrpPackage PartTooLarge(const std::string& APartName);

class TDbPackPart final : public IDbPackPart {
 public:
  explicit TDbPackPart(std::string AName) : FName(std::move(AName)) {}

  const std::string& GetName() const override { return FName; }
  std::int64_t GetSize() override { return FData.Size(); }
  // The stream may be written through: the data count as changed.
  TStream* GetStream() override {
    ++FVersion;
    return &FData;
  }
  bool IsXml() const override { return FXml != nullptr || FXmlText; }
  void SetData(std::vector<std::uint8_t> AData) override;
  // Makes AText, the text of an XML document written without a tree
  // (TPartStream), the part's stored data; its tree is dropped and made
  // again from the text only when GetXml asks for it.
  void SetStoredXml(std::vector<std::uint8_t> AText);
  // The XML document; the stored text counts as stale from here on, as the
  // caller may change the document.
  pugi::xml_document& GetXml() override;

  // Parses the stored data into the document GetXml will hand out, keeping
  // a failure for GetXml to raise. Touches nothing but this part, so that
  // parts can be parsed side by side ahead of their use.
  void ParseAhead();

  const std::vector<std::uint8_t>& Data() const { return FData.Data(); }
  // A number that changes whenever the stored data may have changed (they
  // were replaced or stored anew, or the stream or the XML document was
  // handed out), so that what was worked out from them can be reused while
  // it stays the same.
  std::uint64_t Version() const { return FVersion; }
  // Stores the XML document's text as the part's data (when used as XML and
  // not stored since the document was last fetched). A text larger than
  // one entry of the container may hold (MaxPackEntrySize) raises
  // ENrpPackage naming the part as soon as it passes the limit.
  void StoreXml();

 private:
  std::string FName;
  TMemoryStream FData;
  std::unique_ptr<pugi::xml_document> FXml;
  // What ParseAhead made of the data, until GetXml takes it.
  std::unique_ptr<pugi::xml_document> FParsed;
  std::exception_ptr FParseFailure;
  bool FStored = false;  // FData holds FXml's current text
  bool FXmlText = false;  // FData is the text of a document (SetStoredXml)
  std::uint64_t FVersion = 0;
};

}  // namespace host::package