#pragma once
// The base of the package writers: every package it writes is signed, over
// its drawing and over all its parts, and a save whose signatures the
// plug-in's own key does not verify is refused before it replaces the
// target.

#include <memory>

#include "host/package/Package.h"

namespace plugin::packages {

class TSignWriter : public host::TPackWriter {
 public:
  static constexpr const char* ClassName = "TSignWriter";
  using host::TPackWriter::TPackWriter;

  // A new TNrpPackSign for each call.
  std::shared_ptr<host::IPackSigner> CreateSigner() override;

 protected:
  // Adds the whole-package signature (plugin/packages/PackageSeal.h), signed by
  // the certificate provider the application object offers.
  void SealPackage() override;
  // Opens the temporary file as a package and checks both signatures with
  // the module's verification key; a package that would be refused on
  // reading fails the save with the signing-failure text and the cause.
  void CheckSavedFile(const std::string& ATempFileName) override;
};

}  // namespace plugin::packages
