#include "host/CertProvider.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>

#include "host/App.h"
#include "host/Exceptions.h"

namespace host {

namespace {

struct TKeyFree {
  void operator()(EVP_PKEY* AKey) const { EVP_PKEY_free(AKey); }
};
using TKey = std::unique_ptr<EVP_PKEY, TKeyFree>;

struct TMdCtxFree {
  void operator()(EVP_MD_CTX* ACtx) const { EVP_MD_CTX_free(ACtx); }
};

struct TFileClose {
  void operator()(std::FILE* AFile) const { std::fclose(AFile); }
};

// Refuses a passphrase instead of asking for one on the terminal.
int NoPassphrase(char*, int, int, void*) { return 0; }

std::string KeyFile() { return AppSys().GetSetting(settings::SigningKey); }

// Refuses a key file that others than its owner may read or change: the key
// it holds can no longer be taken for the owner's alone.
void CheckKeyFileMode(const std::string& AName, std::FILE* AFile) {
  struct stat st {};
  if (::fstat(::fileno(AFile), &st) != 0) throw EFileError("Cannot check the signing key file \"" + AName + "\"");
  if ((st.st_mode & 077) != 0) {
    char mode[8];
    std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(st.st_mode & 07777));
    throw EFileError("Signing key file \"" + AName + "\" has mode " + mode +
                     ": it must be readable and writable by its owner only (chmod 600)");
  }
}

// The RSA key of the configured file, or nullptr and the SignDigest result
// that says why; EFileError for a key file open to others.
TKey LoadKey(int& AWhy) {
  const std::string name = KeyFile();
  AWhy = ICertProvider::SignNoKeyFile;
  if (name.empty()) return nullptr;
  // a FIFO or device named as the key must not hang or feed the reader
  const int fd = ::open(name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  AWhy = ICertProvider::SignKeyFileMissing;
  if (fd < 0) return nullptr;
  std::unique_ptr<std::FILE, TFileClose> file(::fdopen(fd, "rb"));
  if (!file) {
    ::close(fd);
    return nullptr;
  }
  struct stat st {};
  AWhy = ICertProvider::SignKeyNotRegular;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return nullptr;
  CheckKeyFileMode(name, file.get());
  TKey key(PEM_read_PrivateKey(file.get(), nullptr, NoPassphrase, nullptr));
  AWhy = ICertProvider::SignNotAPrivateKey;
  if (!key || EVP_PKEY_get_base_id(key.get()) != EVP_PKEY_RSA) return nullptr;
  AWhy = ICertProvider::SignKeySize;
  if (EVP_PKEY_get_bits(key.get()) > TFileCertProvider::MaxKeyBits) return nullptr;
  AWhy = 0;
  return key;
}

TKey LoadKey() {
  int why = 0;
  return LoadKey(why);
}

}  // namespace

std::string TFileCertProvider::ProviderName() const {
  const std::string name = KeyFile();
  return name.empty() ? "key file provider (no key file set)" : "key file provider (" + name + ")";
}

bool TFileCertProvider::HasKey() const {
  try {
    return LoadKey() != nullptr;
  } catch (const EFileError&) {
    return false;
  }
}

int TFileCertProvider::SignDigest(const std::uint8_t* ADigest, int ADigestSize, std::uint8_t* ASignature,
                                  int& ASignatureSize) {
  ASignatureSize = 0;
  if (!ADigest || ADigestSize <= 0 || !ASignature) return SignBadArguments;
  int why = 0;
  const TKey key = LoadKey(why);
  if (!key) return why;
  std::unique_ptr<EVP_MD_CTX, TMdCtxFree> ctx(EVP_MD_CTX_new());
  EVP_PKEY_CTX* pctx = nullptr;  // owned by ctx
  if (!ctx || EVP_DigestSignInit(ctx.get(), &pctx, EVP_sha1(), nullptr, key.get()) != 1 ||
      EVP_PKEY_CTX_set_rsa_padding(pctx, RSA_PKCS1_PADDING) != 1)
    return SignFailed;
  std::size_t length = 0;
  if (EVP_DigestSign(ctx.get(), nullptr, &length, ADigest, static_cast<std::size_t>(ADigestSize)) != 1 ||
      length > static_cast<std::size_t>(SignatureCapacity))
    return SignFailed;
  if (EVP_DigestSign(ctx.get(), ASignature, &length, ADigest, static_cast<std::size_t>(ADigestSize)) != 1)
    return SignFailed;
  ASignatureSize = static_cast<int>(length);
  return 0;
}

int TFileCertProvider::MaxSignatureSize() const {
  try {
    const TKey key = LoadKey();
    return key ? EVP_PKEY_get_size(key.get()) : 0;
  } catch (const EFileError&) {
    return 0;
  }
}

void OfferFileCertProvider() { AppSys().OfferService(ICertProvider::IID, std::make_shared<TFileCertProvider>()); }

void GenerateSigningKey(const std::string& APrivateFile, const std::string& APublicFile, int ABits) {
  TKey key(EVP_RSA_gen(static_cast<unsigned int>(ABits)));
  if (!key) throw EZrApp("Cannot generate an RSA key of " + std::to_string(ABits) + " bits");
  const int fd = ::open(APrivateFile.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) throw EFileError("Cannot create \"" + APrivateFile + "\": " + std::strerror(errno));
  std::unique_ptr<std::FILE, TFileClose> priv(::fdopen(fd, "wb"));
  if (!priv) {
    ::close(fd);
    throw EFileError("Cannot write \"" + APrivateFile + "\": " + std::strerror(errno));
  }
  if (PEM_write_PrivateKey(priv.get(), key.get(), nullptr, nullptr, 0, nullptr, nullptr) != 1 ||
      std::fflush(priv.get()) != 0) {
    priv.reset();
    ::unlink(APrivateFile.c_str());
    throw EFileError("Cannot write \"" + APrivateFile + "\"");
  }
  priv.reset();
  std::unique_ptr<std::FILE, TFileClose> pub(std::fopen(APublicFile.c_str(), "wb"));
  if (!pub || PEM_write_PUBKEY(pub.get(), key.get()) != 1 || std::fflush(pub.get()) != 0)
    throw EFileError("Cannot write \"" + APublicFile + "\"");
}

}  // namespace host
