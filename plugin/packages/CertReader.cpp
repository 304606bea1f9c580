#include "plugin/packages/CertReader.h"

#include <cstring>
#include <string>

#include "host/core/App.h"
#include "host/core/Exceptions.h"
#include "host/package/Package.h"
#include "plugin/packages/PackageSeal.h"

namespace plugin::packages {

void TCertReader::CheckSignature() {
  host::TPackReader::CheckSignature();
  if (!FCertPack) throw host::EInvalidCast("The reader holds no package");
  const pugi::xml_node version = FCertPack->DocXml().document_element().child("DocVersion");
  if (version.attribute("Major").as_int(0) > 1) FCertPack->CheckSignature();
  if (HasPackageSeal(*FCertPack)) {
    CheckPackageSeal(*FCertPack);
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
