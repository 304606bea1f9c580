#pragma once
// The ".lxds" writer: a signed package of the host's own document type,
// without nest extension parts.

#include "plugin/packages/SignWriter.h"

namespace plugin::packages {

class TLxdsWriter : public TSignWriter {
 public:
  static constexpr const char* ClassName = "TLxdsWriter";
  using TSignWriter::TSignWriter;
};

}  // namespace plugin::packages
