#include "host/core/Object.h"

#include "host/core/ModelBudget.h"

namespace host::inline core {

namespace {

// What an info takes beside its own fields (the kinds in use hold a few
// strings and numbers; user data hold a JSON tree, charged as it is parsed).
constexpr std::uint64_t InfoBytes = 128;

}  // namespace

TGksInfo::TGksInfo() { TModelBudget::Charge(InfoBytes); }

TGksInfo::TGksInfo(const TGksInfo&) { TModelBudget::Charge(InfoBytes); }

TGksObject::TGksObject(const TGksObject& AOther) {
  for (const auto& info : AOther.FInfos) FInfos.push_back(info->Clone());
}

TGksObject& TGksObject::operator=(const TGksObject& AOther) {
  if (this == &AOther) return *this;
  std::vector<std::unique_ptr<TGksInfo>> copy;
  for (const auto& info : AOther.FInfos) copy.push_back(info->Clone());
  FInfos = std::move(copy);
  return *this;
}

TGksInfo* TGksObject::AttachInfo(std::unique_ptr<TGksInfo> AInfo) {
  TGksInfo* raw = AInfo.get();
  if (raw) FInfos.push_back(std::move(AInfo));
  return raw;
}

}  // namespace host::core