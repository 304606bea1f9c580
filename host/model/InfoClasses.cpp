#include "host/model/InfoClasses.h"

#include <string>

#include "host/core/FactoryTable.h"
#include "host/model/BasePointInfo.h"
#include "host/model/SessionInfo.h"
#include "host/model/UserData.h"

namespace host::inline model {

namespace {

template <class T>
std::unique_ptr<TGksInfo> Make() {
  return std::make_unique<T>();
}

TFactoryTable<TInfoFactory>& InfoClasses() {
  static TFactoryTable<TInfoFactory> table{{TSourceBasePointInfo::Name, &Make<TSourceBasePointInfo>},
                                           {TJsonUserData::Name, &Make<TJsonUserData>},
                                           {TNestSessionInfo::Name, &Make<TNestSessionInfo>}};
  return table;
}

}  // namespace

void RegisterInfoClass(std::string_view AInfoName, TInfoFactory AFactory) {
  InfoClasses().Register(AInfoName, AFactory);
}

std::unique_ptr<TGksInfo> CreateInfo(std::string_view AInfoName) {
  const TInfoFactory factory = InfoClasses().Find(AInfoName);
  return factory ? factory() : nullptr;
}

int SaveInfosToNode(const TGksObject& AObject, pugi::xml_node& ANode) {
  int written = 0;
  for (const auto& info : AObject.Infos()) {
    const std::string name = info->InfoName();
    if (!InfoClasses().Find(name)) continue;
    pugi::xml_node child = ANode.append_child(name.c_str());
    info->SaveToNode(child);
    ++written;
  }
  return written;
}

void LoadInfosFromXml(TGksObject& AObject, const pugi::xml_node& ANode) {
  for (const pugi::xml_node& child : ANode.children()) {
    if (child.type() != pugi::node_element) continue;
    std::unique_ptr<TGksInfo> info = CreateInfo(child.name());
    if (!info) continue;
    info->LoadFromXml(child);
    AObject.AttachInfo(std::move(info));
  }
}

}  // namespace host::model