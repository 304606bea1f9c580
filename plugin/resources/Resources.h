#pragma once
// Room plugin/resources: the data compiled into the module (the public-key
// records). It uses the host's streams.
//
// The module's own resources (data compiled into the module), found by type
// and name.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "host/core/Streams.h"

namespace plugin::resources {

struct TModuleResource {
  const char* Type;
  const char* Name;
  const std::uint8_t* Data;
  std::size_t Size;
};

// Every resource of the module (generated at build time).
std::span<const TModuleResource> ModuleResources();

// The bytes of resource AName of type AType; raises host::EResNotFound
// naming it when the module has none.
std::span<const std::uint8_t> FindModuleResource(const std::string& AType, const std::string& AName);

// A read-only stream over one resource.
class TResourceStream : public host::TMemoryStream {
 public:
  TResourceStream(const std::string& AName, const std::string& AType);

 private:
  explicit TResourceStream(std::span<const std::uint8_t> AData) : host::TMemoryStream(AData.data(), AData.size()) {}
};

}  // namespace plugin::resources
