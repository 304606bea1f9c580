#include "plugin/packages/StoredDigests.h"

#include <algorithm>

#include "plugin/packages/PackageSeal.h"

namespace plugin::packages {

void TStoredDigests::AddWork(host::TDbPackage& APackage, std::vector<std::function<void()>>& AWork) {
  FPackage = &APackage;
  FParts.clear();
  for (const host::TDbPackage::TStoredEntry& e : APackage.StoredEntries())
    if (e.Part) FParts.push_back({e, {}, {}});
  std::vector<std::size_t> bySize(FParts.size());
  for (std::size_t i = 0; i < bySize.size(); ++i) bySize[i] = i;
  std::stable_sort(bySize.begin(), bySize.end(), [this](std::size_t A, std::size_t B) {
    return FParts[A].Entry.Data->size() > FParts[B].Entry.Data->size();
  });
  for (const std::size_t i : bySize) {
    TPart& part = FParts[i];
    AWork.emplace_back([&part] { part.Sha1 = SealDigest(part.Entry); });
    AWork.emplace_back([&part] { part.Md5 = host::Md5OfBytes(part.Entry.Data->data(), part.Entry.Data->size()); });
  }
}

const TStoredDigests::TPart* TStoredDigests::Find(const host::IDbPackPart& APart) const {
  if (!FPackage) return nullptr;
  for (const host::TDbPackage::TStoredEntry& e : FPackage->StoredEntries())
    if (e.Part == &APart)
      for (const TPart& p : FParts)
        if (p.Entry.Part == e.Part && p.Entry.Version == e.Version && p.Entry.Data == e.Data) return &p;
  return nullptr;
}

const host::TMd5Digest* TStoredDigests::Md5Of(const host::IDbPackPart& APart) const {
  const TPart* part = Find(APart);
  return part ? &part->Md5 : nullptr;
}

const std::vector<std::uint8_t>* TStoredDigests::Sha1Of(const host::IDbPackPart& APart) const {
  const TPart* part = Find(APart);
  return part ? &part->Sha1 : nullptr;
}

std::int64_t TStoredDigests::SizeOf(const host::IDbPackPart& APart) const {
  const TPart* part = Find(APart);
  return part ? static_cast<std::int64_t>(part->Entry.Data->size()) : -1;
}

}  // namespace plugin::packages
