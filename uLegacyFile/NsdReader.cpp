#include "uLegacyFile/NsdReader.h"

#include <vector>

#include "host/App.h"
#include "host/Exceptions.h"
#include "host/Texts.h"
#include "host/Xml.h"
#include "host/XmlText.h"
#include "uLegacyFile/GuidText.h"

namespace uLegacyFile {

using host::TXmlNodeHelper;

namespace {

// Streams shorter than this hold no session at all and are ignored.
constexpr std::int64_t MinSessionSize = 10;

constexpr int MinChannel = 1;
constexpr int MaxChannel = 16;
constexpr int MinHandleSeed = 1000;

// Parses ABytes in place (the document refers into them, so they must outlive
// it), in the encoding the file declares and with its entities resolved.
void ParseSession(std::vector<std::uint8_t>& ABytes, pugi::xml_document& ADoc) {
  host::PrepareXmlText(ABytes);
  const pugi::xml_parse_result parsed =
      ADoc.load_buffer_inplace(ABytes.data(), ABytes.size(), pugi::parse_default, pugi::encoding_utf8);
  if (!parsed)
    throw host::EReadError("Nest session is not well-formed XML: " + std::string(parsed.description()) +
                           " at offset " + std::to_string(parsed.offset));
}

// Frees the XML of a section once the document holds what it says, so that
// the parsed tree and the document it fills do not both peak at full size.
// Nothing looks a section up twice.
void DropSection(pugi::xml_node ARoot, const pugi::xml_node& ASection) { ARoot.remove_child(ASection); }

// Reads the block table one element at a time, freeing each element once its
// block is made: the blocks are the largest section, and the document's
// blocks would otherwise peak beside the whole parsed tree. Each element is
// moved (not copied) into a holder that the table reads as its section.
void LoadBlocksFreeing(pugi::xml_node ABlocks, host::TGksCADBlockTable& ATable) {
  pugi::xml_node holder = ABlocks.parent().append_child(pugi::node_element);
  while (const pugi::xml_node child = ABlocks.first_child()) {
    const pugi::xml_node moved = holder.append_move(child);
    ATable.LoadFromXml(holder);
    holder.remove_child(moved);
  }
  ABlocks.parent().remove_child(holder);
}

}  // namespace

TNsdReader::TNsdReader(host::TCADDocument* ADoc)
    : TCADReader(ADoc), FNestDoc(host::CheckedCast<host::TCADNestDocument>(ADoc)) {}

TNsdReader::~TNsdReader() = default;

void TNsdReader::LoadFromStream(host::TStream& AStream, const std::string& /*AFileFormat*/) {
  if (AStream.Size() < MinSessionSize) return;
  try {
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

}  // namespace uLegacyFile
