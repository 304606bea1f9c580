#pragma once
// A dictionary from integer keys to string lists that owns its lists: a list
// is freed when another is stored under its key, when its entry is removed,
// and when the dictionary is cleared or freed.

#include <cstdint>
#include <map>
#include <memory>
#include <utility>

#include "plugin/legacy/StringUtils.h"

namespace plugin::legacy {

template <class TValue>
class TOwnValueDicOf {
 public:
  TOwnValueDicOf() = default;
  TOwnValueDicOf(const TOwnValueDicOf&) = delete;
  TOwnValueDicOf& operator=(const TOwnValueDicOf&) = delete;

  // The value stored under AKey (owned by the dictionary), or nullptr.
  TValue* TryGetValue(std::int32_t AKey) const {
    const auto it = FItems.find(AKey);
    return it == FItems.end() ? nullptr : it->second.get();
  }
  // Stores AValue under AKey, freeing the value stored there before.
  TValue* AddOrSetValue(std::int32_t AKey, std::unique_ptr<TValue> AValue) {
    std::unique_ptr<TValue>& slot = FItems[AKey];
    slot = std::move(AValue);
    return slot.get();
  }
  void Remove(std::int32_t AKey) { FItems.erase(AKey); }
  void Clear() { FItems.clear(); }
  int Count() const { return static_cast<int>(FItems.size()); }

 private:
  std::map<std::int32_t, std::unique_ptr<TValue>> FItems;
};

// The group table of a nest result: each group's member texts under its key.
class TOwnValueDic : public TOwnValueDicOf<TStringList> {};

}  // namespace plugin::legacy
