#include "uNestFile/NrpPackSign.h"

#include <algorithm>

#include "host/App.h"
#include "host/Exceptions.h"
#include "host/Md5.h"
#include "uNestFile/DbCertPackage.h"

namespace uNestFile {

namespace {

[[noreturn]] void SignFailed() {
  throw host::EZrApp(host::AppSys().LocaleStr("SCertSignFail", "证书签名失败！"));
}

}  // namespace

TNrpPackSign::TNrpPackSign() : FCert(host::AppSys().Supports<host::ICertProvider>()) {}

std::vector<std::uint8_t> TNrpPackSign::SignPack(host::IDbPackage& APack) {
  std::shared_ptr<host::IDbPackPart> shapes;
  if (!APack.FindPart(ShapesPartName, shapes) || !shapes) return {};
  host::TStream* source = shapes->GetStream();
  if (!source || source->Size() == 0) return {};

  host::TMemoryStream copy;
  const std::int64_t position = source->Position();
  source->SetPosition(0);
  copy.CopyFrom(*source);
  source->SetPosition(position);
  copy.SetPosition(0);
  const host::TMd5Digest digest = host::Md5OfStream(copy);

  // Without a provider nothing can be signed; the save fails as for a
  // provider that refuses.
  if (!FCert) SignFailed();
  std::vector<std::uint8_t> buffer(host::ICertProvider::SignatureCapacity, 0);
  int length = 0;
  const int result = FCert->SignDigest(digest.data(), static_cast<int>(digest.size()), buffer.data(), length);
  // A length outside the buffer cannot be a signature the provider wrote.
  if (result != 0 || length < 0 || length > host::ICertProvider::SignatureCapacity) SignFailed();
  buffer.resize(static_cast<std::size_t>(length));
  return buffer;
}

std::vector<std::uint8_t> TNrpPackSign::SignPart(host::IDbPackPart& APart, const std::string& /*APartName*/) {
  host::TMemoryStream text;
  host::SaveXmlDocument(APart.GetXml(), text);
  text.SetPosition(0);
  const host::TMd5Digest digest = host::Md5OfStream(text);
  return {digest.begin(), digest.end()};
}

}  // namespace uNestFile
