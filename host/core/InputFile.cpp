#include "host/core/InputFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "host/core/Exceptions.h"

namespace host::inline core {

namespace {

struct TFd {
  int Fd;
  ~TFd() {
    if (Fd >= 0) ::close(Fd);
  }
};

}  // namespace

const char* KindOfFile(unsigned AMode) {
  if (S_ISDIR(AMode)) return "a folder";
  if (S_ISCHR(AMode) || S_ISBLK(AMode)) return "a device";
  if (S_ISFIFO(AMode)) return "a FIFO";
  if (S_ISSOCK(AMode)) return "a socket";
  return "not a regular file";
}

int OpenRegularFile(const std::string& AFileName) {
  // O_NONBLOCK keeps the open of a FIFO from waiting for a writer; it is
  // cleared again for the reads of a regular file.
  TFd fd{::open(AFileName.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY)};
  if (fd.Fd < 0) throw EFileError("Cannot open file \"" + AFileName + "\": " + std::strerror(errno));
  struct stat st {};
  if (::fstat(fd.Fd, &st) != 0) throw EFileError("Cannot open file \"" + AFileName + "\": " + std::strerror(errno));
  if (!S_ISREG(st.st_mode))
    throw EFileError("Cannot open file \"" + AFileName + "\": it is " + KindOfFile(st.st_mode) +
                     ", not a regular file");
  const int flags = ::fcntl(fd.Fd, F_GETFL);
  if (flags < 0 || ::fcntl(fd.Fd, F_SETFL, flags & ~O_NONBLOCK) != 0)
    throw EFileError("Cannot open file \"" + AFileName + "\": " + std::strerror(errno));
  const int result = fd.Fd;
  fd.Fd = -1;
  return result;
}

std::uint64_t MaxInputFileSizeFor(const std::string& AExtension) {
  std::string ext = AExtension;
  for (char& c : ext) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  if (ext == ".nsd" || ext == "nsd") return MaxNsdFileSize;
  if (ext == ".qxjob" || ext == "qxjob" || ext == ".json" || ext == "json") return MaxJobTicketSize;
  return MaxPackageFileSize;
}

TInputFileStream::TInputFileStream(const std::string& AFileName, std::uint64_t ALimit)
    : FFileName(AFileName), FFd(OpenRegularFile(AFileName)) {
  struct stat st {};
  if (::fstat(FFd, &st) != 0) {
    const int err = errno;
    ::close(FFd);
    throw EFileError("Cannot read file \"" + AFileName + "\": " + std::strerror(err));
  }
  if (static_cast<std::uint64_t>(st.st_size) > ALimit) {
    ::close(FFd);
    const std::string limit =
        ALimit % MiB == 0 ? std::to_string(ALimit / MiB) + " MiB" : std::to_string(ALimit) + " bytes";
    throw EFileError("File \"" + AFileName + "\" is larger than the limit of " + limit);
  }
  FSize = st.st_size;
}

TInputFileStream::~TInputFileStream() { ::close(FFd); }

std::size_t TInputFileStream::Read(void* ABuffer, std::size_t ACount) {
  const auto want = static_cast<std::size_t>(std::min<std::int64_t>(static_cast<std::int64_t>(ACount), FSize - FPosition));
  std::size_t done = 0;
  while (done < want) {
    const ssize_t n = ::pread(FFd, static_cast<std::uint8_t*>(ABuffer) + done, want - done, FPosition);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw EFileError("Cannot read file \"" + FFileName + "\": " + std::strerror(errno));
    if (n == 0) {  // the file shrank since it was opened
      FSize = FPosition;
      break;
    }
    done += static_cast<std::size_t>(n);
    FPosition += n;
  }
  return done;
}

void TInputFileStream::Write(const void* /*ABuffer*/, std::size_t /*ACount*/) {
  throw EFileError("Cannot write file \"" + FFileName + "\": it is open for reading");
}

std::int64_t TInputFileStream::Seek(std::int64_t AOffset, TSeekOrigin AOrigin) {
  const std::int64_t base = AOrigin == TSeekOrigin::soBeginning ? 0
                            : AOrigin == TSeekOrigin::soCurrent ? FPosition
                                                                : FSize;
  if (base + AOffset < 0) throw EFileError("Stream seek before the start");
  FPosition = std::min(base + AOffset, FSize);
  return FPosition;
}

std::vector<std::uint8_t> ReadInputFile(const std::string& AFileName, std::uint64_t ALimit) {
  TInputFileStream file(AFileName, ALimit);
  return file.ReadAll();
}

}  // namespace host::core