#pragma once
// The document a reader fills and a writer saves: the base of every kind of
// document (the nest document of host/model is one). Readers and writers are
// given a TCADDocument and cast it to the kind they handle with CheckedCast,
// which refuses any other kind.

#include "host/core/Object.h"
#include "nesthost/Api.h"

namespace host::inline core {

class NESTHOST_API TCADDocument : public TGksObject {
 public:
  TCADDocument() = default;
  ~TCADDocument() override;
  TCADDocument(const TCADDocument&) = delete;
  TCADDocument& operator=(const TCADDocument&) = delete;
};

}  // namespace host::core
