#pragma once
// The ".qpt" writer: a nest package of document type "Part2D".

#include <string>

#include "uNestFile/NestWriter.h"

namespace uNestFile {

class TQptWriter : public TNestWriter {
 public:
  static constexpr const char* ClassName = "TQptWriter";
  using TNestWriter::TNestWriter;

  std::string DocType() override { return "Part2D"; }
};

}  // namespace uNestFile
