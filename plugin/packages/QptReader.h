#pragma once
// The ".qpt" reader: a nest package (see TNestReader).

#include "plugin/packages/NestReader.h"

namespace plugin::packages {

class TQptReader : public TNestReader {
 public:
  static constexpr const char* ClassName = "TQptReader";
  using TNestReader::TNestReader;
};

}  // namespace plugin::packages
