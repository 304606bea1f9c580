#include "host/AtomicFile.h"

#include <cerrno>
#include <cstring>
#include <csignal>
#include <ctime>
#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include "host/Exceptions.h"

namespace host {

namespace {

[[noreturn]] void Fail(const std::string& AWhat, const std::string& AFile, int AErr) {
  throw EFileError(AWhat + " \"" + AFile + "\": " + std::strerror(AErr));
}

std::string FolderOf(const std::string& AFileName) {
  const std::size_t slash = AFileName.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return AFileName.substr(0, slash);
}

// Removes the temporary file unless it has been renamed into place.
class TTempFile {
 public:
  explicit TTempFile(std::string APath) : FPath(std::move(APath)) {}
  ~TTempFile() {
    if (FFd >= 0) ::close(FFd);
    if (!FKept) ::unlink(FPath.c_str());
  }
  TTempFile(const TTempFile&) = delete;
  TTempFile& operator=(const TTempFile&) = delete;

  std::string FPath;
  int FFd = -1;
  bool FKept = false;
};

// A write past the process's file size limit raises SIGXFSZ, whose default
// action ends the whole host process. While the temporary file is written the
// signal is blocked for this thread, so the write fails with EFBIG and the
// save reports it; a signal raised by our own write is then taken back.
class TFileSizeSignalBlock {
 public:
  TFileSizeSignalBlock() {
    sigemptyset(&FSet);
    sigaddset(&FSet, SIGXFSZ);
    pthread_sigmask(SIG_BLOCK, &FSet, &FOld);
    FWasPending = Pending();
  }
  ~TFileSizeSignalBlock() {
    if (!FWasPending && Pending()) {
      const timespec now{};
      sigtimedwait(&FSet, nullptr, &now);
    }
    pthread_sigmask(SIG_SETMASK, &FOld, nullptr);
  }
  TFileSizeSignalBlock(const TFileSizeSignalBlock&) = delete;
  TFileSizeSignalBlock& operator=(const TFileSizeSignalBlock&) = delete;

 private:
  static bool Pending() {
    sigset_t pending;
    return sigpending(&pending) == 0 && sigismember(&pending, SIGXFSZ) == 1;
  }
  sigset_t FSet{};
  sigset_t FOld{};
  bool FWasPending = false;
};

void WriteAll(int AFd, const std::vector<std::uint8_t>& AData, const std::string& AFile) {
  const TFileSizeSignalBlock block;
  std::size_t done = 0;
  while (done < AData.size()) {
    const ssize_t n = ::write(AFd, AData.data() + done, AData.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      Fail("Cannot write file", AFile, errno);
    }
    // a regular file that takes nothing would take nothing again: the loop
    // would never end
    if (n == 0) Fail("Cannot write file", AFile, ENOSPC);
    done += static_cast<std::size_t>(n);
  }
}

}  // namespace

void WriteFileAtomically(const std::string& AFileName, const std::vector<std::uint8_t>& AData,
                         const std::function<void(const std::string&)>& ACheck) {
  // A new file gets the usual mode (0666 less the umask); a replaced file keeps its own.
  mode_t mode;
  struct stat old {};
  if (::stat(AFileName.c_str(), &old) == 0) {
    mode = old.st_mode & 07777;
  } else if (errno != ENOENT) {
    // saving on would give a file that may be private the usual mode
    Fail("Cannot read the mode of", AFileName, errno);
  } else {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    mode = 0666 & ~mask;
  }

  std::string pattern = AFileName + ".XXXXXX";
  TTempFile temp(pattern);
  temp.FFd = ::mkostemp(pattern.data(), O_CLOEXEC);
  if (temp.FFd < 0) {
    temp.FKept = true;  // nothing was created
    Fail("Cannot create a temporary file beside", AFileName, errno);
  }
  temp.FPath = pattern;
  if (::fchmod(temp.FFd, mode) != 0) Fail("Cannot set the mode of", temp.FPath, errno);
  WriteAll(temp.FFd, AData, temp.FPath);
  if (::fsync(temp.FFd) != 0) Fail("Cannot sync file", temp.FPath, errno);
  const int fd = temp.FFd;
  temp.FFd = -1;
  if (::close(fd) != 0) Fail("Cannot close file", temp.FPath, errno);

  if (ACheck) ACheck(temp.FPath);

  if (::rename(temp.FPath.c_str(), AFileName.c_str()) != 0) Fail("Cannot replace file", AFileName, errno);
  temp.FKept = true;

  // Make the rename itself durable.
  const std::string folder = FolderOf(AFileName);
  const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
}

}  // namespace host
