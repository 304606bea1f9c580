#include "plugin/resources/Resources.h"

#include "host/core/Exceptions.h"

namespace plugin::resources {

std::span<const std::uint8_t> FindModuleResource(const std::string& AType, const std::string& AName) {
  for (const TModuleResource& r : ModuleResources())
    if (AType == r.Type && AName == r.Name) return {r.Data, r.Size};
  throw host::EResNotFound("Resource " + AName + " of type " + AType + " not found");
}

TResourceStream::TResourceStream(const std::string& AName, const std::string& AType)
    : TResourceStream(FindModuleResource(AType, AName)) {}

}  // namespace plugin::resources
