#include "uNestFile/SignWriter.h"

#include <cstring>

#include "host/App.h"
#include "host/Exceptions.h"
#include "host/InputFile.h"
#include "uNestFile/DbCertPackage.h"
#include "uNestFile/NrpPackSign.h"
#include "uNestFile/PackageSeal.h"

namespace uNestFile {

std::shared_ptr<host::IPackSigner> TSignWriter::CreateSigner() { return std::make_shared<TNrpPackSign>(); }

void TSignWriter::SealPackage() {
  host::TDbPackage& package = Package();
  package.StoreXmlParts();
  package.StoreDocument();
  const auto cert = host::AppSys().Supports<host::ICertProvider>();
  uNestFile::SealPackage(package, cert.get());
}

void TSignWriter::CheckSavedFile(const std::string& ATempFileName) {
  TDbCertPackage saved;
  saved.LoadFromBytes(host::ReadInputFile(ATempFileName));
  try {
    saved.CheckSignature();
    CheckPackageSeal(saved);
  } catch (const host::ENrpPackage& e) {
    if (std::strcmp(e.what(), SSignatureCheckFailed) == 0 || std::strcmp(e.what(), SSealCheckFailed) == 0)
      RaiseSignFailure("the signing key does not match the plug-in's verification key");
    RaiseSignFailure(std::string("the saved package does not verify: ") + e.what());
  }
}

}  // namespace uNestFile
