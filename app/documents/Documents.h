#pragma once
// Room app/documents: the program as a host of documents: opening, saving
// and converting them through the registries (Convert.h) and printing what
// it has to say (Console.h). It uses the host library only; every other room
// of the program stands on it.
//
// Opening and saving documents through the registries, exactly as a host does.

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/documents/StandardStreams.h"
#include "host/core/IO.h"
#include "host/core/Operation.h"
#include "host/model/Document.h"
#include "host/package/Package.h"

namespace app::inline documents {

struct TOpenedDocument {
  std::unique_ptr<host::TCADNestDocument> Document;
  std::string ReaderClass;
  std::unique_ptr<host::TCADReader> Reader;  // the reader that loaded it, for what it established
  std::vector<std::string> Warnings;         // the messages the host was shown during the load
  std::vector<host::TShownMessage> Messages;  // the same with their kinds
  std::vector<std::pair<std::string, std::string>> Params;  // the parameters set during the load
};

// The template folders a user named (--template-dir, $NESTIO_TEMPLATE_DIR),
// searched first by every ticket opened after this call.
void SetNamedTemplateFolders(std::vector<std::string> AFolders);
// Where a ticket in the folder AOwnFolder ("" for none: standard input)
// finds its template files, in this order: the named folders, then
// AOwnFolder, then its "templates" subfolder, as the host's TemplateDir
// setting holds them.
std::string TemplateFoldersFor(const std::string& AOwnFolder);
// Sets the process's TemplateDir to TemplateFoldersFor(AOwnFolder): what a
// ticket opened outside OpenDocumentWith (which sets its own) finds.
void SetTemplateFoldersFor(const std::string& AOwnFolder);

// The reader class registered for AFileName's extension; raises ECADReader
// when there is none.
const host::TCADReaderClass& ReaderClassFor(const std::string& AFileName);

// Creates a nest document, finds the reader class for AFileName's extension,
// opens the file once (a regular file of at most host::MaxInputFileSizeFor
// its extension, refused by its size unread) and loads it through the reader
// in an operation of its own (host/core/Operation.h): loads on other threads
// at once keep their messages apart. Afterwards, whether the load succeeded
// or not, the caller's operation holds the load's messages and parameters in
// place of its own. Raises ECADReader when no
// reader is registered for the extension, EFileError for a file that cannot
// be read; reader errors pass out. Every message shown during the load is
// one of the result's warnings.
TOpenedDocument OpenDocument(const std::string& AFileName);
// As OpenDocument, for a command that opens the one file it was given: a
// load that fails raises its error with the file named first ("F: NRP2:
// ..."), as verify and batch lines give it.
TOpenedDocument OpenNamedDocument(const std::string& AFileName);
// As OpenNamedDocument for a document named on the command line, perhaps
// standard input: errors name it as the user did.
TOpenedDocument OpenNamedDocument(const TInputDocument& AInput);
// AMessage about the file AFileName, with the name first unless the message
// already names it.
std::string AboutFile(const std::string& AFileName, const std::string& AMessage);
// As OpenDocument with a reader of class AClass. A ticket finds its
// templates as SetTemplateFoldersFor(AOwnFolder) says; AOwnFolder defaults
// to the folder AFileName is in.
TOpenedDocument OpenDocumentWith(const host::TCADReaderClass& AClass, const std::string& AFileName,
                                 const std::string* AOwnFolder = nullptr);

// The messages the host was shown since they were last cleared, joined by "; ".
std::string ShownMessages();

// True when the document holds any nest data: a part, a plate, a sheet
// layout, a shape of its drawing or a block.
bool HoldsNestData(const host::TCADNestDocument& ADocument);

// A reader that finds nothing it knows (an empty file, a file of another
// kind) may succeed all the same: raises "AFileName holds no nest data",
// with the messages the reader showed, when the document holds none.
void RequireNestData(const host::TCADNestDocument& ADocument, const std::string& AFileName);

// The writer class registered for AFileName's extension; raises ECADWriter
// naming the extension when there is none (before any work is spent on the
// document to be written).
const host::TCADWriterClass& RequireWriter(const std::string& AFileName);

// A document saved: the writer's class name and, when the writer reports
// it, what it stored of each table.
struct TSavedDocument {
  std::string WriterClass;
  std::optional<host::TStoredCounts> Stored;
};

// Saves ADocument through the writer registered for AFileName's extension.
TSavedDocument SaveDocumentAs(host::TCADNestDocument& ADocument, const std::string& AFileName);
// As SaveDocumentAs; returns the writer's class name.
std::string SaveDocument(host::TCADNestDocument& ADocument, const std::string& AFileName);

// What the save ASaved of ADocument into AOutput lost: every kind of nest
// data the output holds less of than ADocument gives one line ("3 sheet
// layouts are not stored in .lxds"). What the output holds is what the
// writer reports it stored; a writer that reports nothing has AOutput
// opened again to count it.
std::vector<std::string> ConversionLosses(const host::TCADNestDocument& ADocument, const TSavedDocument& ASaved,
                                          const std::string& AOutput);

}  // namespace app::documents