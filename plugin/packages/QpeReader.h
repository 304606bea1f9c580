#pragma once
// The ".qpe" reader: a nest package (see TNestReader).

#include "plugin/packages/NestReader.h"

namespace plugin::packages {

class TQpeReader : public TNestReader {
 public:
  static constexpr const char* ClassName = "TQpeReader";
  using TNestReader::TNestReader;
};

}  // namespace plugin::packages
