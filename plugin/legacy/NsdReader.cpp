#include "plugin/legacy/NsdReader.h"

#include <vector>

#include "host/core/App.h"
#include "host/core/Exceptions.h"
#include "host/core/Limits.h"
#include "host/core/ModelBudget.h"
#include "host/core/Texts.h"
#include "host/text/Xml.h"
#include "host/text/XmlBudget.h"
#include "host/text/XmlFree.h"
#include "host/text/XmlText.h"
#include "plugin/legacy/GuidText.h"

namespace plugin::legacy {

using host::TXmlNodeHelper;

namespace {

// Streams shorter than this hold no session at all and are ignored.
constexpr std::int64_t MinSessionSize = 10;

constexpr int MinChannel = 1;
constexpr int MaxChannel = 16;
constexpr int MinHandleSeed = 1000;

// How far a session's first element may be preceded by blanks.
constexpr std::size_t MaxLeadingBlanks = 4096;

// Whether the stream, from its position, can start an XML document: a "<"
// after an optional byte order mark and a few blanks, or the "<" or byte
// order mark of UTF-16 or UTF-32. Reads at most MaxLeadingBlanks + 4 bytes
// and leaves the position where it was, so a large file that is no XML at
// all is refused before it is read.
bool StartsLikeXml(host::TStream& AStream) {
  const std::int64_t start = AStream.Position();
  std::vector<std::uint8_t> head(MaxLeadingBlanks + 4);
  head.resize(AStream.Read(head.data(), head.size()));
  AStream.SetPosition(start);
  const auto at = [&head](std::size_t i) -> int { return i < head.size() ? head[i] : -1; };
  // UTF-16 and UTF-32, with or without a byte order mark
  if ((at(0) == 0xFF && at(1) == 0xFE) || (at(0) == 0xFE && at(1) == 0xFF) || (at(0) == '<' && at(1) == 0) ||
      (at(0) == 0 && at(1) == '<') || (at(0) == 0 && at(1) == 0 && at(2) == 0xFE && at(3) == 0xFF) ||
      (at(0) == 0 && at(1) == 0 && at(2) == 0 && at(3) == '<'))
    return true;
  std::size_t i = at(0) == 0xEF && at(1) == 0xBB && at(2) == 0xBF ? 3 : 0;
  while (at(i) == ' ' || at(i) == '\t' || at(i) == '\r' || at(i) == '\n') ++i;
  return at(i) == '<';
}

// Parses ABytes in place (the document refers into them, so they must outlive
// it), in the encoding the file declares and with its entities resolved.
void ParseSession(std::vector<std::uint8_t>& ABytes, pugi::xml_document& ADoc) {
  host::PrepareXmlText(ABytes);
  host::ChargeXmlTree(std::string_view(reinterpret_cast<const char*>(ABytes.data()), ABytes.size()));
  const pugi::xml_parse_result parsed =
      ADoc.load_buffer_inplace(ABytes.data(), ABytes.size(), pugi::parse_default, pugi::encoding_utf8);
  if (!parsed)
    throw host::EReadError("Nest session is not well-formed XML: " + std::string(parsed.description()) +
                           " at offset " + std::to_string(parsed.offset));
  // the parser takes a document of several top-level elements; XML has one
  const pugi::xml_node root = ADoc.document_element();
  for (pugi::xml_node next = root.next_sibling(); next; next = next.next_sibling())
    if (next.type() == pugi::node_element)
      throw host::EReadError("Nest session is not well-formed XML: a second root element \"" +
                             std::string(next.name()) + "\" at offset " + std::to_string(next.offset_debug()));
}

// Frees the XML of a section once the document holds what it says, so that
// the parsed tree and the document it fills do not both peak at full size.
// Nothing looks a section up twice.
void DropSection(pugi::xml_node ARoot, const pugi::xml_node& ASection) { host::RemoveXmlChild(ARoot, ASection); }

// Reads the block table one element at a time, freeing each element once its
// block is made: the blocks are the largest section, and the document's
// blocks would otherwise peak beside the whole parsed tree. Each element is
// moved (not copied) into a holder that the table reads as its section.
void LoadBlocksFreeing(pugi::xml_node ABlocks, host::TGksCADBlockTable& ATable) {
  pugi::xml_node holder = ABlocks.parent().append_child(pugi::node_element);
  while (const pugi::xml_node child = ABlocks.first_child()) {
    const pugi::xml_node moved = holder.append_move(child);
    ATable.LoadFromXml(holder);
    host::RemoveXmlChild(holder, moved);
  }
  host::RemoveXmlChild(ABlocks.parent(), holder);
}

}  // namespace

TNsdReader::TNsdReader(host::TCADDocument* ADoc)
    : TCADReader(ADoc), FNestDoc(host::CheckedCast<host::TCADNestDocument>(ADoc)) {}

TNsdReader::~TNsdReader() = default;

void TNsdReader::LoadFromStream(host::TStream& AStream, const std::string& /*AFileFormat*/) {
  if (AStream.Size() < MinSessionSize) return;
  const auto size = static_cast<std::uint64_t>(AStream.Size() - AStream.Position());
  if (size > host::MaxNsdFileSize)
    throw host::EReadError("Nest session is larger than the limit of " + std::to_string(host::MaxNsdFileSize >> 20) +
                           " MiB");
  if (!StartsLikeXml(AStream))
    throw host::EReadError("Nest session is not well-formed XML: it does not start with an element");
  try {
    const host::TModelBudget budget(size);
    std::vector<std::uint8_t> bytes = AStream.ReadAll();
    pugi::xml_document xml;
    ParseSession(bytes, xml);
    const pugi::xml_node root = xml.document_element();
    const pugi::xml_node headInfo = root.child("HeadInfo");
    std::string appName, productVersion;
    if (headInfo) ReadHeadInfo(headInfo, appName, productVersion);
    // a session that does not say what wrote it comes from a version before
    // these attributes; the host is told, and the load goes on
    if (appName.empty() && productVersion.empty()) host::AppSys().SetParam("LoadDocMsg", host::SNsdVersionTooOld);
    ReadDocument(root);
  } catch (const host::EReadingCanelled&) {
    // a cancelled read keeps what was read before it
  } catch (const host::EReadError&) {
    throw;
  } catch (const std::exception& e) {
    throw host::EReadError(e.what());
  }
}

void TNsdReader::ReadHeadInfo(const pugi::xml_node& ANode, std::string& AAppName, std::string& AProductVersion) {
  AAppName = TXmlNodeHelper::ReadString(ANode, "AppName", "");
  AProductVersion = TXmlNodeHelper::ReadString(ANode, "ProductVersionStr", "");
}

void TNsdReader::ReadDocument(const pugi::xml_node& ARoot) {
  const pugi::xml_node docHeader = ARoot.child("DocHeader");
  if (!docHeader) throw host::EReadError("Nest session has no \"DocHeader\" element");
  ReadDocHeader(docHeader);

  if (const pugi::xml_node styles = ARoot.child("TextStyles")) FNestDoc->TextStyles().LoadFromXml(styles);
  // the settings, the viewports and the drawing read also "no element"
  FNestDoc->Technical().LoadFromXml(ARoot.child("Technical"));
  FNestDoc->Viewports().LoadFromXml(ARoot.child("Viewports"));
  if (const pugi::xml_node layers = ARoot.child("Layers")) FNestDoc->Layers().LoadFromXml(layers);
  FNestDoc->MainPortion().GetShapes().LoadFromXml(ARoot.child("Entities"));
  if (const pugi::xml_node blocks = ARoot.child("Blocks")) {
    LoadBlocksFreeing(blocks, FNestDoc->Blocks());
    DropSection(ARoot, blocks);
  }
  FOldBlocks = &FNestDoc->Blocks();
  FBlockIndex.clear();
  for (const auto& block : *FOldBlocks) FBlockIndex.try_emplace(block->GetName(), block.get());

  // results refer to the handles the parts and plates record, so this order
  // holds whatever the order of the sections in the file
  if (const pugi::xml_node parts = ARoot.child("NestParts")) {
    LoadNestParts(parts);
    DropSection(ARoot, parts);
  }
  if (const pugi::xml_node plates = ARoot.child("NestPlates")) LoadNestPlates(plates);
  if (const pugi::xml_node results = ARoot.child("NestResults")) LoadNestResults(results);

  FNestDoc->RemoveNonuseBlocks();
}

void TNsdReader::ReadDocHeader(const pugi::xml_node& ADocHeader) {
  const int channel = TXmlNodeHelper::ReadInt(ADocHeader, "DefaultChannel", MinChannel);
  FNestDoc->SetDefaultChannel(channel < MinChannel || channel > MaxChannel ? MinChannel : channel);
  const int seed = TXmlNodeHelper::ReadInt(ADocHeader, "HandleSeed", FNestDoc->GetHandleSeed());
  FNestDoc->SetHandleSeed(seed < MinHandleSeed ? MinHandleSeed : seed);
  FNestDoc->SetGUID(GuidFromText(TXmlNodeHelper::ReadString(ADocHeader, "ID", ""), TZeroGuid::Keep));

  host::TGksDocHeader& header = FNestDoc->Header();
  const auto setFlag = [&](int ABit, const char* AAttribute) {
    header.SetFlagBit(ABit, TXmlNodeHelper::ReadBool(ADocHeader, AAttribute, false));
  };
  setFlag(5, "IsPipeCut");
  setFlag(6, "IsPipeOnX");
  header.PipeRadius = TXmlNodeHelper::ReadDouble(ADocHeader, "PipeRadius", 0.0);
  setFlag(1, "IsEditPart");
  setFlag(2, "IsEditNestedPart");
  setFlag(3, "IsNewPart");
  header.PartName = TXmlNodeHelper::ReadString(ADocHeader, "PartName", "");
  header.DocType = TXmlNodeHelper::ReadString(ADocHeader, "DocType", "");

  host::TGksDocPortion& main = FNestDoc->MainPortion();
  if (const pugi::xml_attribute name = ADocHeader.attribute("PortionName")) main.SetName(name.value());
  if (const pugi::xml_node home = ADocHeader.child("HomeRef")) {
    main.SetHomeRefEnabled(TXmlNodeHelper::ReadBool(home, "Enabled", true));
    main.SetHomeRefType(TXmlNodeHelper::ReadInt(home, "RefType", main.GetHomeRefType()));
    main.SetHomeRef(host::Point2D(TXmlNodeHelper::ReadDouble(home, "X", 0.0),
                                  TXmlNodeHelper::ReadDouble(home, "Y", 0.0)));
  }
}

}  // namespace plugin::legacy
