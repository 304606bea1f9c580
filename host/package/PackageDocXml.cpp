#include "host/package/PackageDocXml.h"

#include <type_traits>

#include "host/model/Document.h"
#include "host/text/XmlVisit.h"

namespace host::inline package {

namespace {

// The root's own values and the header, named once for both directions.
template <class V, class TDocument>
void VisitDocument(V& AVisitor, TDocument& ADocument) {
  TGUID guid = ADocument.GetGUID();
  int channel = ADocument.GetDefaultChannel();
  int seed = ADocument.GetHandleSeed();
  AVisitor.Field("GUID", guid);
  AVisitor.Field("DefaultChannel", channel);
  AVisitor.Field("HandleSeed", seed);
  if constexpr (!std::is_const_v<TDocument>) {
    ADocument.SetGUID(guid);
    ADocument.SetDefaultChannel(channel);
    ADocument.SetHandleSeed(seed);
  }
}

template <class V, class THeader>
void VisitHeader(V& AVisitor, THeader& AHeader) {
  int flags = static_cast<int>(AHeader.GetFlags());
  AVisitor.Field("Flags", flags);
  AVisitor.Field("PipeRadius", AHeader.PipeRadius);
  AVisitor.Field("PartName", AHeader.PartName);
  if constexpr (!std::is_const_v<THeader>)
    for (int bit = 0; bit < 32; ++bit) AHeader.SetFlagBit(bit, ((static_cast<unsigned>(flags) >> bit) & 1U) != 0);
}

}  // namespace

void WriteDocumentXml(pugi::xml_node& ARoot, const TCADNestDocument& ADocument) {
  TXmlWriteVisitor root(ARoot);
  VisitDocument(root, ADocument);
  pugi::xml_node technical = ARoot.append_child("Technical");
  ADocument.Technical().SaveToXml(technical);
  pugi::xml_node headerNode = ARoot.append_child("Header");
  TXmlWriteVisitor header(headerNode);
  VisitHeader(header, ADocument.Header());
  pugi::xml_node layers = ARoot.append_child("Layers");
  ADocument.Layers().SaveToXml(layers);
  pugi::xml_node styles = ARoot.append_child("TextStyles");
  ADocument.TextStyles().SaveToXml(styles);
  pugi::xml_node viewports = ARoot.append_child("Viewports");
  ADocument.Viewports().SaveToXml(viewports);
}

void ReadDocumentXml(const pugi::xml_node& ARoot, TCADNestDocument& ADocument) {
  TXmlReadVisitor root(ARoot);
  VisitDocument(root, ADocument);
  ADocument.Technical().LoadFromXml(ARoot.child("Technical"));
  if (const pugi::xml_node node = ARoot.child("Header")) {
    TXmlReadVisitor header(node);
    VisitHeader(header, ADocument.Header());
  }
  ADocument.Header().DocType =
      ARoot.child("DocInfo").attribute("DocType").as_string(ADocument.Header().DocType.c_str());
  ADocument.Layers().LoadFromXml(ARoot.child("Layers"));
  ADocument.TextStyles().LoadFromXml(ARoot.child("TextStyles"));
  ADocument.Viewports().LoadFromXml(ARoot.child("Viewports"));
}

}  // namespace host::package