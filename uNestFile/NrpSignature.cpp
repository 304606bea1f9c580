#include "uNestFile/NrpSignature.h"

#include "CryptST/Signature.h"
#include "host/Exceptions.h"
#include "resources/Resources.h"

namespace uNestFile {

namespace {
constexpr std::int32_t SelectorSha1 = 26;
}

void LoadRsaKey(CryptST::RsaPublicKeyRecord& AKey, const std::string& AName) {
  resources::TResourceStream stream(AName, "RSA");
  if (stream.Read(&AKey, sizeof AKey) != sizeof AKey) throw host::EReadError("Stream read error");
}

std::int32_t VerifyNrpSignature(const std::uint8_t* ABlock, std::int32_t ABlockSize, const std::uint8_t* ASignature,
                                std::int32_t ASignatureSize) {
  CryptST::RsaPublicKeyRecord key;
  LoadRsaKey(key, "NRP_VERIFY");
  // A negative size can only be a caller's fault; it is refused as a length.
  if (ABlockSize < 0 || ASignatureSize < 0) return CryptST::ErrLength;
  return CryptST::CheckBlockSignature(SelectorSha1, ABlock, static_cast<std::uint32_t>(ABlockSize), ASignature,
                                      static_cast<std::uint32_t>(ASignatureSize), &key);
}

}  // namespace uNestFile
