#pragma once
// Fixed texts of the host that plug-ins hand back to it (as parameter values
// or messages), so that the host can recognise and show them.

namespace host::inline core {

// Set as "LoadDocMsg" while a nest session file is loaded that names no
// application or version that wrote it.
inline constexpr const char* SNsdVersionTooOld =
    "This nest session was written by an old version; parts of it may not have been read.";

// The parameter a job reader sets to the number of copies of the parts it
// left out because their template gave no shape (absent when none was).
inline constexpr const char* LeftOutCopiesParam = "LeftOutCopies";

}  // namespace host::core