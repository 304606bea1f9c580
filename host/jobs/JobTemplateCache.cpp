#include "host/jobs/JobTemplateCache.h"

#include "host/core/Exceptions.h"
#include "host/core/Limits.h"

namespace host::inline jobs {

namespace {

thread_local std::shared_ptr<TJobTemplateCache> OpenTicket;

}  // namespace

const TGksShapes& TJobTemplateCache::Shapes(const std::filesystem::path& AFile, const std::string& AName,
                                            const std::function<void(TGksShapes&)>& ALoad) {
  if (const auto kept = FFiles.find(AFile); kept != FFiles.end()) return *kept->second;
  if (FOpening.count(AFile))
    throw EZrApp("Job template \"" + AName + "\" includes itself: a ticket is no template of itself");
  if (FFiles.size() + FOpening.size() >= static_cast<std::size_t>(MaxTemplateFiles))
    throw EZrApp("Job template \"" + AName + "\" is one more than the " + std::to_string(MaxTemplateFiles) +
                 " template files a ticket may open");
  FOpening.insert(AFile);
  auto shapes = std::make_unique<TGksShapes>();
  try {
    ALoad(*shapes);
  } catch (...) {
    FOpening.erase(AFile);
    throw;
  }
  FOpening.erase(AFile);
  return *FFiles.emplace(AFile, std::move(shapes)).first->second;
}

void TJobTemplateCache::ChargeShapes(std::uint64_t ACount) {
  FShapes += ACount;
  if (FShapes > MaxTemplateShapes)
    throw EZrApp("The ticket's templates make more than " + std::to_string(MaxTemplateShapes) + " shapes");
}

void TJobTemplateCache::CopyShapes(const TGksShapes& ASource, TGksShapes& ATarget) {
  ChargeShapes(static_cast<std::uint64_t>(ASource.GetCount()));
  for (const auto& shape : ASource) ATarget.Add(shape->Clone());
}

TJobTemplateTicket::TJobTemplateTicket() : FCache(OpenTicket), FOwner(!OpenTicket) {
  if (FOwner) OpenTicket = FCache = std::make_shared<TJobTemplateCache>();
}

TJobTemplateTicket::~TJobTemplateTicket() {
  if (FOwner) OpenTicket.reset();
}

}  // namespace host::jobs