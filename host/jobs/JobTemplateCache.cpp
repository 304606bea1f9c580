#include "host/jobs/JobTemplateCache.h"

#include <system_error>

#include "host/core/Exceptions.h"
#include "host/core/Limits.h"
#include "host/shapes/ShapeTypes.h"

namespace host::inline jobs {

namespace {

// The tag the open ticket's cache is kept under in its operation.
const char TicketTag = 0;

// The shapes of AShapes and the vertices of its polylines.
std::uint64_t ItemsOf(const TGksShapes& AShapes) {
  std::uint64_t items = static_cast<std::uint64_t>(AShapes.GetCount());
  for (const auto& shape : AShapes)
    if (const auto* polyline = dynamic_cast<const TGksPolyline*>(shape.get())) items += polyline->Vertices.size();
  return items;
}

}  // namespace

const TGksShapes& TJobTemplateCache::Shapes(const std::filesystem::path& AFile, const std::string& AName,
                                            const std::function<void(TGksShapes&)>& ALoad) {
  if (const auto kept = FFiles.find(AFile); kept != FFiles.end()) return *kept->second;
  if (FOpening.count(AFile))
    throw EZrApp("Job template \"" + AName + "\" includes itself: a ticket is no template of itself");
  std::error_code ec;
  const std::uintmax_t size = std::filesystem::file_size(AFile, ec);
  ChargeFileBytes(ec ? 0 : static_cast<std::uint64_t>(size), AName);
  FOpening.insert(AFile);
  auto shapes = std::make_unique<TGksShapes>();
  try {
    ALoad(*shapes);
  } catch (...) {
    FOpening.erase(AFile);
    throw;
  }
  FOpening.erase(AFile);
  ChargeShapes(ItemsOf(*shapes));
  return *FFiles.emplace(AFile, std::move(shapes)).first->second;
}

void TJobTemplateCache::ChargeShapes(std::uint64_t ACount) {
  FShapes += ACount;
  if (FShapes > MaxTemplateItems)
    throw EZrApp("The ticket's templates make more than " + std::to_string(MaxTemplateItems) +
                 " shapes and vertices");
}

void TJobTemplateCache::ChargeFileBytes(std::uint64_t ABytes, const std::string& AName) {
  FFileBytes += ABytes;
  if (FFileBytes > MaxTemplateBytes)
    throw EZrApp("Job template \"" + AName + "\" takes the ticket's template files past the limit of " +
                 std::to_string(MaxTemplateBytes >> 20) + " MiB");
}

void TJobTemplateCache::CopyShapes(const TGksShapes& ASource, TGksShapes& ATarget) {
  ChargeShapes(ItemsOf(ASource));
  for (const auto& shape : ASource) ATarget.Add(shape->Clone());
}

TJobTemplateTicket::TJobTemplateTicket()
    : FCache(std::static_pointer_cast<TJobTemplateCache>(CurrentOperation().Kept(&TicketTag))) {
  if (FCache) return;
  FCache = std::make_shared<TJobTemplateCache>();
  FOperation = std::make_unique<TOperation>(CurrentOperation());
  FOperation->Keep(&TicketTag, FCache);
  FScope.emplace(FOperation.get());
}

TJobTemplateTicket::~TJobTemplateTicket() = default;

}  // namespace host::jobs