#include "host/core/AtomicFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <csignal>
#include <ctime>
#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include "host/core/Exceptions.h"
#include "host/core/InputFile.h"
#include "host/core/Parallel.h"

namespace host::inline core {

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

TTemporaryFileHook& TemporaryFileHook() {
  static TTemporaryFileHook hook;
  return hook;
}

void Tell(const std::string& APath, bool ACreated) {
  if (const TTemporaryFileHook& hook = TemporaryFileHook()) hook(APath, ACreated);
}

// Removes the temporary file unless it has been renamed into place.
class TTempFile {
 public:
  explicit TTempFile(std::string APath) : FPath(std::move(APath)) {}
  ~TTempFile() {
    if (FFd >= 0) ::close(FFd);
    if (!FKept) ::unlink(FPath.c_str());
    if (FCreated) Tell(FPath, false);
  }
  TTempFile(const TTempFile&) = delete;
  TTempFile& operator=(const TTempFile&) = delete;

  std::string FPath;
  int FFd = -1;
  bool FKept = false;
  bool FCreated = false;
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

void WriteAll(int AFd, const std::uint8_t* AData, std::size_t ASize, const std::string& AFile) {
  const TFileSizeSignalBlock block;
  std::size_t done = 0;
  while (done < ASize) {
    const ssize_t n = ::write(AFd, AData + done, ASize - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      Fail("Cannot write file", AFile, errno);
    }
    // a write that takes nothing would repeat for ever
    if (n == 0) Fail("Cannot write file", AFile, ENOSPC);
    done += static_cast<std::size_t>(n);
  }
}

void RefuseIrregular(const std::string& AFileName, mode_t AMode) {
  // renaming over a device, a FIFO or a folder would replace it with a file
  // (or fail only after the whole document was written)
  if (S_ISREG(AMode)) return;
  throw EFileError("Will not replace \"" + AFileName + "\": it is " + KindOfFile(AMode) + ", not a regular file");
}

}  // namespace

void RefuseIrregularTarget(const std::string& AFileName) {
  struct stat st {};
  if (::stat(AFileName.c_str(), &st) == 0) RefuseIrregular(AFileName, st.st_mode);
}

void SetTemporaryFileHook(TTemporaryFileHook AHook) { TemporaryFileHook() = std::move(AHook); }

std::string FollowLinks(const std::string& AFileName) {
  std::string path = AFileName;
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
    std::string target(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 4096) + 1, '\0');
    const ssize_t n = ::readlink(path.c_str(), target.data(), target.size());
    if (n < 0) Fail("Cannot read the link", path, errno);
    target.resize(static_cast<std::size_t>(n));
    // a relative target is relative to the link's own folder
    path = !target.empty() && target.front() == '/' ? target : FolderOf(path) + "/" + target;
  }
  Fail("Cannot follow the links of", AFileName, ELOOP);
}

