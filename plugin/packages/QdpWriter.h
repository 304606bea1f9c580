#pragma once
// The ".qdp" writer: a nest package of document type "Draw2D".

#include <string>

#include "plugin/packages/NestWriter.h"

namespace plugin::packages {

class TQdpWriter : public TNestWriter {
 public:
  static constexpr const char* ClassName = "TQdpWriter";
  using TNestWriter::TNestWriter;

  std::string DocType() override { return "Draw2D"; }
};

}  // namespace plugin::packages
