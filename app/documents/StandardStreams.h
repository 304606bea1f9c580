#pragma once
// Documents named on the command line, where "-" stands for standard input
// or standard output as it does for most tools. Readers and writers open
// files by name (a package is read more than once, from more than one
// thread), so standard input is first copied into a private file, and what
// is written for standard output is written to one and then copied out.

#include <stdexcept>
#include <string>

namespace app::inline documents {

// A "-" without the kind it needs: a usage error of the command line.
class EStreamUsage : public std::invalid_argument {
 public:
  using std::invalid_argument::invalid_argument;
};

// The kind AFormat names, as an extension with its dot: "nsd" and ".nsd"
// are ".nsd" (lower case); "" stays "".
std::string FormatExtension(const std::string& AFormat);

// A document a command reads: the file AName, or standard input for "-".
class TInputDocument {
 public:
  // AFormat ("" for none) names the document's kind, which standard input
  // needs (raises EParamError without it) and which a named file takes in
  // place of its own extension (EStreamUsage without one for "-", or for a
  // kind that is no extension). Standard input is copied whole into a
  // private folder before anything reads it, refused past the size limit of
  // its kind; a named file is not opened here.
  TInputDocument(std::string AName, const std::string& AFormat);
  ~TInputDocument();
  TInputDocument(const TInputDocument&) = delete;
  TInputDocument& operator=(const TInputDocument&) = delete;

  // The file to open, its extension the document's kind.
  const std::string& Path() const { return FPath; }
  // The document as the user named it ("-" for standard input), for messages.
  const std::string& Name() const { return FName; }
  // The folder the named file is in ("" for standard input).
  std::string Folder() const;
  // AMessage with the private path replaced by the user's name.
  std::string Named(std::string AMessage) const;

 private:
  std::string FName, FPath, FPrivateDir;
};

// A document a command writes: the file AName, or standard output for "-".
class TOutputDocument {
 public:
  // AExtension (with its dot) is the kind written to standard output;
  // standard output needs one (raises EStreamUsage without it).
  TOutputDocument(std::string AName, const std::string& AExtension);
  ~TOutputDocument();
  TOutputDocument(const TOutputDocument&) = delete;
  TOutputDocument& operator=(const TOutputDocument&) = delete;

  const std::string& Path() const { return FPath; }
  const std::string& Name() const { return FName; }
  bool IsStandardOutput() const { return !FPrivateDir.empty(); }
  // Copies what was written to Path() to standard output (nothing for a
  // named file); raises EFileError when standard output takes it not whole.
  void Deliver() const;

 private:
  std::string FName, FPath, FPrivateDir;
};

}  // namespace app::documents
