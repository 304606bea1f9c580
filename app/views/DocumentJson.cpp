#include "app/views/DocumentJson.h"

#include "app/views/FiguresJson.h"
#include "app/views/SheetJson.h"
#include "host/model/PlacedParts.h"
#include "host/model/SessionInfo.h"

namespace app::inline views {

TJson PointJson(const host::TPoint2D& APoint) { return TJson{{"x", APoint.X}, {"y", APoint.Y}}; }

TJson BoundsJson(const host::TRect2D& ABounds) {
  if (ABounds.Empty) return nullptr;
  return TJson{{"min", PointJson(ABounds.Min)}, {"max", PointJson(ABounds.Max)}};
}

TJson InfosJson(const host::TGksObject& AObject) {
  TJson infos = TJson::object();
  for (const auto& info : AObject.Infos()) {
    TJson value = TJson::parse(info->DescribeJson(), nullptr, false);
    infos[info->InfoName()] = value.is_discarded() ? TJson(nullptr) : value;
  }
  return infos;
}

namespace {

TJson HomeRefJson(const host::TGksDocPortion& APortion) {
  return TJson{{"enabled", APortion.GetHomeRefEnabled()},
               {"type", APortion.GetHomeRefType()},
               {"point", PointJson(APortion.GetHomeRef())}};
}

// Values every portion shares.
TJson PortionJson(const host::TGksDocPortion& APortion) {
  return TJson{{"name", APortion.GetName()},
               {"guid", APortion.GetGUID().ToString()},
               {"amount", APortion.GetAmount()},
               {"handle", APortion.GetHandle()},
               {"shapeCount", APortion.GetShapes().GetCount()},
               {"bounds", BoundsJson(APortion.GetShapes().GetBounds())}};
}

// The class of each shape, in list order.
TJson ShapeClassesJson(const host::TGksShapes& AShapes) {
  TJson classes = TJson::array();
  for (const auto& shape : AShapes) classes.push_back(shape->ClassName());
  return classes;
}

TJson BlockJson(const host::TGksBlock& ABlock) {
  TJson j = PortionJson(ABlock);
  j["shapeClasses"] = ShapeClassesJson(ABlock.GetShapes());
  j["basePoint"] = PointJson(ABlock.GetBasePoint());
  j["colorIndex"] = ABlock.GetColorIndex();
  j["color"] = ABlock.GetColor();
  j["hasOutline"] = ABlock.GetOutlineB() != nullptr;
  return j;
}

}  // namespace

TJson PartJson(const host::TGksNestPart& APart, int AIndex) {
  TJson j = TJson{{"index", AIndex}};
  j.update(BlockJson(APart));
  j["class"] = dynamic_cast<const host::TGksNestOriginPart*>(&APart) ? "TGksNestOriginPart" : "TGksNestPart";
  j["type"] = APart.GetPartType();
  j["skip"] = APart.GetSkip();
  const host::TNestParam& p = APart.GetNestParam();
  j["nestParam"] = TJson{{"rotCount", p.RotCount},         {"gap", p.Gap},
                         {"priority", p.Priority},         {"disableCoedge", p.DisableCoedge},
                         {"canFreeRotate", p.CanFreeRotate}, {"allowMirror", p.AllowMirror},
                         {"rotStep", p.RotStep}};
  const host::TCompensation& c = APart.GetCompensation();
  j["compensation"] = TJson{{"outer", c.Outer}, {"inner", c.Inner}, {"style", c.Style}, {"corner", c.Corner}};
  j["infos"] = InfosJson(APart);
  return j;
}

TJson PlateJson(const host::TGksNestPlate& APlate, int AIndex) {
  TJson j = TJson{{"index", AIndex}};
  j.update(BlockJson(APlate));
  j["margin"] = APlate.GetMargin();
  j["gapDist"] = APlate.GetGapDist();
  j["skip"] = APlate.GetSkip();
  const host::TRect2D b = APlate.GetShapes().GetBounds();
  j["size"] = TJson{{"width", b.Width()}, {"height", b.Height()}};
  j["infos"] = InfosJson(APlate);
  return j;
}

namespace {

// Writes a sheet layout, its placed parts one at a time, and AFigures.
void WriteResult(TJsonWriter& AOut, const host::TCADNestDocument& ADocument, const host::TOriginPartIndex& AOrigins,
                 const host::TGksNestResult& AResult, int AIndex, const host::TSheetFigures& AFigures) {
  AOut.BeginObject();
  AOut.Member("index", AIndex);
  AOut.Member("guid", AResult.GetGUID().ToString());
  AOut.Member("name", AResult.GetName());
  AOut.Member("extMin", PointJson(AResult.GetExtMin()));
  AOut.Member("extMax", PointJson(AResult.GetExtMax()));
  AOut.Member("homeRef", HomeRefJson(AResult));
  const host::TGksNestPlate* plate = AResult.GetPlate();
  AOut.Member("plate", plate ? TJson{{"index", host::PlateIndexOf(ADocument.NestPlates(), plate)}, {"name", plate->GetName()}}
                             : TJson(nullptr));
  AOut.Member("plateAmount", AResult.GetPlateAmount());
  AOut.Member("gapDist", AResult.GetGapDist());
  AOut.Member("shapeCount", AResult.GetShapes().GetCount());
  WriteResultLayout(AOut, AOrigins, AResult);
  AOut.Member("figures", SheetFiguresJson(AFigures));
  AOut.End();
}

}  // namespace

void WriteDocumentJson(TJsonWriter& AOut, const host::TCADNestDocument& ADocument, const TJsonOptions& AOptions) {
  const host::TDocumentFigures figures = host::DocumentFigures(ADocument, AOptions.Figures);
  AOut.BeginObject();
  AOut.Member("guid", ADocument.GetGUID().ToString());
  AOut.Member("handleSeed", ADocument.GetHandleSeed());
  AOut.Member("defaultChannel", ADocument.GetDefaultChannel());
  const host::TGksDocHeader& h = ADocument.Header();
  TJson flags = TJson::array();
  for (int bit = 0; bit < 32; ++bit)
    if (h.GetFlagBit(bit)) flags.push_back(bit);
  AOut.Member("header", TJson{{"flagBits", flags}, {"pipeRadius", h.PipeRadius}, {"partName", h.PartName},
                              {"docType", h.DocType}});
  const host::TGksDocPortion& main = ADocument.MainPortion();
  AOut.Member("mainPortion", TJson{{"name", main.GetName()},
                                   {"named", main.HasName()},
                                   {"homeRef", HomeRefJson(main)},
                                   {"shapeCount", main.GetShapes().GetCount()},
                                   {"bounds", BoundsJson(main.GetShapes().GetBounds())}});
  const host::TGksTechnical& t = ADocument.Technical();
  const auto* session = t.GetInfo<host::TNestSessionInfo>();
  AOut.Member("technical", TJson{{"material", t.GetMaterialName()},
                                 {"thickness", t.GetThickness()},
                                 {"taskName", session ? TJson(session->TaskName) : TJson(nullptr)}});

  TJson layers = TJson::array();
  for (const auto& l : ADocument.Layers())
    layers.push_back(TJson{{"name", l->Name}, {"colorIndex", l->ColorIndex}, {"visible", l->Visible}});
  AOut.Member("layers", layers);
  TJson styles = TJson::array();
  for (const auto& s : ADocument.TextStyles()) styles.push_back(TJson{{"name", s->Name}, {"font", s->FontName}});
  AOut.Member("textStyles", styles);
  TJson views = TJson::array();
  for (const auto& v : ADocument.Viewports()) views.push_back(TJson{{"name", v->Name}});
  AOut.Member("viewports", views);

  // the large lists are written an element at a time
  AOut.Key("blocks");
  AOut.BeginArray();
  for (const auto& b : ADocument.Blocks()) AOut.Value(BlockJson(*b));
  AOut.End();
  AOut.Key("parts");
  AOut.BeginArray();
  for (int i = 0; i < ADocument.NestParts().GetCount(); ++i) {
    const host::TGksNestPart& part = *ADocument.NestParts().GetPart(i);
    TJson j = PartJson(part, i);
    j["figures"] = PartFiguresJson(figures.Parts[static_cast<std::size_t>(i)]);
    if (AOptions.Geometry) j["geometry"] = GeometryJson(part.GetShapes());
    AOut.Value(j);
  }
  AOut.End();
  AOut.Key("plates");
  AOut.BeginArray();
  for (int i = 0; i < ADocument.NestPlates().GetCount(); ++i) {
    const host::TGksNestPlate& plate = *ADocument.NestPlates().GetPlate(i);
    TJson j = PlateJson(plate, i);
    if (AOptions.Geometry) j["geometry"] = GeometryJson(plate.GetShapes());
    AOut.Value(j);
  }
  AOut.End();
  AOut.Key("results");
  AOut.BeginArray();
  const host::TOriginPartIndex origins(ADocument.NestParts());
  for (int i = 0; i < ADocument.NestResults().GetCount(); ++i)
    WriteResult(AOut, ADocument, origins, *ADocument.NestResults().GetResult(i), i,
                figures.Sheets[static_cast<std::size_t>(i)]);
  AOut.End();
  AOut.Member("figures", TotalsJson(figures));
  AOut.End();
}

void WriteInfoJson(TJsonWriter& AOut, const std::string& AFile, const std::string& AReaderClass,
                   const host::TCADNestDocument& ADocument, const TJsonOptions& AOptions) {
  AOut.BeginObject();
  AOut.Member("schema", JsonSchema);
  AOut.Member("file", AFile);
  AOut.Member("reader", AReaderClass);
  AOut.Key("document");
  WriteDocumentJson(AOut, ADocument, AOptions);
  AOut.Member("messages", MessagesJson(host::AppSys().Messages()));
  AOut.Member("parameters", ParamsJson(host::AppSys().Params()));
  AOut.End();
}

TJson InfoJson(const std::string& AFile, const std::string& AReaderClass, const host::TCADNestDocument& ADocument,
               const TJsonOptions& AOptions) {
  std::string text;
  {
    TJsonWriter out(text);
    WriteInfoJson(out, AFile, AReaderClass, ADocument, AOptions);
  }
  return TJson::parse(text);
}

TJson MessagesJson(const std::vector<host::TShownMessage>& AMessages) {
  TJson list = TJson::array();
  for (const auto& m : AMessages) list.push_back(TJson{{"text", m.Text}, {"kind", m.Kind}});
  return list;
}

TJson ParamsJson(const std::vector<std::pair<std::string, std::string>>& AParams) {
  TJson params = TJson::object();
  for (const auto& [name, value] : AParams) params[name] = value;
  return params;
}

}  // namespace app::views