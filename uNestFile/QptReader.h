#pragma once
// The ".qpt" reader: a nest package (see TNestReader).

#include "uNestFile/NestReader.h"

namespace uNestFile {

class TQptReader : public TNestReader {
 public:
  static constexpr const char* ClassName = "TQptReader";
  using TNestReader::TNestReader;
};

}  // namespace uNestFile
