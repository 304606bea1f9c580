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

std::vector<std::uint8_t> ReadInputFile(const std::string& AFileName, std::uint64_t ALimit) {
  TFd fd{OpenRegularFile(AFileName)};
  std::vector<std::uint8_t> data;
  struct stat st {};
  if (::fstat(fd.Fd, &st) == 0 && st.st_size > 0 && static_cast<std::uint64_t>(st.st_size) <= ALimit)
    data.reserve(static_cast<std::size_t>(st.st_size));
  std::uint8_t buffer[65536];
  // one byte past the limit tells a file at the limit from a larger one
  while (data.size() <= ALimit) {
    const std::size_t want =
        static_cast<std::size_t>(std::min<std::uint64_t>(sizeof buffer, ALimit + 1 - data.size()));
    const ssize_t n = ::read(fd.Fd, buffer, want);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw EFileError("Cannot read file \"" + AFileName + "\": " + std::strerror(errno));
    if (n == 0) return data;
    data.insert(data.end(), buffer, buffer + n);
  }
  throw EFileError("File \"" + AFileName + "\" is larger than the limit of " + std::to_string(ALimit) + " bytes");
}

}  // namespace host::core