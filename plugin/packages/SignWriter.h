#pragma once
// The base of the package writers: every package it writes is signed, over
// its drawing and over all its parts, and a save whose signatures the
// plug-in's own key does not verify is refused before it replaces the
// target.

#include <memory>
#include <optional>
#include <vector>

#include "host/package/Package.h"
#include "plugin/packages/StoredDigests.h"

namespace plugin::packages {

class TSignWriter : public host::TPackWriter {
 public:
  static constexpr const char* ClassName = "TSignWriter";
  using host::TPackWriter::TPackWriter;

  // A new TNrpPackSign for each call, with the digests of this save's
  // stored parts.
  std::shared_ptr<host::IPackSigner> CreateSigner() override;

 protected:
  // Digests every stored part (MD5 and SHA-1) beside the compression.
  void AddWorkOnStoredParts(std::vector<std::function<void()>>& AWork) override;
  // Adds the whole-package signature (plugin/packages/PackageSeal.h), signed by
  // the certificate provider the application object offers.
  void SealPackage() override;
  // Opens the temporary file as a package and checks both signatures with
  // the module's verification key; a package that would be refused on
  // reading fails the save with the signing-failure text and the cause.
  // When the file holds exactly the entries this save wrote (names, sizes
  // and CRC-32s, which the container checks the data against on reading),
  // the signatures are checked over the digests this save worked out of
  // those bytes, else over digests of what the file holds.
  void CheckSavedFile(const std::string& ATempFileName) override;

 private:
  std::shared_ptr<TStoredDigests> FDigests;
  // Of the last save: the digests the seal lists, and the MD5 of the drawing
  // the drawing signature signs (when there is one).
  std::vector<std::vector<std::uint8_t>> FSealDigests;
  std::optional<host::TMd5Digest> FShapesDigest;
};

}  // namespace plugin::packages
