#pragma once
// What the application prints: results on stdout, everything else (errors,
// warnings, progress) on stderr, each message on one line whatever the names
// it quotes from files hold.

#include <cstdio>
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
// Writes "nestio: warning: AText" to stderr, as PrintError, unless the run
// is quiet.
void PrintWarning(const std::string& AText);
// Writes "nestio: AText" to stderr when the run is verbose: what a person
// tracing a run wants to know (the plug-in loaded, the key used, times).
void PrintNote(const std::string& AText);

// How much the run says on stderr beside its errors: -q drops warnings and
// progress (errors stay), -v adds the notes.
enum class TVerbosity { Quiet, Normal, Verbose };
void SetVerbosity(TVerbosity AVerbosity);
TVerbosity Verbosity();

// The width of the terminal AFile writes to, in columns: what the terminal
// says, else $COLUMNS, else 80.
int TerminalColumns(std::FILE* AFile);
// AText (one line, UTF-8) cut to at most AColumns characters, the cut
// marked with "...".
std::string FitColumns(const std::string& AText, std::size_t AColumns);

// Flushes stdout; false (with errno set) when anything written to it was lost.
bool FlushStdout();

}  // namespace app::documents