#include "plugin/packages/NrpSignature.h"

#include "host/core/Exceptions.h"
#include "plugin/cryptst/Signature.h"
#include "plugin/resources/Resources.h"

namespace plugin::packages {

namespace {
constexpr std::int32_t SelectorSha1 = 26;
}

void LoadRsaKey(plugin::cryptst::RsaPublicKeyRecord& AKey, const std::string& AName) {
  plugin::resources::TResourceStream stream(AName, "RSA");
  if (stream.Read(&AKey, sizeof AKey) != sizeof AKey) throw host::EReadError("Stream read error");
}

std::int32_t VerifyNrpSignature(const std::uint8_t* ABlock, std::int32_t ABlockSize, const std::uint8_t* ASignature,
                                std::int32_t ASignatureSize) {
  plugin::cryptst::RsaPublicKeyRecord key;
  LoadRsaKey(key, "NRP_VERIFY");
  // A negative size can only be a caller's fault; it is refused as a length.
  if (ABlockSize < 0 || ASignatureSize < 0) return plugin::cryptst::ErrLength;
  return plugin::cryptst::CheckBlockSignature(SelectorSha1, ABlock, static_cast<std::uint32_t>(ABlockSize), ASignature,
                                      static_cast<std::uint32_t>(ASignatureSize), &key);
}

}  // namespace plugin::packages
