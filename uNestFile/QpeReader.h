#pragma once
// The ".qpe" reader: a nest package (see TNestReader).

#include "uNestFile/NestReader.h"

namespace uNestFile {

class TQpeReader : public TNestReader {
 public:
  static constexpr const char* ClassName = "TQpeReader";
  using TNestReader::TNestReader;
};

}  // namespace uNestFile
