#pragma once
// The ".nsds" reader: a nest package (see TNestReader).

#include "plugin/packages/NestReader.h"

namespace plugin::packages {

class TNsdsReader : public TNestReader {
 public:
  static constexpr const char* ClassName = "TNsdsReader";
  using TNestReader::TNestReader;
};

}  // namespace plugin::packages
