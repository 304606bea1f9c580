#pragma once
// The base of the nest package readers: also reads the nest parts and plates
// of the extension parts "Nest2D\Parts" and "Nest2D\Plates".

#include "host/model/Document.h"
#include "plugin/packages/CertReader.h"

namespace plugin::packages {

inline constexpr const char* NestPartsPartName = "Nest2D\\Parts";
inline constexpr const char* NestPlatesPartName = "Nest2D\\Plates";

class TNestReader : public TCertReader {
 public:
  static constexpr const char* ClassName = "TNestReader";
  using TCertReader::TCertReader;

  // After the host's own: every child of the two parts' roots, in document
  // order, appended to the nest part and plate tables. A missing part reads
  // nothing.
  void ReadExt() override;

 private:
  // The document as a nest document; raises host::EInvalidCast otherwise.
  host::TCADNestDocument& NestDocument() const;
  void ReadNestParts(host::IDbPackPart& APart);
  void ReadNestPlates(host::IDbPackPart& APart);
};

}  // namespace plugin::packages
