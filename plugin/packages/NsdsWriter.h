#pragma once
// The ".nsds" writer: a nest package of document type "Nest2D".

#include <string>

#include "plugin/packages/NestWriter.h"

namespace plugin::packages {

class TNsdsWriter : public TNestWriter {
 public:
  static constexpr const char* ClassName = "TNsdsWriter";
  using TNestWriter::TNestWriter;

  std::string DocType() override { return "Nest2D"; }
};

}  // namespace plugin::packages
