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
    : FInput(AInputBytes), FLimit(ModelItemLimit(AInputBytes)), FOuter(OpenBudget) {
  OpenBudget = this;
}

TModelBudget::~TModelBudget() { OpenBudget = FOuter; }

TModelBudget* TModelBudget::Current() { return OpenBudget; }

TModelBudget::TJoin::TJoin(TModelBudget* ABudget) : FOuter(OpenBudget) {
  if (ABudget) OpenBudget = ABudget;
}

TModelBudget::TJoin::~TJoin() { OpenBudget = FOuter; }

void TModelBudget::Charge(std::uint64_t AItems) {
  TModelBudget* budget = OpenBudget;
  if (!budget) return;
  if ((budget->FUsed += AItems) > budget->FLimit)
    throw EReadError("The document makes more than " + std::to_string(budget->FLimit) +
                     " shapes, vertices and placed parts, the limit for an input of " +
                     std::to_string(budget->FInput) + " bytes");
}

}  // namespace host::core