#include "host/model/NestResult.h"

#include <functional>
#include <limits>

#include "host/core/ModelBudget.h"
#include "host/model/NestedPart.h"

namespace host::inline model {

std::size_t TGksNestCoedgeRelationRecorder::TPairHash::operator()(
    const std::pair<const void*, const void*>& APair) const noexcept {
  const std::size_t a = std::hash<const void*>()(APair.first);
  return a ^ (std::hash<const void*>()(APair.second) + 0x9E3779B97F4A7C15ULL + (a << 6) + (a >> 2));
}

std::pair<const void*, const void*> TGksNestCoedgeRelationRecorder::Key(const TGksNestedPart* A,
                                                                        const TGksNestedPart* B) {
  return std::less<const void*>()(A, B) ? std::pair<const void*, const void*>(A, B)
                                        : std::pair<const void*, const void*>(B, A);
}

void TGksNestCoedgeRelationRecorder::AddRelation(TGksNestedPart* AFirst, TGksNestedPart* ASecond, int ACount) {
  if (!AFirst || !ASecond || AFirst == ASecond || ACount < 1) return;
  const auto [it, added] = FIndex.try_emplace(Key(AFirst, ASecond), FRelations.size());
  if (added) {
    FRelations.push_back({AFirst, ASecond, ACount});
    return;
  }
  int& count = FRelations[it->second].Count;
  count = count > std::numeric_limits<int>::max() - ACount ? std::numeric_limits<int>::max() : count + ACount;
}

bool TGksNestCoedgeRelationRecorder::Related(const TGksNestedPart* A, const TGksNestedPart* B) const {
  return FIndex.count(Key(A, B)) != 0;
}

// a sheet layout made during a load is charged to its budget
TGksNestResult::TGksNestResult() { TModelBudget::ChargeNew<TGksNestResult>(); }

TGksNestResult::~TGksNestResult() = default;

TGksNestedGroup* TGksNestResult::AddCoedgeParts(std::unique_ptr<TGksNestedGroup> AGroup) {
  if (!AGroup) throw EParamError("AddCoedgeParts: no group given");
  return FGroups.Add(std::move(AGroup));
}

}  // namespace host::model