#pragma once
// The base of the package writers: every package it writes is signed.

#include "host/Package.h"

namespace uNestFile {

class TSignWriter : public host::TPackWriter {
 public:
  static constexpr const char* ClassName = "TSignWriter";
  using host::TPackWriter::TPackWriter;

  // A new TNrpPackSign for each call.
  std::shared_ptr<host::IPackSigner> CreateSigner() override;
};

}  // namespace uNestFile
