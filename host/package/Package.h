#pragma once
// Room host/package: documents stored as signed packages: the framework
// below, the ZIP container (PackContainer.h), part digests and MD5, and the
// host's certificate provider (CertProvider.h). It uses every room below it:
// host/core, host/geometry, host/text, host/shapes and host/model.
//
// The package framework: a document stored as a container of named parts,
// with a document XML (whose root holds "DocVersion"), an optional package
// signature and part digests; the package reader and writer that drive loads
// and saves; and the signer and certificate provider interfaces. The
// container layout is described in docs/package-format.md.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "host/core/IO.h"
#include "host/core/Interface.h"
#include "host/core/Streams.h"
#include "nesthost/Api.h"

namespace host::inline model {
class TGksDocPortion;
class TGksPortionTable;
class TNestSessionInfo;
}  // namespace host::model
namespace host::inline shapes {
class TGksShape;
}  // namespace host::shapes
namespace host::inline package {

struct TDeflatedEntry;

// Names of the parts and document elements the host itself uses.
namespace packparts {
inline constexpr const char* Shapes2D = "Shapes2D";  // the drawing's shapes; covered by the package signature
inline constexpr const char* Blocks = "Blocks";      // the block table
inline constexpr const char* Task = "Task";          // the nest task, when the document has one
inline constexpr const char* MainPortion = "MainPortion";  // the main portion's name, GUID and home reference
inline constexpr const char* NestResults = "NestResults";  // the sheet layouts, when the package holds nest tables
inline constexpr const char* Infos = "Infos";              // the attached infos, when there are any
}  // namespace packparts

// The "Producer" of "DocInfo" the host's package writer records.
inline constexpr const char* PackProducer = "nestio host";

// Writes AXml in the one serialisation packages use for XML parts, so that a
// digest over it is the digest of what is stored.
NESTHOST_API void SaveXmlDocument(const pugi::xml_document& AXml, TStream& AStream);

// One named part of a package: raw bytes, which XML parts parse lazily.
class NESTHOST_API IDbPackPart : public IInterface {
 public:
  static constexpr TGUID IID = TGUID::FromLiteral("{6F0C2A51-7D3E-4B8A-9C15-2E4D8B7A1F03}");
  virtual const std::string& GetName() const = 0;
  virtual std::int64_t GetSize() = 0;
  // The part's stored data (never nullptr for a part of this host); the
  // stream belongs to the part and keeps its position between calls.
  virtual TStream* GetStream() = 0;
  // True once the part is used as XML (GetXml called).
  virtual bool IsXml() const = 0;
  // Replaces the stored data; a parsed XML document is dropped.
  virtual void SetData(std::vector<std::uint8_t> AData) = 0;
  // The part's XML document, parsed from the stored data on first use (a part
  // without data gets a new document with an empty root element "Part").
  // Raises ENrpPackage naming the part when the data is not well-formed XML.
  virtual pugi::xml_document& GetXml() = 0;
};

// A package as the signer sees it.
class NESTHOST_API IDbPackage : public IInterface {
 public:
  static constexpr TGUID IID = TGUID::FromLiteral("{2B9E4C07-51A8-4D6F-8E3B-94C1D7A05E62}");
  // The part named AName, or false and a null APart.
  virtual bool FindPart(const std::string& AName, std::shared_ptr<IDbPackPart>& APart) = 0;
  // The part named AName, created empty when absent.
  virtual std::shared_ptr<IDbPackPart> GetPart(const std::string& AName) = 0;
};

// A package in memory. Part names use "\" as separator ("Nest2D\Parts");
// "/" in a name given here counts as "\".
class NESTHOST_API TDbPackage : public IDbPackage {
 public:
  TDbPackage();
  ~TDbPackage() override;

  bool FindPart(const std::string& AName, std::shared_ptr<IDbPackPart>& APart) override;
  std::shared_ptr<IDbPackPart> GetPart(const std::string& AName) override;
  // The part named AName, or nullptr.
  std::shared_ptr<IDbPackPart> FindPart(const std::string& AName);
  // The part names, in the order the parts were loaded or created.
  std::vector<std::string> PartNames() const;

  // The document XML; its root element "Document" holds "DocVersion".
  pugi::xml_document& DocXml() { return FDocXml; }
  // The "Major" of the document's "DocVersion", 0 when absent.
  int DocMajor() const;
  // The document XML's bytes as stored in the package loaded (in whatever
  // encoding), or as StoreDocument last wrote them.
  const std::vector<std::uint8_t>& DocumentData() const { return FDocumentData; }
  // Serialises the document XML into DocumentData.
  void StoreDocument();
  // The package signature, as loaded or as the writer stored it.
  TMemoryStream& SignatureData() { return FSignature; }

