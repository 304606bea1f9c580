#pragma once
// The ".lxds" reader: a signed package without nest extension parts.

#include "uNestFile/CertReader.h"

namespace uNestFile {

class TLxdsReader : public TCertReader {
 public:
  static constexpr const char* ClassName = "TLxdsReader";
  using TCertReader::TCertReader;
};

}  // namespace uNestFile
