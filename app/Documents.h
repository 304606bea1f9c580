#pragma once
// Opening and saving documents through the registries, exactly as a host does.

#include <memory>
#include <string>

#include "host/Document.h"

namespace app {

struct TOpenedDocument {
  std::unique_ptr<host::TCADNestDocument> Document;
  std::string ReaderClass;
};

// Creates a nest document, finds the reader class for AFileName's extension,
// creates the reader for the document and loads the file. Raises ECADReader
// when no reader is registered for the extension; reader errors pass out.
TOpenedDocument OpenDocument(const std::string& AFileName);

// The messages the host was shown since they were last cleared, joined by "; ".
std::string ShownMessages();

// A reader that reports its problems as messages instead of refusing (the job
// ticket reader does) leaves a document with nothing worth saving: raises
// with those messages when the document holds nothing and messages were shown.
void RequireContentToSave(const host::TCADNestDocument& ADocument);

// Saves ADocument through the writer registered for AFileName's extension;
// returns the writer's class name.
std::string SaveDocument(host::TCADNestDocument& ADocument, const std::string& AFileName);

}  // namespace app
