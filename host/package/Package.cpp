#include "host/package/Package.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>

#include "host/core/Exceptions.h"
#include "host/core/Limits.h"
#include "host/core/Parallel.h"
#include "host/package/PackContainer.h"
#include "host/package/PackDeflate.h"
#include "host/package/PackagePart.h"
#include "host/text/XmlText.h"

namespace host::inline package {

namespace {

// Entry names of the container (docs/package-format.md).
constexpr const char* DocumentEntry = "Document.xml";
constexpr const char* SignatureEntry = "Signature";
constexpr std::string_view PartPrefix = "Parts/";

std::string PartName(std::string AName) {
  std::replace(AName.begin(), AName.end(), '/', '\\');
  return AName;
}

std::string EntryName(std::string APartName) {
  std::replace(APartName.begin(), APartName.end(), '\\', '/');
  return std::string(PartPrefix) + APartName;
}

TDbPackPart& HostPart(IDbPackPart& APart) { return *CheckedCast<TDbPackPart>(&APart); }

}  // namespace

struct TDbPackage::TDeflatedPart {
  const IDbPackPart* Part = nullptr;
  std::uint64_t Version = 0;
  TDeflatedEntry Entry;
};

struct TDbPackage::TLoadedEntry {
  std::string Name;  // as stored
  enum class TKind { Document, Signature, Part, Other } Kind = TKind::Other;
  std::size_t Part = 0;              // for a part: its position in FParts
  std::vector<std::uint8_t> Bytes;  // for any other entry: its stored bytes
};

TDbPackage::TDbPackage() { FDocXml.append_child("Document"); }

TDbPackage::~TDbPackage() = default;

std::shared_ptr<IDbPackPart> TDbPackage::FindPart(const std::string& AName) {
  const std::string name = PartName(AName);
  for (const auto& part : FParts)
    if (part->GetName() == name) return part;
  return nullptr;
}

bool TDbPackage::FindPart(const std::string& AName, std::shared_ptr<IDbPackPart>& APart) {
  APart = FindPart(AName);
  return APart != nullptr;
}

std::shared_ptr<IDbPackPart> TDbPackage::GetPart(const std::string& AName) {
  if (auto part = FindPart(AName)) return part;
  return AddPart(PartName(AName));
}

std::shared_ptr<IDbPackPart> TDbPackage::AddPart(const std::string& AName) {
  FParts.push_back(std::make_shared<TDbPackPart>(AName));
  return FParts.back();
}

std::vector<std::string> TDbPackage::PartNames() const {
  std::vector<std::string> names;
  for (const auto& part : FParts) names.push_back(part->GetName());
  return names;
}

namespace {

// The document XML of the package: parsed from its text in UTF-8 with its
// entities resolved (a copy where that differs from the stored bytes, which
// stay as they are: they are what a signature covers), or the package
// refused with the reason.
void ParseDocumentXml(const std::vector<std::uint8_t>& AData, pugi::xml_document& AXml) {
  std::string prepared;
  std::string_view text(reinterpret_cast<const char*>(AData.data()), AData.size());
  try {
    if (PrepareXmlText(text, prepared)) text = prepared;
  } catch (const EReadError& e) {
    throw ENrpPackage(std::string("Package document \"") + DocumentEntry + "\": " + e.what());
  }
  const pugi::xml_parse_result r = AXml.load_buffer(text.data(), text.size(), pugi::parse_default, pugi::encoding_utf8);
  if (!r)
    throw ENrpPackage(std::string("Package document \"") + DocumentEntry + "\" is not well-formed XML: " +
                      r.description() + " at offset " + std::to_string(r.offset));
  if (!AXml.document_element())
    throw ENrpPackage(std::string("Package document \"") + DocumentEntry + "\" has no root element");
}

}  // namespace

void TDbPackage::LoadFromBytes(const std::vector<std::uint8_t>& AData) {
  using TKind = TLoadedEntry::TKind;
  std::vector<TPackEntry> entries = ReadPackContainer(AData);
  FEntryPrints.clear();
  for (const TPackEntry& e : entries) FEntryPrints.push_back({e.Name, e.Data.size(), e.Crc});
  FParts.clear();
  FLoaded.clear();
  FSignature.Clear();
  bool haveDocument = false;
  for (TPackEntry& e : entries) {
    TLoadedEntry loaded{e.Name, TKind::Other, 0, {}};
    if (e.Folder) {
      // a folder holds nothing, and belongs to no part
    } else if (e.Name == DocumentEntry) {
      ParseDocumentXml(e.Data, FDocXml);
      FDocumentData = std::move(e.Data);
      haveDocument = true;
      loaded.Kind = TKind::Document;
    } else if (e.Name == SignatureEntry) {
      FSignature.Data() = std::move(e.Data);
      loaded.Kind = TKind::Signature;
    } else if (e.Name.starts_with(PartPrefix) && e.Name.size() > PartPrefix.size()) {
      AddPart(PartName(e.Name.substr(PartPrefix.size())))->SetData(std::move(e.Data));
      loaded.Kind = TKind::Part;
      loaded.Part = FParts.size() - 1;
    } else {
      // Other entries belong to no part of the package and are not read,
      // but a signature over every entry covers them too.
      loaded.Bytes = std::move(e.Data);
    }
    FLoaded.push_back(std::move(loaded));
  }
  if (!haveDocument) throw ENrpPackage(std::string("Not a valid package: no \"") + DocumentEntry + "\" entry");
  FSignature.SetPosition(0);
}

std::vector<TDbPackage::TStoredEntry> TDbPackage::LoadedEntries() const {
  using TKind = TLoadedEntry::TKind;
  std::vector<TStoredEntry> entries;
  for (const TLoadedEntry& e : FLoaded) {
    if (e.Kind == TKind::Part) {
      const auto& part = FParts[e.Part];
      entries.push_back({e.Name, part->GetName(), &HostPart(*part).Data(), part.get(), HostPart(*part).Version()});
    } else {
      const std::vector<std::uint8_t>* data = e.Kind == TKind::Document    ? &FDocumentData
                                              : e.Kind == TKind::Signature ? &FSignature.Data()
                                                                           : &e.Bytes;
      entries.push_back({e.Name, {}, data});
    }
  }
  return entries;
}

void TDbPackage::AddParseWork(std::vector<std::function<void()>>& AWork) {
  std::vector<TDbPackPart*> parts;
  for (const auto& part : FParts) parts.push_back(&HostPart(*part));
  std::stable_sort(parts.begin(), parts.end(),
                   [](const TDbPackPart* A, const TDbPackPart* B) { return A->Data().size() > B->Data().size(); });
  for (TDbPackPart* part : parts) AWork.emplace_back([part] { part->ParseAhead(); });
}

void TDbPackage::StoreXmlParts() {
  // Each part is its own XML document: they are serialised side by side,
  // and what the container could not hold is refused in part order, as if
  // one after the other, before anything is compressed, written and read back.
  std::vector<std::exception_ptr> failures(FParts.size());
  ParallelFor(FParts.size(), WorkerThreads(), [this, &failures](std::size_t i) {
    try {
      HostPart(*FParts[i]).StoreXml();
    } catch (...) {
      failures[i] = std::current_exception();
    }
  });
  std::uint64_t total = 0;
  for (std::size_t i = 0; i < FParts.size(); ++i) {
    if (failures[i]) std::rethrow_exception(failures[i]);
    total += HostPart(*FParts[i]).Data().size();
    if (total > MaxPackTotalSize)
      throw ENrpPackage("Cannot save the package: its parts are larger than the limit of " +
                        std::to_string(MaxPackTotalSize / MiB) + " MiB in all");
  }
}

std::string SignFailureCause(int AResult) {
  switch (AResult) {
    case ICertProvider::SignNoKeyFile: return "no signing key file is set";
    case ICertProvider::SignKeyFileMissing: return "the signing key file cannot be opened";
    case ICertProvider::SignKeyNotRegular: return "the signing key file is not a regular file";
    case ICertProvider::SignNotAPrivateKey: return "the signing key file holds no unencrypted RSA private key";
    case ICertProvider::SignKeySize: return "the signing key is larger than 1024 bits";
    case ICertProvider::SignBadArguments: return "nothing to sign";
    default: return "the certificate provider failed (result " + std::to_string(AResult) + ")";
  }
}

int TDbPackage::DocMajor() const {
  return FDocXml.document_element().child("DocVersion").attribute("Major").as_int(0);
}

void TDbPackage::StoreDocument() {
  TMemoryStream document;
  SaveXmlDocument(FDocXml, document);
  FDocumentData = std::move(document.Data());
}

std::vector<TDbPackage::TStoredEntry> TDbPackage::StoredEntries() const {
  std::vector<TStoredEntry> entries;
  entries.push_back({DocumentEntry, {}, &FDocumentData});
  if (!FSignature.Data().empty()) entries.push_back({SignatureEntry, {}, &FSignature.Data()});
  for (const auto& part : FParts)
    entries.push_back(
        {EntryName(part->GetName()), part->GetName(), &HostPart(*part).Data(), part.get(), HostPart(*part).Version()});
  return entries;
}

void TDbPackage::DeflateParts(const std::vector<std::function<void()>>& AWorkBeside) {
  FDeflated.clear();
  FDeflated.resize(FParts.size());
  std::vector<std::function<void()>> work = AWorkBeside;
  // the largest parts first, so that the last pieces to run are small ones
  std::vector<std::size_t> bySize(FParts.size());
  for (std::size_t i = 0; i < bySize.size(); ++i) bySize[i] = i;
  std::stable_sort(bySize.begin(), bySize.end(), [this](std::size_t A, std::size_t B) {
    return HostPart(*FParts[A]).Data().size() > HostPart(*FParts[B]).Data().size();
  });
  for (const std::size_t i : bySize) {
    const TDbPackPart& part = HostPart(*FParts[i]);
    FDeflated[i].Part = FParts[i].get();
    FDeflated[i].Version = part.Version();
    AddDeflateWork(part.Data().data(), part.Data().size(), FDeflated[i].Entry, work);
  }
  RunParallel(work, WorkerThreads());
}

const TDeflatedEntry* TDbPackage::DeflatedOf(const TStoredEntry& AEntry) const {
  for (const TDeflatedPart& d : FDeflated)
    if (AEntry.Part && d.Part == AEntry.Part && d.Version == AEntry.Version) return &d.Entry;
  return nullptr;
}

std::vector<TDbPackage::TEntryPrint> TDbPackage::StoredPrints() const {
  std::vector<TEntryPrint> prints;
  for (const TStoredEntry& e : StoredEntries()) {
    const TDeflatedEntry* deflated = DeflatedOf(e);
    prints.push_back({e.EntryName, e.Data->size(), deflated ? deflated->Crc() : Crc32Of(e.Data->data(), e.Data->size())});
  }
  return prints;
}

std::vector<std::uint8_t> TDbPackage::SaveToBytes() {
  StoreXmlParts();
  StoreDocument();
  std::vector<TPackEntryRef> entries;
  for (const TStoredEntry& e : StoredEntries()) {
    entries.push_back({e.EntryName, e.Data, DeflatedOf(e)});
  }
  std::vector<TDeflatedEntry> deflated(entries.size());
  std::vector<std::function<void()>> work;
  for (std::size_t i = 0; i < entries.size(); ++i)
    if (!entries[i].Deflated) {
      AddDeflateWork(entries[i].Data->data(), entries[i].Data->size(), deflated[i], work);
      entries[i].Deflated = &deflated[i];
    }
  RunParallel(work, WorkerThreads());
  std::vector<std::uint8_t> bytes = WritePackContainerFrom(entries);
  FEntryPrints.clear();
  for (const TPackEntryRef& e : entries) FEntryPrints.push_back({e.Name, e.Deflated->Size, e.Deflated->Crc()});
  FDeflated.clear();
  return bytes;
}

}  // namespace host::package