#pragma once
// Reference-counted interfaces, identified by a GUID so that a host can be
// asked for a service by id (AppSys().Supports).

#include "host/core/Guid.h"
#include "nesthost/Api.h"

namespace host::inline core {

// Base of every interface. Interfaces are held through std::shared_ptr; each
// one declares `static constexpr TGUID IID`.
class NESTHOST_API IInterface {
 public:
  IInterface() = default;
  virtual ~IInterface() = default;
  IInterface(const IInterface&) = delete;
  IInterface& operator=(const IInterface&) = delete;
};

}  // namespace host::core