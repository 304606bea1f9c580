#pragma once
// The ".qpt" writer: a nest package of document type "Part2D".

#include <string>

#include "plugin/packages/NestWriter.h"

namespace plugin::packages {

class TQptWriter : public TNestWriter {
 public:
  static constexpr const char* ClassName = "TQptWriter";
  using TNestWriter::TNestWriter;

  std::string DocType() override { return "Part2D"; }
};

}  // namespace plugin::packages
