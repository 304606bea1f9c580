#include "app/documents/StandardStreams.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "host/core/Exceptions.h"
#include "host/core/InputFile.h"
#include "host/core/IO.h"

namespace app::inline documents {

namespace {

namespace fs = std::filesystem;

// A new folder only this user can enter, for the private copy of a stream.
std::string MakePrivateDir() {
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/nestio-XXXXXX";
  if (!::mkdtemp(pattern.data()))
    throw host::EFileError(std::string("Cannot make a private folder for standard input or output: ") +
                           std::strerror(errno));
  return pattern;
}

void RemovePrivateDir(const std::string& ADir) {
  std::error_code ec;
  if (!ADir.empty()) fs::remove_all(ADir, ec);
}

// Copies standard input into AFile (mode 0600), refused past ALimit bytes.
void CopyStandardInput(const std::string& AFile, std::uint64_t ALimit) {
  const int fd = ::open(AFile.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) throw host::EFileError("Cannot copy standard input: " + std::string(std::strerror(errno)));
  std::vector<char> buffer(1 << 16);
  std::uint64_t total = 0;
  for (;;) {
    const ssize_t n = ::read(STDIN_FILENO, buffer.data(), buffer.size());
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      const int error = errno;
      ::close(fd);
      throw host::EFileError("Cannot read standard input: " + std::string(std::strerror(error)));
    }
    total += static_cast<std::uint64_t>(n);
    if (total > ALimit) {
      ::close(fd);
      throw host::EFileError("Standard input is larger than the limit of " + std::to_string(ALimit >> 20) + " MiB");
    }
    for (ssize_t done = 0; done < n;) {
      const ssize_t w = ::write(fd, buffer.data() + done, static_cast<std::size_t>(n - done));
      if (w < 0 && errno == EINTR) continue;
      if (w < 0) {
        const int error = errno;
        ::close(fd);
        throw host::EFileError("Cannot copy standard input: " + std::string(std::strerror(error)));
      }
      done += w;
    }
  }
  if (::close(fd) != 0) throw host::EFileError("Cannot copy standard input: " + std::string(std::strerror(errno)));
}

}  // namespace

std::string FormatExtension(const std::string& AFormat) {
  if (AFormat.empty()) return {};
  std::string ext = AFormat[0] == '.' ? AFormat : "." + AFormat;
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return ext;
}

TInputDocument::TInputDocument(std::string AName, const std::string& AFormat) : FName(std::move(AName)) {
  const std::string ext = FormatExtension(AFormat);
  if (FName != "-" && ext.empty()) {
    FPath = FName;
    return;
  }
  if (FName == "-" && ext.empty())
    throw EStreamUsage("Standard input (\"-\") needs --format EXT to name the kind of document it holds");
  if (ext.find('/') != std::string::npos || ext.size() > 32)
    throw EStreamUsage("\"" + AFormat + "\" is no document kind (an extension such as nsd or .nsds)");
  FPrivateDir = MakePrivateDir();
  try {
    if (FName == "-") {
      FPath = FPrivateDir + "/stdin" + ext;
      CopyStandardInput(FPath, host::MaxInputFileSizeFor(ext));
    } else {
      // the named file under the kind's extension; it is opened as itself
      FPath = FPrivateDir + "/input" + ext;
      fs::create_symlink(fs::absolute(FName), FPath);
    }
  } catch (...) {
    RemovePrivateDir(FPrivateDir);
    throw;
  }
}

TInputDocument::~TInputDocument() { RemovePrivateDir(FPrivateDir); }

std::string TInputDocument::Folder() const {
  if (FName == "-") return {};
  const fs::path parent = fs::absolute(FName).parent_path();
  return parent.string();
}

std::string TInputDocument::Named(std::string AMessage) const {
  if (FPath == FName) return AMessage;
  for (std::size_t at = AMessage.find(FPath); at != std::string::npos; at = AMessage.find(FPath, at + FName.size()))
    AMessage.replace(at, FPath.size(), FName);
  return AMessage;
}

TOutputDocument::TOutputDocument(std::string AName, const std::string& AExtension) : FName(std::move(AName)) {
  if (FName != "-") {
    FPath = FName;
    return;
  }
  const std::string ext = FormatExtension(AExtension);
  if (ext.empty()) throw EStreamUsage("Standard output (\"-\") needs the kind of document to write");
  FPrivateDir = MakePrivateDir();
  FPath = FPrivateDir + "/stdout" + ext;
}

TOutputDocument::~TOutputDocument() { RemovePrivateDir(FPrivateDir); }

void TOutputDocument::Deliver() const {
  if (!IsStandardOutput()) return;
  std::ifstream in(FPath, std::ios::binary);
  if (!in) throw host::EFileError("Cannot read back what was written for standard output");
  std::vector<char> buffer(1 << 16);
  while (in) {
    in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
    const auto n = static_cast<std::size_t>(in.gcount());
    if (n > 0 && std::fwrite(buffer.data(), 1, n, stdout) != n)
      throw host::EFileError("Cannot write standard output: " + std::string(std::strerror(errno)));
  }
  if (std::fflush(stdout) != 0) throw host::EFileError("Cannot write standard output: " + std::string(std::strerror(errno)));
}

}  // namespace app::documents
