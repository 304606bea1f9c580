#include "host/core/ModelBudget.h"

#include <algorithm>
#include <string>

#include "host/core/Exceptions.h"
#include "host/core/Limits.h"

namespace host::inline core {

namespace {

thread_local TModelBudget* OpenBudget = nullptr;

}  // namespace

std::uint64_t ModelItemLimit(std::uint64_t AInputBytes) {
  return std::clamp(AInputBytes / InputBytesPerModelItem, MinModelItems, MaxModelItems);
}

TModelBudget::TModelBudget(std::uint64_t AInputBytes)
    : FInput(AInputBytes), FLimit(ModelItemLimit(AInputBytes)), FOuter(OpenBudget), FOwnerLimit(FLimit) {
  OpenBudget = this;
}

TModelBudget::TModelBudget(const TModelBudget& AOwner, std::atomic<std::uint64_t>& AShared, std::uint64_t ALimit)
    : FInput(AOwner.FInput), FLimit(ALimit), FOuter(OpenBudget), FShared(&AShared), FOwnerLimit(AOwner.FLimit) {
  OpenBudget = this;
}

TModelBudget::~TModelBudget() {
  if (FShared) *FShared += FPending;
  OpenBudget = FOuter;
}

void TModelBudget::Charge(std::uint64_t AItems) {
  TModelBudget* budget = OpenBudget;
  if (!budget) return;
  budget->FUsed += AItems;
  if (!budget->FShared) {
    if (budget->FUsed > budget->FLimit) budget->Exceeded();
    return;
  }
  budget->FPending += AItems;
  if (budget->FPending >= SharedBatch) {
    budget->FSharedSeen = budget->FShared->fetch_add(budget->FPending) + budget->FPending;
    budget->FPending = 0;
  }
  if (budget->FSharedSeen + budget->FPending > budget->FLimit) budget->Exceeded();
}

TModelBudget* TModelBudget::Current() { return OpenBudget; }

void TModelBudget::Exceeded() const {
  throw EReadError("The document makes more than " + std::to_string(FOwnerLimit) +
                   " shapes, vertices and placed parts, the limit for an input of " + std::to_string(FInput) +
                   " bytes");
}

}  // namespace host::core