namespace {

// Writes AData to a new temporary file beside the file AFileName leads to
// (ATarget): the steps of a replacement before its sync.
std::unique_ptr<TTempFile> Stage(const std::string& AFileName, const std::uint8_t* AData, std::size_t ASize,
                                 std::string& ATarget) {
  // Saving through a link replaces the file it leads to and keeps the link.
  const std::string file = FollowLinks(AFileName);
  // A new file gets the usual mode (0666 less the umask); a replaced file
  // keeps its own, and its owner and group where the process may keep them.
  mode_t mode;
  struct stat old {};
  const bool replacing = ::stat(file.c_str(), &old) == 0;
  if (replacing) {
    RefuseIrregular(AFileName, old.st_mode);
    mode = old.st_mode & 07777;
  } else if (errno == ENOENT) {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    mode = 0666 & ~mask;
  } else {
    // guessing a mode could turn a private file into a world-readable one
    Fail("Cannot read the mode of", file, errno);
  }

  std::string pattern = file + ".XXXXXX";
  auto temp = std::make_unique<TTempFile>(pattern);
  temp->FFd = ::mkostemp(pattern.data(), O_CLOEXEC);
  if (temp->FFd < 0) {
    temp->FKept = true;  // nothing was created
    Fail("Cannot create a temporary file beside", file, errno);
  }
  temp->FPath = pattern;
  temp->FCreated = true;
  Tell(temp->FPath, true);
  if (replacing && (old.st_uid != ::geteuid() || old.st_gid != ::getegid())) {
    // the owner may stay only for a privileged process; the group, when the
    // process belongs to it; what cannot be kept is not an error
    if (::fchown(temp->FFd, old.st_uid, old.st_gid) != 0) (void)!::fchown(temp->FFd, static_cast<uid_t>(-1), old.st_gid);
  }
  if (::fchmod(temp->FFd, mode) != 0) Fail("Cannot set the mode of", temp->FPath, errno);
  WriteAll(temp->FFd, AData, ASize, temp->FPath);
  ATarget = file;
  return temp;
}

// Closes the temporary file's descriptor, when it is open.
void Close(TTempFile& ATemp) {
  const int fd = ATemp.FFd;
  ATemp.FFd = -1;
  if (fd >= 0 && ::close(fd) != 0) Fail("Cannot close file", ATemp.FPath, errno);
}

// Makes the temporary file's content durable and closes it; one closed
// already is opened again for its sync.
void SyncAndClose(TTempFile& ATemp) {
  if (ATemp.FFd < 0) {
    ATemp.FFd = ::open(ATemp.FPath.c_str(), O_RDONLY | O_CLOEXEC);
    if (ATemp.FFd < 0) Fail("Cannot open file", ATemp.FPath, errno);
  }
  if (::fsync(ATemp.FFd) != 0) Fail("Cannot sync file", ATemp.FPath, errno);
  Close(ATemp);
}

void Rename(TTempFile& ATemp, const std::string& ATarget) {
  if (::rename(ATemp.FPath.c_str(), ATarget.c_str()) != 0) Fail("Cannot replace file", ATarget, errno);
  ATemp.FKept = true;
}

// Makes the renames in AFolder durable.
void SyncFolder(const std::string& AFolder) {
  const int dir = ::open(AFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
}

}  // namespace

void WriteFileAtomically(const std::string& AFileName, const std::vector<std::uint8_t>& AData,
                         const std::function<void(const std::string&)>& ACheck) {
  std::string file;
  const std::unique_ptr<TTempFile> temp = Stage(AFileName, AData.data(), AData.size(), file);
  SyncAndClose(*temp);
  if (ACheck) ACheck(temp->FPath);
  Rename(*temp, file);
  SyncFolder(FolderOf(file));
}

struct TAtomicFileSet::TStaged {
  std::unique_ptr<TTempFile> Temp;
  std::string Target;
};

TAtomicFileSet::TAtomicFileSet() = default;
TAtomicFileSet::~TAtomicFileSet() = default;

void TAtomicFileSet::Add(const std::string& AFileName, const void* AData, std::size_t ASize) {
  auto staged = std::make_unique<TStaged>();
  staged->Temp = Stage(AFileName, static_cast<const std::uint8_t*>(AData), ASize, staged->Target);
  // a set may hold more files than a process may keep open
  Close(*staged->Temp);
  FFiles.push_back(std::move(staged));
}

void TAtomicFileSet::Commit() {
  std::vector<std::unique_ptr<TStaged>> files = std::move(FFiles);
  FFiles.clear();
  ParallelFor(files.size(), WorkerThreads(), [&](std::size_t i) { SyncAndClose(*files[i]->Temp); });
  std::vector<std::string> folders;
  for (const std::unique_ptr<TStaged>& f : files) {
    Rename(*f->Temp, f->Target);
    std::string folder = FolderOf(f->Target);
    if (std::find(folders.begin(), folders.end(), folder) == folders.end()) folders.push_back(std::move(folder));
  }
  for (const std::string& folder : folders) SyncFolder(folder);
}

}  // namespace host::core