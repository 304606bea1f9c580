#pragma once
// Replacing a file so that it is never lost: the new content goes to a
// temporary file in the same folder, is synced, checked, and renamed over the
// target. On any failure the temporary file is removed and the old file is
// left as it was.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "nesthost/Api.h"

namespace host::inline core {

// Writes AData to AFileName atomically. ACheck, when given, is called with the
// complete, synced temporary file before the rename and may raise to refuse
// it. A replaced file keeps its mode, and its owner and group as far as the
// process may keep them; when its mode cannot be read (for any reason but
// its absence) nothing is written. When AFileName is a symbolic link, the
// file it leads to is replaced, in that file's folder, and the link stays.
// An existing target that is not a regular file (after the links) is
// refused before anything is written. Raises EFileError naming the file and
// the system's reason.
NESTHOST_API void WriteFileAtomically(const std::string& AFileName, const std::vector<std::uint8_t>& AData,
                                      const std::function<void(const std::string&)>& ACheck = {});

// Files replaced together, each as WriteFileAtomically replaces one but
// synced once for all: Add writes a file's content to a temporary file
// beside it, Commit syncs every temporary file (side by side on the worker
// threads), renames each over its target in the order added, then syncs
// each of their folders once. Each file appears whole or not at all: a
// target keeps its old content until its rename, and a temporary file not
// renamed (a failure, or no Commit) is removed with the set. One thread
// uses a set at a time.
class NESTHOST_API TAtomicFileSet {
 public:
  TAtomicFileSet();
  ~TAtomicFileSet();
  TAtomicFileSet(const TAtomicFileSet&) = delete;
  TAtomicFileSet& operator=(const TAtomicFileSet&) = delete;

  // Writes ASize bytes at AData to a temporary file for AFileName (its
  // links followed, its mode kept, an irregular target refused, as
  // WriteFileAtomically does). Raises EFileError.
  void Add(const std::string& AFileName, const void* AData, std::size_t ASize);
  // Syncs, renames and syncs the folders as above; the set is empty after.
  // Raises EFileError for the first file that fails: none is renamed when a
  // sync fails, the files before it when a rename fails.
  void Commit();

 private:
  struct TStaged;
  std::vector<std::unique_ptr<TStaged>> FFiles;
};

// Raises EFileError when AFileName exists (after following its links) and is
// not a regular file: a save must never turn a device, a FIFO or a folder
// into a file.
NESTHOST_API void RefuseIrregularTarget(const std::string& AFileName);

// Told of every temporary file WriteFileAtomically creates (ACreated true)
// and of its end, renamed into place or removed (ACreated false). A process
// that may be killed in the middle of a save reports these, so that whoever
// cleans up after it removes that file and nothing else. One hook per
// process; an empty one (the default) is told nothing.
using TTemporaryFileHook = std::function<void(const std::string& APath, bool ACreated)>;
NESTHOST_API void SetTemporaryFileHook(TTemporaryFileHook AHook);

// The file that AFileName names once every symbolic link on its last part is
// followed (AFileName itself when it is no link); a dangling link gives the
// path it points to. Raises EFileError for a loop of links.
NESTHOST_API std::string FollowLinks(const std::string& AFileName);

}  // namespace host::core