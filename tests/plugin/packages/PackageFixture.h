#pragma once
// Shared pieces of the package tests: a sample nest document, its content as
// comparable text, crafted packages, entry surgery and the signing key.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "host/core/App.h"
#include "host/model/Document.h"
#include "host/package/CertProvider.h"
#include "host/package/PackContainer.h"
#include "host/package/Package.h"
#include "host/shapes/ShapeCircle.h"
#include "host/shapes/ShapeLine.h"

namespace tests {

// The private key matching the module's NRP_VERIFY, when the build made one.
inline std::string SigningKeyFile() { return NESTIO_DEV_SIGNING_KEY; }

// Offers the host's file provider with the development key.
inline void UseSigningKey() {
  host::AppSys().SetSetting(host::settings::SigningKey, SigningKeyFile());
  host::OfferFileCertProvider();
}

// Three parts (the second skipped), two plates, a drawing of two shapes.
inline std::unique_ptr<host::TCADNestDocument> SampleDocument() {
  auto d = std::make_unique<host::TCADNestDocument>();
  d->Technical().SetMaterialName("S235");
  d->Technical().SetThickness(3.0);
  d->MainPortion().GetShapes().Add(std::make_unique<host::TGksLine>(host::TPoint2D{0, 0}, host::TPoint2D{10, 5}));
  auto circle = std::make_unique<host::TGksCircle>();
  circle->Radius = 4.5;
  d->MainPortion().GetShapes().Add(std::move(circle));
  for (const char* name : {"Flange", "Skipped", "Bracket"}) {
    auto part = std::make_unique<host::TGksNestOriginPart>();
    part->SetName(name);
    part->SetSkip(std::string(name) == "Skipped");
    part->GetShapes().Add(std::make_unique<host::TGksLine>(host::TPoint2D{1, 2}, host::TPoint2D{3, 4}));
    d->NestParts().Add(std::move(part));
  }
  d->NestPlates().AddRect(3000, 1500, 2, "Sheet A", 5);
  d->NestPlates().AddRect(2000, 1000, 1, "Sheet B", 5);
  return d;
}

// Text of whatever AWrite puts into a fresh element.
inline std::string XmlText(const std::function<void(pugi::xml_node&)>& AWrite) {
  pugi::xml_document doc;
  pugi::xml_node root = doc.append_child("X");
  AWrite(root);
  std::string s;
  struct W : pugi::xml_writer {
    std::string& S;
    explicit W(std::string& AS) : S(AS) {}
    void write(const void* AData, std::size_t ASize) override { S.append(static_cast<const char*>(AData), ASize); }
  } w(s);
  doc.save(w, "", pugi::format_raw);
  return s;
}

// The names of a table's entries, in order.
template <class TTable>
std::vector<std::string> Names(const TTable& ATable) {
  std::vector<std::string> names;
  for (const auto& e : ATable) names.push_back(e->GetName());
  return names;
}

// What a package stores of a document, as text: equal documents give equal text.
inline std::string ContentText(const host::TCADNestDocument& ADocument, bool AWithNest) {
  return XmlText([&](pugi::xml_node& ANode) {
    pugi::xml_node tech = ANode.append_child("T");
    ADocument.Technical().SaveToXml(tech);
    pugi::xml_node shapes = ANode.append_child("S");
    ADocument.MainPortion().GetShapes().SaveToXml(shapes);
    pugi::xml_node blocks = ANode.append_child("B");
    ADocument.Blocks().SaveToXml(blocks);
    if (!AWithNest) return;
    for (const auto& p : ADocument.NestParts()) {
      if (p->GetSkip()) continue;
      pugi::xml_node n = ANode.append_child("P");
      p->SaveToNode(n);
    }
    for (const auto& p : ADocument.NestPlates()) {
      pugi::xml_node n = ANode.append_child("L");
      p->SaveToNode(n);
    }
  });
}

// A package with a "DocVersion" of AMajor (no attribute when "", no element
// when nullopt), "Shapes2D" data AShapes (no part when nullopt) and ASignature.
inline std::vector<std::uint8_t> CraftPackage(const std::optional<std::string>& AMajor,
                                              const std::optional<std::string>& AShapes,
                                              const std::vector<std::uint8_t>& ASignature = {}) {
  host::TDbPackage package;
  if (AMajor) {
    pugi::xml_node version = package.DocXml().document_element().append_child("DocVersion");
    if (!AMajor->empty()) version.append_attribute("Major") = AMajor->c_str();
  }
  if (AShapes) package.GetPart("Shapes2D")->SetData({AShapes->begin(), AShapes->end()});
  package.SignatureData().Write(ASignature.data(), ASignature.size());
  return package.SaveToBytes();
}

// AData with entry AName changed by AChange; the archive stays consistent
// (CRCs and sizes are those of the new data), so only a package check can
// notice.
inline std::vector<std::uint8_t> ChangeEntry(const std::vector<std::uint8_t>& AData, const std::string& AName,
                                             const std::function<void(std::vector<std::uint8_t>&)>& AChange) {
  std::vector<host::TPackEntry> entries = host::ReadPackContainer(AData);
  bool found = false;
  for (auto& e : entries)
    if (e.Name == AName) {
      AChange(e.Data);
      found = true;
    }
  if (!found) throw std::runtime_error("no entry " + AName);
  return host::WritePackContainer(entries);
}

}  // namespace tests
