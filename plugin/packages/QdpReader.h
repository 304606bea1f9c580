#pragma once
// The ".qdp" reader: a nest package (see TNestReader).

#include "plugin/packages/NestReader.h"

namespace plugin::packages {

class TQdpReader : public TNestReader {
 public:
  static constexpr const char* ClassName = "TQdpReader";
  using TNestReader::TNestReader;
};

}  // namespace plugin::packages
