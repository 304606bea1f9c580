#pragma once
// The ".lxds" writer: a signed package of the host's own document type,
// without nest extension parts.

#include "uNestFile/SignWriter.h"

namespace uNestFile {

class TLxdsWriter : public TSignWriter {
 public:
  static constexpr const char* ClassName = "TLxdsWriter";
  using TSignWriter::TSignWriter;
};

}  // namespace uNestFile
