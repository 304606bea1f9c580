#include "plugin/packages/CertReader.h"

#include "host/core/Exceptions.h"
#include "plugin/packages/PackageSeal.h"

namespace plugin::packages {

void TCertReader::CheckSignature() {
  host::TPackReader::CheckSignature();
  if (!FCertPack) throw host::EInvalidCast("The reader holds no package");
  const pugi::xml_node version = FCertPack->DocXml().document_element().child("DocVersion");
  if (version.attribute("Major").as_int(0) > 1) FCertPack->CheckSignature();
  if (HasPackageSeal(*FCertPack)) CheckPackageSeal(*FCertPack);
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
