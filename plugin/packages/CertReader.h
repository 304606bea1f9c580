#pragma once
// The base of the package readers: reads into a TDbCertPackage and refuses a
// package of document version 2 or later unless its signature verifies.

#include <memory>

#include "host/package/Package.h"
#include "plugin/packages/DbCertPackage.h"

namespace plugin::packages {

class TCertReader : public host::TPackReader {
 public:
  static constexpr const char* ClassName = "TCertReader";
  using host::TPackReader::TPackReader;

  // The version gate: after the host's checks, a "DocVersion" whose "Major"
  // (0 when absent) is above 1 requires a valid package signature. Then a
  // whole-package signature, when the package has one, must hold too.
  void CheckSignature() override;
  // A new TDbCertPackage, which the host reader owns; FCertPack refers to it.
  std::unique_ptr<host::TDbPackage> CreatePackage() override;

  bool ChecksSignature() const override { return true; }
  // EveryPart when the package carries the whole-package signature (which
  // the load checked, whatever the version), else DrawingOnly for a version
  // above 1, else NotSigned.
  host::TPackTrust Trust() const override;

 protected:
  TDbCertPackage* FCertPack = nullptr;  // not owned
};

}  // namespace plugin::packages
