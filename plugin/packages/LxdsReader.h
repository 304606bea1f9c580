#pragma once
// The ".lxds" reader: a signed package without nest extension parts.

#include "plugin/packages/CertReader.h"

namespace plugin::packages {

class TLxdsReader : public TCertReader {
 public:
  static constexpr const char* ClassName = "TLxdsReader";
  using TCertReader::TCertReader;
};

}  // namespace plugin::packages
