#pragma once
// The ".qdp" reader: a nest package (see TNestReader).

#include "uNestFile/NestReader.h"

namespace uNestFile {

class TQdpReader : public TNestReader {
 public:
  static constexpr const char* ClassName = "TQdpReader";
  using TNestReader::TNestReader;
};

}  // namespace uNestFile