  // Replaces the content with the package held in AData. Raises ENrpPackage
  // for a damaged container or a document XML that is missing or not
  // well-formed.
  void LoadFromBytes(const std::vector<std::uint8_t>& AData);
  // Adds to AWork one piece per part, the largest first, that parses its
  // data as XML ahead of use: GetXml then hands out that document, or raises
  // what the parse raised. The pieces touch only their own part.
  void AddParseWork(std::vector<std::function<void()>>& AWork);
  // Stores the current text of every part used as XML as its data; raises
  // ENrpPackage naming the part when one part or all of them are larger
  // than the container holds (MaxPackEntrySize, MaxPackTotalSize).
  void StoreXmlParts();
  // Deflates the stored data of every part (call StoreXmlParts first) on the
  // worker threads, with AWorkBeside run on the same threads first: work
  // that only reads the parts' stored data, such as their digests.
  // SaveToBytes then writes every part whose data did not change since
  // (TDbPackPart::Version) as deflated here.
  void DeflateParts(const std::vector<std::function<void()>>& AWorkBeside);
  // The package as container bytes (XML parts and the document stored first).
  std::vector<std::uint8_t> SaveToBytes();

  // One entry of the container: its name, the part's name for a part (empty
  // for the document XML and the signature), and its stored data.
  struct TStoredEntry {
    std::string EntryName;
    std::string PartName;
    const std::vector<std::uint8_t>* Data = nullptr;
    const IDbPackPart* Part = nullptr;  // the part, for a part
    // For a part: a number that changes whenever its data may have changed
    // (replaced, stored anew, or its stream or XML document handed out), so
    // that what was worked out from them holds while it stays the same.
    std::uint64_t Version = 0;
  };
  // An entry of the container in a few numbers.
  struct TEntryPrint {
    std::string EntryName;
    std::uint64_t Size = 0;
    std::uint32_t Crc = 0;  // CRC-32 of the data
    bool operator==(const TEntryPrint&) const = default;
  };
  // Every entry, in container order, as LoadFromBytes read it (the CRC the
  // archive records, which the data were checked against) or as
  // SaveToBytes last wrote it (the CRC of the data written).
  const std::vector<TEntryPrint>& EntryPrints() const { return FEntryPrints; }
  // The prints of StoredEntries() as they are now: what SaveToBytes writes
  // while nothing changes.
  std::vector<TEntryPrint> StoredPrints() const;

  // Every entry the package consists of, in container order: the document
  // XML, the signature when there is one, then every part, each with the
  // data as loaded or last stored (call StoreXmlParts and StoreDocument
  // first when building). Valid until the package changes.
  std::vector<TStoredEntry> StoredEntries() const;
  // Every entry of the container LoadFromBytes read, in archive order, by
  // its name as stored (EntryName) and with its stored bytes: folder entries
  // and entries that belong to no part included, the document XML's bytes
  // as they were before its text was turned into UTF-8. What a signature
  // over the whole file covers. Valid while the package is as loaded.
  std::vector<TStoredEntry> LoadedEntries() const;

 private:
  std::shared_ptr<IDbPackPart> AddPart(const std::string& AName);
  // AEntry's data as DeflateParts deflated them, while they did not change.
  const TDeflatedEntry* DeflatedOf(const TStoredEntry& AEntry) const;

  std::vector<std::shared_ptr<IDbPackPart>> FParts;
  // What DeflateParts made: each part's data at the version it had then.
  struct TDeflatedPart;
  std::vector<TDeflatedPart> FDeflated;
  std::vector<TEntryPrint> FEntryPrints;
  // What LoadFromBytes read, entry by entry (LoadedEntries).
  struct TLoadedEntry;
  std::vector<TLoadedEntry> FLoaded;
  pugi::xml_document FDocXml;
  std::vector<std::uint8_t> FDocumentData;
  TMemoryStream FSignature;
};

// Writes a large XML part of a package a few elements at a time: the
// caller appends elements under Root() as to any part and calls Flush after
// each few; Flush prints them into the part's text and drops them from the
// tree, so the tree never holds more than those few. Finish gives the part
// that text, stored: the very text storing the whole tree gives. A part too
// large for one entry (MaxPackEntrySize) is refused as StoreXmlParts
// refuses it, as soon as its text passes the limit.
class NESTHOST_API TPartStream {
 public:
  // Starts on the part APartName of APackage, created when absent; its tree
  // must hold the root element alone.
  TPartStream(TDbPackage& APackage, const std::string& APartName);
  ~TPartStream();
  TPartStream(const TPartStream&) = delete;
  TPartStream& operator=(const TPartStream&) = delete;

  pugi::xml_node Root() const { return FRoot; }
  // Moves the elements under Root() into the part's text.
  void Flush();
  // Flushes and hands the text to the part (a part of no element keeps its
  // tree, stored as any other). Returns how many elements were written.
  int Finish();

