#include "host/NestResult.h"

#include "host/NestedPart.h"

namespace host {

void TGksNestCoedgeRelationRecorder::AddRelation(TGksNestedPart* AFirst, TGksNestedPart* ASecond) {
  if (!AFirst || !ASecond || AFirst == ASecond) return;
  for (TRelation& r : FRelations) {
    if ((r.First == AFirst && r.Second == ASecond) || (r.First == ASecond && r.Second == AFirst)) {
      ++r.Count;
      return;
    }
  }
  FRelations.push_back({AFirst, ASecond, 1});
}

bool TGksNestCoedgeRelationRecorder::Related(const TGksNestedPart* A, const TGksNestedPart* B) const {
  for (const TRelation& r : FRelations)
    if ((r.First == A && r.Second == B) || (r.First == B && r.Second == A)) return true;
  return false;
}

TGksNestResult::TGksNestResult() = default;

TGksNestResult::~TGksNestResult() = default;

TGksNestedGroup* TGksNestResult::AddCoedgeParts(std::unique_ptr<TGksNestedGroup> AGroup) {
  if (!AGroup) throw EParamError("AddCoedgeParts: no group given");
  return FGroups.Add(std::move(AGroup));
}

}  // namespace host
