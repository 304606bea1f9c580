#pragma once
// What the application prints: results on stdout, everything else (errors,
// warnings, progress) on stderr, each message on one line whatever the names
// it quotes from files hold.

#include <string>

namespace app::inline documents {

// AText safe on one line of a terminal: control characters (C0, DEL, C1,
// line breaks and tabs among them) become "\xNN" or "\u00NN", the line and
// paragraph separators and bidirectional controls (U+2028, U+2029, U+202A to
// U+202E, U+2066 to U+2069) "\uNNNN", invalid UTF-8 becomes U+FFFD, so a name
// from a file can neither forge a line, reorder what a terminal shows, nor
// send an escape sequence.
std::string OneLine(const std::string& AText);

// Writes "nestio: AText" (made one line) to stderr. Never raises: when stderr
// itself cannot be written there is nowhere left to report to.
void PrintError(const std::string& AText);
// Writes "nestio: warning: AText" to stderr, as PrintError.
void PrintWarning(const std::string& AText);

// Flushes stdout; false (with errno set) when anything written to it was lost.
bool FlushStdout();

}  // namespace app::documents