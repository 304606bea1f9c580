#pragma once
// Base classes of the document model: objects that carry attached infos, and
// the owning, index-addressed list every table of the model is built on.

#include <cstddef>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <pugixml.hpp>

#include "host/core/Exceptions.h"
#include "nesthost/Api.h"

namespace host::inline core {

// Something a host object can carry beside its own fields (user data, session
// info). The object it is attached to owns it.
class NESTHOST_API TGksInfo {
 public:
  // An info made during a load is charged to its budget
  // (host/core/ModelBudget.h), and so is each copy.
  TGksInfo();
  virtual ~TGksInfo() = default;
  TGksInfo(const TGksInfo&);
  TGksInfo& operator=(const TGksInfo&) = default;
  // A copy of this info, for objects that are copied with their infos.
  virtual std::unique_ptr<TGksInfo> Clone() const = 0;
  // A short name for listings ("SessionInfo", "UserData").
  virtual std::string InfoName() const = 0;
  // What the info holds, as JSON text, so that a host can show any info.
  virtual std::string DescribeJson() const { return "null"; }
  // Writes what the info holds into ANode, an element named InfoName() that
  // the caller has created, and reads it back. Infos whose class is in the
  // info class table (host/model/InfoClasses.h) are stored with the document.
  virtual void SaveToNode(pugi::xml_node& /*ANode*/) const {}
  virtual void LoadFromXml(const pugi::xml_node& /*ANode*/) {}
};

// Base of every model object.
class NESTHOST_API TGksObject {
 public:
  TGksObject() = default;
  virtual ~TGksObject() = default;
  TGksObject(const TGksObject& AOther);
  TGksObject& operator=(const TGksObject& AOther);

  // The first attached info of class T, or nullptr.
  template <class T>
  T* GetInfo() const {
    for (const auto& info : FInfos)
      if (auto* typed = dynamic_cast<T*>(info.get())) return typed;
    return nullptr;
  }
  // Attaches AInfo; the object owns it from now on. Returns the attached info.
  TGksInfo* AttachInfo(std::unique_ptr<TGksInfo> AInfo);
  const std::vector<std::unique_ptr<TGksInfo>>& Infos() const { return FInfos; }

 private:
  std::vector<std::unique_ptr<TGksInfo>> FInfos;
};

// An owning list of model objects, indexed from 0. Appending hands the object
// to the list; the raw pointer returned stays valid while the entry is held.
template <class T>
class TGksDictionary {
 public:
  TGksDictionary() = default;
  virtual ~TGksDictionary() = default;
  TGksDictionary(TGksDictionary&&) noexcept = default;
  TGksDictionary& operator=(TGksDictionary&&) noexcept = default;

  int GetCount() const { return static_cast<int>(FItems.size()); }
  bool Empty() const { return FItems.empty(); }

  // Entry AIndex; an index outside the list raises EListError naming it.
  T* Get(int AIndex) const {
    if (AIndex < 0 || static_cast<std::size_t>(AIndex) >= FItems.size())
      throw EListError("List index out of bounds (" + std::to_string(AIndex) + ")");
    return FItems[static_cast<std::size_t>(AIndex)].get();
  }

  T* Add(std::unique_ptr<T> AItem) {
    T* raw = AItem.get();
    FItems.push_back(std::move(AItem));
    return raw;
  }

  // Removes entry AIndex and hands it back to the caller.
  std::unique_ptr<T> Extract(int AIndex) {
    Get(AIndex);
    auto it = FItems.begin() + AIndex;
    std::unique_ptr<T> item = std::move(*it);
    FItems.erase(it);
    return item;
  }

  // Removes (and frees) every entry for which APredicate(entry) holds, in one
  // pass; the others keep their order.
  template <class TPredicate>
  void RemoveIf(TPredicate APredicate) {
    std::erase_if(FItems, [&](const std::unique_ptr<T>& AItem) { return APredicate(*AItem); });
  }

  void Clear() { FItems.clear(); }

  // Iteration over the entries, in list order.
  auto begin() const { return FItems.begin(); }
  auto end() const { return FItems.end(); }

 protected:
  std::vector<std::unique_ptr<T>> FItems;
};

}  // namespace host::core