#include "uNestFile/CertReader.h"

#include "host/Exceptions.h"

namespace uNestFile {

void TCertReader::CheckSignature() {
  host::TPackReader::CheckSignature();
  if (!FCertPack) throw host::EInvalidCast("The reader holds no package");
  const pugi::xml_node version = FCertPack->DocXml().document_element().child("DocVersion");
  if (version.attribute("Major").as_int(0) > 1) FCertPack->CheckSignature();
}

std::unique_ptr<host::TDbPackage> TCertReader::CreatePackage() {
  auto package = std::make_unique<TDbCertPackage>();
  FCertPack = package.get();
  return package;
}

}  // namespace uNestFile
