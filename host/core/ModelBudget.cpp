#include "host/core/ModelBudget.h"

#include <algorithm>
#include <string>

#include "host/core/Exceptions.h"
#include "host/core/Limits.h"

namespace host::inline core {

namespace {

thread_local TModelBudget* OpenBudget = nullptr;

// The items a share of a budget takes from the shared count at a time.
constexpr std::uint64_t SharedRun = 4096;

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

TModelBudget::~TModelBudget() { OpenBudget = FOuter; }

void TModelBudget::Charge(std::uint64_t AItems) {
  TModelBudget* budget = OpenBudget;
  if (!budget) return;
  budget->FUsed += AItems;
  if (!budget->FShared) {
    if (budget->FUsed > budget->FLimit) budget->Exceeded();
    return;
  }
  // a share takes items from the shared count a run at a time, so that the
  // threads do not all write one counter for every vertex
  if (budget->FUsed <= budget->FTaken) return;
  const std::uint64_t run = std::max(budget->FUsed - budget->FTaken, SharedRun);
  if (budget->FShared->fetch_add(run) + run > budget->FLimit) budget->Exceeded();
  budget->FTaken += run;
}

TModelBudget* TModelBudget::Current() { return OpenBudget; }

void TModelBudget::Exceeded() const {
  throw EReadError("The document makes more than " + std::to_string(FOwnerLimit) +
                   " shapes, vertices and placed parts, the limit for an input of " + std::to_string(FInput) +
                   " bytes");
}

}  // namespace host::core