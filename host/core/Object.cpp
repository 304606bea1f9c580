#include "host/core/Object.h"

namespace host::inline core {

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