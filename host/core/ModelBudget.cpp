#include "host/core/ModelBudget.h"

#include <algorithm>
#include <string>

#include "host/core/Exceptions.h"
#include "host/core/Limits.h"

namespace host::inline core {

std::uint64_t ModelByteLimit(std::uint64_t AInputBytes, std::uint64_t ABytesPerInputByte) {
  // no overflow: the input is taken at most as large as the ceiling
  return std::clamp(std::min(AInputBytes, MaxModelBytes) * std::clamp<std::uint64_t>(ABytesPerInputByte, 1, 1024),
                    MinModelBytes, MaxModelBytes);
}

TModelBudget::TModelBudget(std::uint64_t AInputBytes, std::uint64_t ABytesPerInputByte)
    : FInput(AInputBytes),
      FLimit(ModelByteLimit(AInputBytes, ABytesPerInputByte)),
      FOwnerLimit(FLimit),
      FOperation(CurrentOperation(), this),
      FScope(&FOperation) {}

TModelBudget::TModelBudget(const TModelBudget& AOwner, std::atomic<std::uint64_t>& AShared, std::uint64_t ALimit)
    : FInput(AOwner.FInput),
      FLimit(ALimit),
      FShared(&AShared),
      FOwnerLimit(AOwner.FOwnerLimit),
      FOperation(CurrentOperation(), this),
      FScope(&FOperation) {}

TModelBudget::~TModelBudget() {
  if (FShared) *FShared += FPending;
}

void TModelBudget::Charge(std::uint64_t ABytes) {
  TModelBudget* budget = CurrentOperation().Budget();
  if (!budget) return;
  budget->FUsed += ABytes;
  if (!budget->FShared) {
    if (budget->FUsed > budget->FLimit) budget->Exceeded();
    return;
  }
  budget->FPending += ABytes;
  if (budget->FPending >= SharedBatch) {
    budget->FSharedSeen = budget->FShared->fetch_add(budget->FPending) + budget->FPending;
    budget->FPending = 0;
  }
  if (budget->FSharedSeen + budget->FPending > budget->FLimit) budget->Exceeded();
}

TModelBudget* TModelBudget::Current() { return CurrentOperation().Budget(); }

void TModelBudget::Exceeded() const {
  throw EReadError("The document takes more than " + std::to_string(FOwnerLimit >> 20) +
                   " MiB of memory to load (its model and the text it is read from), the limit for an input of " +
                   std::to_string(FInput) + " bytes");
}

}  // namespace host::core