 private:
  struct TText;
  std::shared_ptr<IDbPackPart> FPart;
  pugi::xml_node FRoot;
  std::unique_ptr<TText> FText;
  int FCount = 0;
};

// Signs packages for the package writer.
class NESTHOST_API IPackSigner : public IInterface {
 public:
  static constexpr TGUID IID = TGUID::FromLiteral("{310CC14B-D4E4-4F0C-9340-2199EDE9736C}");
  // The package signature; empty when there is nothing to sign.
  virtual std::vector<std::uint8_t> SignPack(IDbPackage& APack) = 0;
  // A digest of one part.
  virtual std::vector<std::uint8_t> SignPart(IDbPackPart& APart, const std::string& APartName) = 0;
};

// Signs digests with the host's private key.
class NESTHOST_API ICertProvider : public IInterface {
 public:
  static constexpr TGUID IID = TGUID::FromLiteral("{8D3F6A2E-0B47-4C91-A5E8-3F71C29B64D0}");
  // A short description of the provider and its key, for messages.
  virtual std::string ProviderName() const = 0;
  // True when the provider has a key to sign with.
  virtual bool HasKey() const = 0;
  // The size of the buffer a caller of SignDigest offers.
  static constexpr int SignatureCapacity = 1024;
  // SignDigest's results other than 0 that the host's providers give;
  // SignFailureCause turns one into words.
  enum : int {
    SignBadArguments = 1,
    SignNoKeyFile = 2,        // no key file is configured
    SignKeyFileMissing = 3,   // the key file cannot be opened
    SignKeyNotRegular = 4,    // the key file is a folder, device, FIFO or socket
    SignNotAPrivateKey = 5,   // it holds no unencrypted RSA private key
    SignKeySize = 6,          // the key is larger than a verifier checks
    SignFailed = 7,           // the signing itself failed
  };
  // Signs the ADigestSize bytes at ADigest into ASignature, which holds
  // SignatureCapacity bytes, and sets ASignatureSize to the length written.
  // Returns 0 on success, anything else on failure; a provider may instead
  // raise a host exception whose text names the cause.
  virtual int SignDigest(const std::uint8_t* ADigest, int ADigestSize, std::uint8_t* ASignature,
                         int& ASignatureSize) = 0;
  // The largest signature the provider can write (0 when it has no key).
  virtual int MaxSignatureSize() const = 0;
};

// What a package reader's checks established about the package it loaded.
enum class TPackTrust {
  NotChecked,   // the reader checks no signature
  NotSigned,    // the document's version needs no signature, and it carries none that covers every part
  DrawingOnly,  // the signature of the drawing ("Shapes2D") holds; nothing covers the other parts
  EveryPart,    // a signature over every part of the package holds
};

// The cause of a SignDigest result other than 0, in words.
NESTHOST_API std::string SignFailureCause(int AResult);

// Loads a package into a document. LoadFromStream reads the container into
// the package that CreatePackage returns, calls CheckSignature, reads the
// drawing (document settings, "Shapes2D", "Blocks", "MainPortion", and
// "Task" when there is no "Infos") into a nest document, calls ReadExt, and
// then reads the sheet layouts ("NestResults") and attached infos ("Infos"),
// which name the nest parts and plates ReadExt appended; an exception from
// any step fails the load. Each part is emptied once the document holds
// what it said (its tree and data freed as the load goes on).
class NESTHOST_API TPackReader : public TCADReader {
 public:
  explicit TPackReader(TCADDocument* ADocument);
  ~TPackReader() override;

  void LoadFromFile(const std::string& AFileName) override;
  void LoadFromStream(TStream& AStream, const std::string& AFileFormat) override;
  // Checks the digest recorded for APartName against its stored data; raises
  // ENrpPackage when the part is missing or differs.
  virtual void CheckPartSignature(const std::string& APartName);
  // Checks every recorded part digest (CheckPartSignature).
  virtual void CheckSignature();
  // The package to read into; the reader owns it from then on.
  virtual std::unique_ptr<TDbPackage> CreatePackage();
  // Parses every part of the package as XML ahead of its use, side by side
  // on the worker threads (none with "Threads" = 1); a part that is not
  // well-formed is refused when it is used, as before.
  void ParseParts();
  // Reads what a format adds to the host's parts; the host's reads nothing.
  virtual void ReadExt();
  // Reads one entity from ANode into ATable and binds it to the document.
  void ReadPortion(const pugi::xml_node& ANode, TGksPortionTable& ATable);

  // True for a reader whose load checks the package's signatures; the
  // host's own reader checks only part digests.
  virtual bool ChecksSignature() const { return false; }
  // After a load that succeeded: what its checks established.
  virtual TPackTrust Trust() const { return TPackTrust::NotChecked; }
  // After a load: the "Major" of the package's "DocVersion" (0 when absent).
  int DocumentMajor() const;

