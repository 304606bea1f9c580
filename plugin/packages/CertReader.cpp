#include "plugin/packages/CertReader.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "host/core/App.h"
#include "host/core/Exceptions.h"
#include "host/core/Parallel.h"
#include "host/package/Package.h"
#include "plugin/packages/PackageSeal.h"

namespace plugin::packages {

namespace {

// The first part of APackage that only a sealing writer stores, or null.
const char* SealedOnlyPart(host::TDbPackage& APackage) {
  for (const char* name : {host::packparts::NestResults, host::packparts::MainPortion, host::packparts::Infos})
    if (APackage.FindPart(name)) return name;
  return nullptr;
}

// The digests the signature checks compare, worked out beforehand.
struct TOpenDigests {
  bool HasShapes = false;
  host::TMd5Digest Shapes{};                     // MD5 of "Shapes2D", for the drawing signature
  bool HasEntries = false;
  std::vector<std::vector<std::uint8_t>> Entries;  // SHA-1 of every entry but the seal, for the seal
};

// The digests only read the parts' bytes, so they are worked out at once on
// AThreads threads: the drawing signature's MD5 of "Shapes2D" (when
// ADrawing), the seal's SHA-1 of every entry (when the package has a seal;
// "Shapes2D" is again the largest) and, beside them, AHostChecks (the host's
// part digests). The checks then run in their usual order over the results,
// so a package is refused with the same message as on one thread: only
// AHostChecks can raise here, and its message comes first either way.
TOpenDigests DigestsAtOnce(TDbCertPackage& APackage, bool ADrawing, int AThreads,
                           const std::function<void()>& AHostChecks) {
  std::vector<host::TDbPackage::TStoredEntry> entries;
  const std::vector<std::uint8_t>* shapes = nullptr;  // the first part of the name, as FindPart finds it
  for (const host::TDbPackage::TStoredEntry& e : APackage.LoadedEntries()) {
    if (ADrawing && !shapes && e.PartName == ShapesPartName) shapes = e.Data;
    if (e.PartName != SealPartName) entries.push_back(e);
  }
  TOpenDigests digests;
  digests.HasShapes = shapes != nullptr;
  digests.HasEntries = HasPackageSeal(APackage);
  if (digests.HasEntries) digests.Entries.resize(entries.size());
  // the largest first, so that the two digests of the drawing start together
  std::vector<std::size_t> bySize(digests.Entries.size());
  for (std::size_t i = 0; i < bySize.size(); ++i) bySize[i] = i;
  std::stable_sort(bySize.begin(), bySize.end(), [&entries](std::size_t A, std::size_t B) {
    return entries[A].Data->size() > entries[B].Data->size();
  });
  std::vector<std::function<void()>> pieces;
  if (shapes) pieces.emplace_back([&] { digests.Shapes = host::Md5OfBytes(shapes->data(), shapes->size()); });
  for (std::size_t i : bySize) pieces.emplace_back([&, i] { digests.Entries[i] = SealDigest(entries[i]); });
  pieces.push_back(AHostChecks);
  // the parts' XML, which is read next, is parsed on this thread beside the
  // digests (ParseParts)
  std::vector<std::function<void()>> parse;
  APackage.AddParseWork(parse);
  host::RunBeside(parse, pieces, AThreads);
  return digests;
}

}  // namespace

void TCertReader::CheckSignature() {
  const int threads = host::WorkerThreads();
  TOpenDigests digests;
  if (threads <= 1 || !FCertPack)
    host::TPackReader::CheckSignature();
  else
    digests = DigestsAtOnce(*FCertPack, FCertPack->DocMajor() > 1, threads, [this] { host::TPackReader::CheckSignature(); });
  if (!FCertPack) throw host::EInvalidCast("The reader holds no package");
  const pugi::xml_node root = FCertPack->DocXml().document_element();
  const int major = root.child("DocVersion").attribute("Major").as_int(0);
  if (major > 1) FCertPack->CheckSignature(digests.HasShapes ? &digests.Shapes : nullptr);
  if (HasPackageSeal(*FCertPack)) {
    CheckPackageSeal(*FCertPack, digests.HasEntries ? &digests.Entries : nullptr);
    return;
  }
  // Only our writer stores the sheet layouts, the main portion and the
  // infos, and it always seals them: without the seal anyone could have
  // changed them and fixed up their digests.
  const std::string seal = std::string("\"") + SealPartName + "\" part";
  if (const char* hostPart = SealedOnlyPart(*FCertPack)) {
    if (major > 1)
      throw host::ENrpPackage(std::string("NRP2: Package part \"") + hostPart + "\" is stored only with a " + seal +
                              ", which this package lacks: its parts cannot be trusted");
    // Unsigned, it opens as it is, but not as what our writer made of it.
    host::AppSys().ShowMsg(std::string("The package holds part \"") + hostPart + "\", which only \"" +
                               host::PackProducer + "\" stores, always with a " + seal +
                               "; this package has none and declares document version " + std::to_string(major) +
                               ": none of its parts is verified",
                           host::TMsgKind::Warning);
  } else if (major > 1 && std::strcmp(root.child("DocInfo").attribute("Producer").as_string(), host::PackProducer) == 0) {
    // our writer always seals a signed package: without the seal, parts
    // beside the drawing may have been changed or dropped unnoticed
    host::AppSys().ShowMsg(std::string("The package names \"") + host::PackProducer +
                               "\" as its producer, which signs every part, but it has no " + seal +
                               ": only the drawing is verified",
                           host::TMsgKind::Warning);
  }
}

host::TPackTrust TCertReader::Trust() const {
  if (!FCertPack) return host::TPackTrust::NotChecked;
  if (HasPackageSeal(*FCertPack)) return host::TPackTrust::EveryPart;
  return FCertPack->DocMajor() > 1 ? host::TPackTrust::DrawingOnly : host::TPackTrust::NotSigned;
}

std::unique_ptr<host::TDbPackage> TCertReader::CreatePackage() {
  auto package = std::make_unique<TDbCertPackage>();
  FCertPack = package.get();
  return package;
}

}  // namespace plugin::packages
