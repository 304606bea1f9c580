#include "plugin/packages/CertReader.h"

#include <cstring>
#include <string>

#include "host/core/App.h"
#include "host/core/Exceptions.h"
#include "host/package/Package.h"
#include "plugin/packages/PackageSeal.h"

namespace plugin::packages {

namespace {

// The first part of APackage that only a sealing writer stores, or null.
const char* SealedOnlyPart(host::TDbPackage& APackage) {
  for (const char* name : {host::packparts::NestResults, host::packparts::MainPortion, host::packparts::Infos})
    if (APackage.FindPart(name)) return name;
  return nullptr;
}

}  // namespace

void TCertReader::CheckSignature() {
  host::TPackReader::CheckSignature();
  if (!FCertPack) throw host::EInvalidCast("The reader holds no package");
  const pugi::xml_node version = FCertPack->DocXml().document_element().child("DocVersion");
  if (version.attribute("Major").as_int(0) > 1) FCertPack->CheckSignature();
  if (HasPackageSeal(*FCertPack)) {
    CheckPackageSeal(*FCertPack);
  } else if (const char* hostPart = SealedOnlyPart(*FCertPack); hostPart && version.attribute("Major").as_int(0) > 1) {
    // only our writer stores the sheet layouts, the main portion and the
    // infos, and it always seals them: without the seal anyone could have
    // changed them and fixed up their digests
    throw host::ENrpPackage(std::string("NRP2: Package part \"") + hostPart + "\" is stored only with a \"" +
                            SealPartName + "\" part, which this package lacks: its parts cannot be trusted");
  } else if (version.attribute("Major").as_int(0) > 1 &&
             std::strcmp(FCertPack->DocXml().document_element().child("DocInfo").attribute("Producer").as_string(),
                         host::PackProducer) == 0) {
    // our writer always seals a signed package: without the seal, parts
    // beside the drawing may have been changed or dropped unnoticed
    host::AppSys().ShowMsg(std::string("The package names \"") + host::PackProducer +
                               "\" as its producer, which signs every part, but it has no \"" + SealPartName +
                               "\" part: only the drawing is verified",
                           host::MsgWarning);
  }
}

host::TPackTrust TCertReader::Trust() const {
  if (!FCertPack) return host::TPackTrust::NotChecked;
  if (HasPackageSeal(*FCertPack)) return host::TPackTrust::EveryPart;
  return FCertPack->DocMajor() > 1 ? host::TPackTrust::DrawingOnly : host::TPackTrust::NotSigned;
}

std::unique_ptr<host::TDbPackage> TCertReader::CreatePackage() {
  auto package = std::make_unique<TDbCertPackage>();
  FCertPack = package.get();
  return package;
}

}  // namespace plugin::packages