 protected:
  // The package being read; raises EInvalidCast before CreatePackage.
  TDbPackage& Package() const;

 private:
  // Reads the drawing: document settings, "Shapes2D" and "Blocks" (unless
  // read in pieces beside), "MainPortion" and "Task".
  void ReadDrawing(bool AWithShapes, bool AWithBlocks);
  // Empties the parts AWhich names, once what they hold is in the document:
  // their trees and data are freed as the load goes on.
  void ReleaseParts(const std::function<bool(const std::string&)>& AWhich);
  void ReadNestTables();

  std::unique_ptr<TDbPackage> FPackage;
  // The sizes of the nest tables before ReadExt: what it appends is the package's.
  int FFirstPart = 0;
  int FFirstPlate = 0;
};

// What a save stored of a nest document: the entries of each table, as a
// load of the saved package reads them back.
struct NESTHOST_API TStoredCounts {
  int NestParts = 0;
  int Plates = 0;
  int Results = 0;        // sheet layouts
  int DrawingShapes = 0;  // the shapes of the drawing ("Shapes2D")
  int Blocks = 0;
};

// Saves a document as a package: document XML (version 2), "Shapes2D" (never
// empty), "Blocks", "MainPortion", the task, the sheet layouts
// ("NestResults") and attached infos ("Infos"), SaveExt's parts, the part
// digests and the package signature from the signer that CreateSigner
// returns. A package of the host's own document type (HostDocType) is a
// drawing: it holds no nest tables, so neither layouts nor the infos of
// nest parts, plates and layouts.
class NESTHOST_API TPackWriter : public TCADWriter {
 public:
  explicit TPackWriter(TCADDocument* ADocument);
  ~TPackWriter() override;

  void SaveToFile(const std::string& AFileName, const std::string& AFileFormat) override;
  void SaveToStream(TStream& AStream, const std::string& AFileFormat) override;
  // Fills the "DocInfo" element: document type, producer, counts.
  virtual void BuildDocInfo(pugi::xml_node& ANode);
  // Fills the document XML's root with the document's settings and tables.
  virtual void BuildDocXml(pugi::xml_node& ANode);
  // The signer of this save, or nullptr to save unsigned (the host's).
  virtual std::shared_ptr<IPackSigner> CreateSigner();
  // The document type name stored in "DocInfo".
  virtual std::string DocType();
  // A preview image of APortion for the package; empty for none (the host's).
  virtual std::vector<std::uint8_t> GetThumbnail(const TGksDocPortion& APortion);
  // Writes the parts a format adds; the host's writes none.
  virtual void SaveExt();
  // Fills the "NestInfo" element with a summary of the nest tables.
  virtual void SaveNestInfo(pugi::xml_node& ANode);
  // Appends AShape to ANode (an element of "Shapes2D").
  virtual void SaveShape(const TGksShape& AShape, pugi::xml_node& ANode);
  // Writes the nest task into APart.
  virtual void SaveTask(const TNestSessionInfo& ATask, IDbPackPart& APart);
  // Fills the "Task" element of "DocInfo".
  virtual void SaveTaskInfo(const TNestSessionInfo& ATask, pugi::xml_node& ANode);

  // The host's document type name.
  static constexpr const char* HostDocType = "Drawing2D";
  // True when a package of this writer holds the nest tables (its DocType
  // is not the host's drawing type).
  bool StoresNestTables();
  // After a save that succeeded: what it stored of each table; unset before
  // one and after one that failed.
  const std::optional<TStoredCounts>& Stored() const { return FStored; }

 protected:
  // The package being built; raises EInvalidCast outside SaveToStream.
  TDbPackage& Package() const;
  // Refuses a temporary file that does not open as a package.
  void CheckSavedFile(const std::string& ATempFileName) override;
  // Called once every part is stored, before the part digests and the
  // signature: adds to AWork pieces of work that only read the parts' stored
  // data (TDbPackPart::Data), such as their digests. They run on the worker
  // threads beside the parts' compression. The host's adds none.
  virtual void AddWorkOnStoredParts(std::vector<std::function<void()>>& AWork);
  // Called once every part, the part digests and the signature are in the
  // package, just before it is stored: the last chance to add a part that
  // covers all the others. The host's adds nothing.
  virtual void SealPackage();
  // What this save stored so far: the host's parts count the drawing's
  // shapes, the blocks and the sheet layouts; a format that writes more
  // tables (SaveExt) counts their entries here too.
  TStoredCounts& Storing() { return FStoring; }

 private:
  void Sign(pugi::xml_node& ARoot);

  std::unique_ptr<TDbPackage> FPackage;
  TStoredCounts FStoring;
  std::optional<TStoredCounts> FStored;
};

}  // namespace host::package