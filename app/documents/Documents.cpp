#include "app/documents/Documents.h"

#include <filesystem>
#include <stdexcept>

#include "host/core/App.h"
#include "host/core/Exceptions.h"
#include "host/core/InputFile.h"
#include "host/core/Streams.h"

namespace app::inline documents {

const host::TCADReaderClass& ReaderClassFor(const std::string& AFileName) {
  const std::string ext = host::FileExtension(AFileName);
  const host::TCADReaderClass* cls = host::CADReaders().FindClass(ext);
  if (!cls)
    throw host::ECADReader("No reader is registered for \"" + (ext.empty() ? AFileName : ext) + "\" files");
  return *cls;
}

namespace {
std::vector<std::string> GNamedTemplateFolders;
}  // namespace

void SetNamedTemplateFolders(std::vector<std::string> AFolders) { GNamedTemplateFolders = std::move(AFolders); }

std::string TemplateFoldersFor(const std::string& AOwnFolder) {
  std::vector<std::string> folders = GNamedTemplateFolders;
  if (!AOwnFolder.empty()) {
    folders.push_back(AOwnFolder);
    folders.push_back((std::filesystem::path(AOwnFolder) / "templates").string());
  }
  std::string setting;
  for (const std::string& f : folders)
    if (!f.empty()) setting += (setting.empty() ? "" : std::string(1, '\0')) + f;
  return setting;
}

void SetTemplateFoldersFor(const std::string& AOwnFolder) {
  host::AppSys().SetSetting(host::settings::TemplateDir, TemplateFoldersFor(AOwnFolder));
}

TOpenedDocument OpenDocumentWith(const host::TCADReaderClass& AClass, const std::string& AFileName,
                                 const std::string* AOwnFolder) {
  TOpenedDocument opened{std::make_unique<host::TCADNestDocument>(), AClass.ClassName(), nullptr, {}, {}, {}};
  host::TOperation& caller = host::CurrentOperation();
  // the load in an operation of its own, so that loads at once on other
  // threads keep their messages and parameters apart; what it showed then
  // stands in the caller's operation, in place of what was there
  host::TOperation load;
  load.SetThreads(caller.Threads());
  // the document's template folders hold for its load alone, so loads at
  // once of tickets in different folders find each their own
  load.SetSetting(host::settings::TemplateDir,
                  TemplateFoldersFor(AOwnFolder ? *AOwnFolder
                                                : std::filesystem::absolute(AFileName).parent_path().string()));
  const auto publish = [&caller, &load] {
    caller.ClearMessages();
    caller.ClearParams();
    for (const host::TShownMessage& m : load.Messages()) caller.ShowMsg(m.Text, m.Kind);
    for (const auto& [name, value] : load.Params()) caller.SetParam(name, value);
  };
  try {
    const host::TOperationScope scope(&load);
    opened.Reader = AClass.Create(opened.Document.get());
    // One open of the file, refused by its size before it is read, and the
    // reader reads what it needs of it: a session that is no XML at all is
    // refused after its first bytes.
    const std::string ext = host::FileExtension(AFileName);
    host::TInputFileStream file(AFileName, host::MaxInputFileSizeFor(ext));
    opened.Reader->LoadFromStream(file, ext);
  } catch (...) {
    publish();
    throw;
  }
  publish();
  opened.Messages = load.Messages();
  opened.Params = load.Params();
  for (const host::TShownMessage& m : opened.Messages) opened.Warnings.push_back(m.Text);
  return opened;
}

TOpenedDocument OpenDocument(const std::string& AFileName) {
  return OpenDocumentWith(ReaderClassFor(AFileName), AFileName);
}

std::string AboutFile(const std::string& AFileName, const std::string& AMessage) {
  if (AMessage.rfind(AFileName, 0) == 0 || AMessage.find('"' + AFileName + '"') != std::string::npos) return AMessage;
  return AFileName + ": " + AMessage;
}

TOpenedDocument OpenNamedDocument(const std::string& AFileName) {
  try {
    return OpenDocument(AFileName);
  } catch (const std::exception& e) {
    throw std::runtime_error(AboutFile(AFileName, e.what()));
  }
}

TOpenedDocument OpenNamedDocument(const TInputDocument& AInput) {
  try {
    const std::string own = AInput.Folder();
    return OpenDocumentWith(ReaderClassFor(AInput.Path()), AInput.Path(), &own);
  } catch (const std::exception& e) {
    throw std::runtime_error(AboutFile(AInput.Name(), AInput.Named(e.what())));
  }
}

std::string ShownMessages() {
  std::string shown;
  for (const host::TShownMessage& m : host::AppSys().Messages()) shown += (shown.empty() ? "" : "; ") + m.Text;
  return shown;
}

bool HoldsNestData(const host::TCADNestDocument& ADocument) {
  return !ADocument.NestParts().Empty() || !ADocument.NestPlates().Empty() || !ADocument.NestResults().Empty() ||
         !ADocument.MainPortion().GetShapes().Empty() || !ADocument.Blocks().Empty();
}

void RequireNestData(const host::TCADNestDocument& ADocument, const std::string& AFileName) {
  if (HoldsNestData(ADocument)) return;
  const std::string shown = ShownMessages();
  throw std::runtime_error(AFileName + " holds no nest data" + (shown.empty() ? "" : ": " + shown));
}

const host::TCADWriterClass& RequireWriter(const std::string& AFileName) {
  const std::string ext = host::FileExtension(AFileName);
  const host::TCADWriterClass* cls = host::CADWriters().FindClass(ext);
  if (!cls)
    throw host::ECADWriter("No writer is registered for \"" + (ext.empty() ? AFileName : ext) + "\" files");
  return *cls;
}

TSavedDocument SaveDocumentAs(host::TCADNestDocument& ADocument, const std::string& AFileName) {
  const host::TCADWriterClass* cls = &RequireWriter(AFileName);
  std::unique_ptr<host::TCADWriter> writer = cls->Create(&ADocument);
  writer->SaveToFile(AFileName, host::FileExtension(AFileName));
  const auto* package = dynamic_cast<const host::TPackWriter*>(writer.get());
  return {cls->ClassName(), package ? package->Stored() : std::nullopt};
}

std::string SaveDocument(host::TCADNestDocument& ADocument, const std::string& AFileName) {
  return SaveDocumentAs(ADocument, AFileName).WriterClass;
}

namespace {

// The entries of each table of ADocument.
host::TStoredCounts CountsOf(const host::TCADNestDocument& ADocument) {
  return {ADocument.NestParts().GetCount(), ADocument.NestPlates().GetCount(), ADocument.NestResults().GetCount(),
          ADocument.MainPortion().GetShapes().GetCount(), ADocument.Blocks().GetCount()};
}

}  // namespace

std::vector<std::string> ConversionLosses(const host::TCADNestDocument& ADocument, const TSavedDocument& ASaved,
                                          const std::string& AOutput) {
  const host::TStoredCounts before = CountsOf(ADocument);
  const host::TStoredCounts after = ASaved.Stored ? *ASaved.Stored : CountsOf(*OpenDocument(AOutput).Document);
  const struct {
    int Before, After;
    const char *One, *Many;
  } kinds[] = {
      {before.NestParts, after.NestParts, "nest part", "nest parts"},
      {before.Plates, after.Plates, "plate", "plates"},
      {before.Results, after.Results, "sheet layout", "sheet layouts"},
      {before.DrawingShapes, after.DrawingShapes, "drawing shape", "drawing shapes"},
      {before.Blocks, after.Blocks, "block", "blocks"},
  };
  std::vector<std::string> losses;
  const std::string ext = host::FileExtension(AOutput);
  for (const auto& k : kinds) {
    const int lost = k.Before - k.After;
    if (lost > 0)
      losses.push_back(std::to_string(lost) + " " + (lost == 1 ? k.One : k.Many) + (lost == 1 ? " is" : " are") +
                       " not stored in " + ext);
  }
  return losses;
}

}  // namespace app::documents