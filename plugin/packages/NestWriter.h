#pragma once
// The base of the nest package writers: also stores the nest parts and plates
// in "Nest2D\Parts" and "Nest2D\Plates", leaving out entries whose skip flag
// is set.

#include "host/model/Document.h"
#include "plugin/packages/SignWriter.h"

namespace plugin::packages {

class TNestWriter : public TSignWriter {
 public:
  static constexpr const char* ClassName = "TNestWriter";
  using TSignWriter::TSignWriter;

  // After the host's own: "Nest2D\Parts" (one "NestPart" per entry), then
  // "Nest2D\Plates" (one "NestPlate"); both parts are written, empty or not.
  void SaveExt() override;

 private:
  // The document as a nest document; raises host::EInvalidCast otherwise.
  host::TCADNestDocument& NestDocument() const;
  void SaveNestParts();
  void SaveNestPlates();
};

}  // namespace plugin::packages
