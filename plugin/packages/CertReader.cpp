#include "plugin/packages/CertReader.h"

#include <algorithm>
#include <functional>
#include <vector>

#include "host/core/Exceptions.h"
#include "host/core/Parallel.h"
#include "plugin/packages/PackageSeal.h"

namespace plugin::packages {

void TCertReader::CheckSignature() {
  const int threads = host::WorkerThreads();
  if (threads <= 1) {
    host::TPackReader::CheckSignature();
    if (!FCertPack) throw host::EInvalidCast("The reader holds no package");
    if (FCertPack->DocMajor() > 1) FCertPack->CheckSignature();
    if (HasPackageSeal(*FCertPack)) CheckPackageSeal(*FCertPack);
    return;
  }
  if (!FCertPack) throw host::EInvalidCast("The reader holds no package");
  // The digests the checks compare only read the parts' bytes, so they are
  // worked out at once on the worker threads: the drawing signature's MD5 of
  // "Shapes2D", the seal's SHA-1 of every entry (the bulk is "Shapes2D"
  // again) and the host's part digests. The checks then run in their usual
  // order, so a package is refused with the same message as on one thread;
  // only the host's checks can raise while the digests are worked out, and
  // theirs is the first message either way.
  const bool drawing = FCertPack->DocMajor() > 1;
  std::vector<host::TDbPackage::TStoredEntry> entries;
  const std::vector<std::uint8_t>* shapes = nullptr;  // the first part of the name, as FindPart finds it
  for (const host::TDbPackage::TStoredEntry& e : FCertPack->StoredEntries()) {
    if (drawing && !shapes && e.PartName == ShapesPartName) shapes = e.Data;
    if (e.PartName != SealPartName) entries.push_back(e);
  }
  const bool sealed = HasPackageSeal(*FCertPack);
  host::TMd5Digest shapesDigest{};
  std::vector<std::vector<std::uint8_t>> entryDigests(sealed ? entries.size() : 0);
  // The pieces, the largest first, so that the two digests of the drawing start together.
  std::vector<std::function<void()>> pieces;
  std::vector<std::size_t> bySize(entryDigests.size());
  for (std::size_t i = 0; i < bySize.size(); ++i) bySize[i] = i;
  std::stable_sort(bySize.begin(), bySize.end(), [&entries](std::size_t A, std::size_t B) {
    return entries[A].Data->size() > entries[B].Data->size();
  });
  if (shapes) pieces.emplace_back([&] { shapesDigest = host::Md5OfBytes(shapes->data(), shapes->size()); });
  for (std::size_t i : bySize) pieces.emplace_back([&, i] { entryDigests[i] = SealDigest(entries[i]); });
  pieces.emplace_back([this] { host::TPackReader::CheckSignature(); });
  host::ParallelFor(pieces.size(), threads, [&pieces](std::size_t i) { pieces[i](); });

  if (drawing) FCertPack->CheckSignature(shapes ? &shapesDigest : nullptr);
  if (sealed) CheckPackageSeal(*FCertPack, &entryDigests);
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
