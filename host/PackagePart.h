#pragma once
// The host's package part: stored bytes in a memory stream, parsed into an
// XML document on first use as XML.

#include <memory>
#include <string>
#include <vector>

#include "host/Package.h"

namespace host {

class TDbPackPart final : public IDbPackPart {
 public:
  explicit TDbPackPart(std::string AName) : FName(std::move(AName)) {}

  const std::string& GetName() const override { return FName; }
  std::int64_t GetSize() override { return FData.Size(); }
  TStream* GetStream() override { return &FData; }
  bool IsXml() const override { return FXml != nullptr; }
  void SetData(std::vector<std::uint8_t> AData) override;
  pugi::xml_document& GetXml() override;

  const std::vector<std::uint8_t>& Data() const { return FData.Data(); }
  // Stores the XML document's text as the part's data (when used as XML).
  void StoreXml();

 private:
  std::string FName;
  TMemoryStream FData;
  std::unique_ptr<pugi::xml_document> FXml;
};

}  // namespace host
