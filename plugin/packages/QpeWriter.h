#pragma once
// The ".qpe" writer: a nest package of document type "PartEdit2D".

#include <string>

#include "plugin/packages/NestWriter.h"

namespace plugin::packages {

class TQpeWriter : public TNestWriter {
 public:
  static constexpr const char* ClassName = "TQpeWriter";
  using TNestWriter::TNestWriter;

  std::string DocType() override { return "PartEdit2D"; }
};

}  // namespace plugin::packages
