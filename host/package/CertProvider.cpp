#include "host/package/CertProvider.h"

#include "host/core/AtomicFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>

#include "host/core/App.h"
#include "host/core/AtomicFile.h"
#include "host/core/Exceptions.h"

namespace host::inline package {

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

namespace {

// A key file being made: its content goes to a temporary file beside the
// target (mode AMode from the start), which is then linked into place, or
// renamed over an existing file when that is allowed. Until Commit, and for
// a file committed by a pair that failed, nothing is left behind.
class TNewKeyFile {
 public:
  TNewKeyFile(std::string ATarget, mode_t AMode) : FTarget(std::move(ATarget)) {
    std::string pattern = FTarget + ".XXXXXX";
    FFd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (FFd < 0) throw EFileError("Cannot create \"" + FTarget + "\": " + std::strerror(errno));
    FTemp = pattern;
    if (::fchmod(FFd, AMode) != 0) Fail("Cannot set the mode of");
  }
  ~TNewKeyFile() {
    if (FFd >= 0) ::close(FFd);
    if (!FTemp.empty()) ::unlink(FTemp.c_str());
    if (FCommitted && !FKeep) ::unlink(FTarget.c_str());
  }
  TNewKeyFile(const TNewKeyFile&) = delete;
  TNewKeyFile& operator=(const TNewKeyFile&) = delete;

  // Writes the PEM that AWrite puts into a FILE, then syncs and closes it.
  template <class F>
  void Write(F AWrite) {
    std::FILE* file = ::fdopen(FFd, "wb");
    if (!file) Fail("Cannot write");
    FFd = -1;
    const bool written = AWrite(file) && std::fflush(file) == 0 && ::fsync(::fileno(file)) == 0;
    if (std::fclose(file) != 0 || !written) Fail("Cannot write");
  }
  // Puts the file in place: never over an existing file unless AForce.
  void Commit(bool AForce) {
    if (AForce) {
      if (::rename(FTemp.c_str(), FTarget.c_str()) != 0) Fail("Cannot create");
      FTemp.clear();
    } else {
      if (::link(FTemp.c_str(), FTarget.c_str()) != 0)
        Fail(errno == EEXIST ? "Will not overwrite (give --force)" : "Cannot create");
      FCommitted = true;
    }
  }
  // Keeps a committed file when the whole pair succeeded.
  void Keep() { FKeep = true; }

 private:
  [[noreturn]] void Fail(const char* AWhat) const {
    throw EFileError(std::string(AWhat) + " \"" + FTarget + "\": " + std::strerror(errno));
  }

  std::string FTarget, FTemp;
  int FFd = -1;
  bool FCommitted = false, FKeep = false;
};

}  // namespace

void GenerateSigningKey(const std::string& APrivateFile, const std::string& APublicFile, int ABits, bool AForce) {
  const auto resolved = [](const std::string& AName) {
    std::error_code ec;
    const std::filesystem::path path = std::filesystem::weakly_canonical(AName, ec);
    return ec ? std::filesystem::absolute(AName, ec).lexically_normal() : path;
  };
  std::error_code ec;
  if (resolved(APrivateFile) == resolved(APublicFile) || std::filesystem::equivalent(APrivateFile, APublicFile, ec))
    throw EParamError("The private and the public key cannot both go to \"" + APrivateFile + "\"");
  // --force replaces key files, never a device, a FIFO or a folder
  RefuseIrregularTarget(APrivateFile);
  RefuseIrregularTarget(APublicFile);
  TKey key(EVP_RSA_gen(static_cast<unsigned int>(ABits)));
  if (!key) throw EZrApp("Cannot generate an RSA key of " + std::to_string(ABits) + " bits");
  TNewKeyFile priv(APrivateFile, 0600);
  priv.Write([&key](std::FILE* AFile) {
    return PEM_write_PrivateKey(AFile, key.get(), nullptr, nullptr, 0, nullptr, nullptr) == 1;
  });
  const mode_t mask = ::umask(0);
  ::umask(mask);
  TNewKeyFile pub(APublicFile, 0644 & ~mask);
  pub.Write([&key](std::FILE* AFile) { return PEM_write_PUBKEY(AFile, key.get()) == 1; });
  priv.Commit(AForce);
  pub.Commit(AForce);
  priv.Keep();
  pub.Keep();
}

}  // namespace host::package