#include "plugin/packages/SignWriter.h"

#include <cstring>

#include "host/core/App.h"
#include "host/core/Exceptions.h"
#include "host/core/InputFile.h"
#include "plugin/packages/DbCertPackage.h"
#include "plugin/packages/NrpPackSign.h"
#include "plugin/packages/PackageSeal.h"

namespace plugin::packages {

std::shared_ptr<host::IPackSigner> TSignWriter::CreateSigner() { return std::make_shared<TNrpPackSign>(FDigests); }

void TSignWriter::AddWorkOnStoredParts(std::vector<std::function<void()>>& AWork) {
  FSealDigests.clear();
  FShapesDigest.reset();
  FDigests = std::make_shared<TStoredDigests>();
  FDigests->AddWork(Package(), AWork);
}

void TSignWriter::SealPackage() {
  host::TDbPackage& package = Package();
  package.StoreXmlParts();
  package.StoreDocument();
  const auto cert = host::AppSys().Supports<host::ICertProvider>();
  plugin::packages::SealPackage(package, cert.get(), FDigests.get(), &FSealDigests);
  if (const auto shapes = package.FindPart(ShapesPartName))
    if (const host::TMd5Digest* digest = FDigests ? FDigests->Md5Of(*shapes) : nullptr) FShapesDigest = *digest;
  FDigests.reset();
}

void TSignWriter::CheckSavedFile(const std::string& ATempFileName) {
  TDbCertPackage saved;
  saved.LoadFromBytes(host::ReadInputFile(ATempFileName));
  // the very bytes this save digested: their digests hold for the file
  const bool written = !FSealDigests.empty() && saved.EntryPrints() == SavedEntries();
  try {
    saved.CheckSignature(written && FShapesDigest ? &*FShapesDigest : nullptr);
    CheckPackageSeal(saved, written ? &FSealDigests : nullptr);
  } catch (const host::ENrpPackage& e) {
    if (std::strcmp(e.what(), SSignatureCheckFailed) == 0 || std::strcmp(e.what(), SSealCheckFailed) == 0)
      RaiseSignFailure("the signing key does not match the plug-in's verification key");
    RaiseSignFailure(std::string("the saved package does not verify: ") + e.what());
  }
}

}  // namespace plugin::packages
