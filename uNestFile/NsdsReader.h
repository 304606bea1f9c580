#pragma once
// The ".nsds" reader: a nest package (see TNestReader).

#include "uNestFile/NestReader.h"

namespace uNestFile {

class TNsdsReader : public TNestReader {
 public:
  static constexpr const char* ClassName = "TNsdsReader";
  using TNestReader::TNestReader;
};

}  // namespace uNestFile
