#pragma once
// A table of makers by class name, for reading objects whose class an XML
// element names (shapes, attached infos). Registration and look-up may come
// from several threads.

#include <functional>
#include <initializer_list>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>

namespace host::inline core {

template <class TFactory>
class TFactoryTable {
 public:
  TFactoryTable(std::initializer_list<std::pair<const std::string, TFactory>> ABuiltIn) : FFactories(ABuiltIn) {}

  // Makes AFactory the maker of AName (exact case), replacing an earlier
  // one; a null AFactory removes the name.
  void Register(std::string_view AName, TFactory AFactory) {
    const std::lock_guard<std::mutex> lock(FLock);
    if (AFactory) {
      FFactories.insert_or_assign(std::string(AName), AFactory);
    } else if (const auto it = FFactories.find(AName); it != FFactories.end()) {
      FFactories.erase(it);
    }
  }

  // The maker of AName, or nullptr.
  TFactory Find(std::string_view AName) const {
    const std::lock_guard<std::mutex> lock(FLock);
    const auto it = FFactories.find(AName);
    return it == FFactories.end() ? nullptr : it->second;
  }

 private:
  mutable std::mutex FLock;
  std::map<std::string, TFactory, std::less<>> FFactories;
};

}  // namespace host::core