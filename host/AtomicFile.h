#pragma once
// Replacing a file so that it is never lost: the new content goes to a
// temporary file in the same folder, is synced, checked, and renamed over the
// target. On any failure the temporary file is removed and the old file is
// left as it was.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace host {

// Writes AData to AFileName atomically. ACheck, when given, is called with the
// complete, synced temporary file before the rename and may raise to refuse
// it. Raises EFileError naming the file and the system's reason.
void WriteFileAtomically(const std::string& AFileName, const std::vector<std::uint8_t>& AData,
                         const std::function<void(const std::string&)>& ACheck = {});

}  // namespace host
