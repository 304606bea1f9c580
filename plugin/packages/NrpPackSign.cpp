#include "plugin/packages/NrpPackSign.h"

#include <algorithm>

#include "host/core/App.h"
#include "host/core/Exceptions.h"
#include "host/package/Md5.h"
#include "plugin/packages/DbCertPackage.h"

namespace plugin::packages {

void RaiseSignFailure(const std::string& ACause) {
  throw host::EZrApp(host::AppSys().LocaleStr("SCertSignFail", "证书签名失败！") + " (" + ACause + ")");
}

std::vector<std::uint8_t> SignDigestWith(host::ICertProvider* ACert, const std::vector<std::uint8_t>& ADigest) {
  // Without a provider nothing can be signed; the save fails as for a
  // provider that refuses.
  if (!ACert) RaiseSignFailure("the host offers no certificate provider");
  std::vector<std::uint8_t> buffer(host::ICertProvider::SignatureCapacity, 0);
  int length = 0;
  int result = 0;
  try {
    result = ACert->SignDigest(ADigest.data(), static_cast<int>(ADigest.size()), buffer.data(), length);
  } catch (const host::Exception& e) {
    RaiseSignFailure(e.what());
  }
  if (result != 0) RaiseSignFailure(host::SignFailureCause(result));
  // A length outside the buffer cannot be a signature the provider wrote.
  if (length < 0 || length > host::ICertProvider::SignatureCapacity)
    RaiseSignFailure("the certificate provider reported a signature of " + std::to_string(length) + " bytes");
  buffer.resize(static_cast<std::size_t>(length));
  return buffer;
}

TNrpPackSign::TNrpPackSign(std::shared_ptr<const TStoredDigests> ADigests)
    : FCert(host::AppSys().Supports<host::ICertProvider>()), FDigests(std::move(ADigests)) {}

std::vector<std::uint8_t> TNrpPackSign::SignPack(host::IDbPackage& APack) {
  std::shared_ptr<host::IDbPackPart> shapes;
  if (!APack.FindPart(ShapesPartName, shapes) || !shapes) return {};
  if (const host::TMd5Digest* digest = FDigests ? FDigests->Md5Of(*shapes) : nullptr) {
    if (FDigests->SizeOf(*shapes) == 0) return {};
    return SignDigestWith(FCert.get(), {digest->begin(), digest->end()});
  }
  host::TStream* source = shapes->GetStream();
  if (!source || source->Size() == 0) return {};

  host::TMemoryStream copy;
  const std::int64_t position = source->Position();
  source->SetPosition(0);
  copy.CopyFrom(*source);
  source->SetPosition(position);
  copy.SetPosition(0);
  const host::TMd5Digest digest = host::Md5OfStream(copy);
  return SignDigestWith(FCert.get(), {digest.begin(), digest.end()});
}

std::vector<std::uint8_t> TNrpPackSign::SignPart(host::IDbPackPart& APart, const std::string& /*APartName*/) {
  // digested already when the part's data are its stored XML: the part is
  // used as XML and its data did not change since they were stored
  if (const host::TMd5Digest* digest = FDigests && APart.IsXml() ? FDigests->Md5Of(APart) : nullptr)
    return {digest->begin(), digest->end()};
  host::TMemoryStream text;
  host::SaveXmlDocument(APart.GetXml(), text);
  text.SetPosition(0);
  const host::TMd5Digest digest = host::Md5OfStream(text);
  return {digest.begin(), digest.end()};
}

}  // namespace plugin::packages
