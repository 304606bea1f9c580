#include "app/views/DocumentJson.h"

#include <algorithm>
#include <functional>

#include "app/views/FiguresJson.h"
#include "app/views/JobName.h"
#include "app/views/SheetJson.h"
#include "host/core/Parallel.h"
#include "host/model/PlacedParts.h"
#include "host/model/SessionInfo.h"

namespace app::inline views {

TJson PointJson(const host::TPoint2D& APoint) { return TJson{{"x", APoint.X}, {"y", APoint.Y}}; }

TJson BoundsJson(const host::TRect2D& ABounds) {
  if (ABounds.Empty) return nullptr;
  return TJson{{"min", PointJson(ABounds.Min)}, {"max", PointJson(ABounds.Max)}};
}

void WritePoint(TJsonWriter& AOut, const host::TPoint2D& APoint) {
  AOut.BeginObject();
  AOut.Field("x", APoint.X);
  AOut.Field("y", APoint.Y);
  AOut.End();
}

void WriteBounds(TJsonWriter& AOut, const host::TRect2D& ABounds) {
  if (ABounds.Empty) {
    AOut.Scalar(nullptr);
    return;
  }
  AOut.BeginObject();
  AOut.Key("min");
  WritePoint(AOut, ABounds.Min);
  AOut.Key("max");
  WritePoint(AOut, ABounds.Max);
  AOut.End();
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

// The members every portion shares, into the object AOut has open.
void WritePortionMembers(TJsonWriter& AOut, const host::TGksDocPortion& APortion) {
  AOut.Field("name", APortion.GetName());
  AOut.Field("guid", APortion.GetGUID().ToString());
  AOut.Field("amount", APortion.GetAmount());
  AOut.Field("handle", APortion.GetHandle());
  AOut.Field("shapeCount", APortion.GetShapes().GetCount());
  AOut.Key("bounds");
  WriteBounds(AOut, APortion.GetShapes().GetBounds());
}

// The members of a block (a part's and a plate's too), into the object AOut has open.
void WriteBlockMembers(TJsonWriter& AOut, const host::TGksBlock& ABlock) {
  WritePortionMembers(AOut, ABlock);
  // the class of each shape, in list order
  AOut.Key("shapeClasses");
  AOut.BeginArray();
  for (const auto& shape : ABlock.GetShapes()) AOut.Scalar(shape->ClassName());
  AOut.End();
  AOut.Key("basePoint");
  WritePoint(AOut, ABlock.GetBasePoint());
  AOut.Field("colorIndex", ABlock.GetColorIndex());
  AOut.Field("color", ABlock.GetColor());
  AOut.Field("hasOutline", ABlock.GetOutlineB() != nullptr);
}

void WriteBlock(TJsonWriter& AOut, const host::TGksBlock& ABlock) {
  AOut.BeginObject();
  WriteBlockMembers(AOut, ABlock);
  AOut.End();
}

void WritePart(TJsonWriter& AOut, const host::TGksNestPart& APart, int AIndex, const host::TPartFigures& AFigures,
               bool AGeometry) {
  AOut.BeginObject();
  AOut.Field("index", AIndex);
  WriteBlockMembers(AOut, APart);
  AOut.Field("class", dynamic_cast<const host::TGksNestOriginPart*>(&APart) ? "TGksNestOriginPart" : "TGksNestPart");
  AOut.Field("type", APart.GetPartType());
  AOut.Field("skip", APart.GetSkip());
  const host::TNestParam& p = APart.GetNestParam();
  AOut.Key("nestParam");
  AOut.BeginObject();
  AOut.Field("rotCount", p.RotCount);
  AOut.Field("gap", p.Gap);
  AOut.Field("priority", p.Priority);
  AOut.Field("disableCoedge", p.DisableCoedge);
  AOut.Field("canFreeRotate", p.CanFreeRotate);
  AOut.Field("allowMirror", p.AllowMirror);
  AOut.Field("rotStep", p.RotStep);
  AOut.End();
  const host::TCompensation& c = APart.GetCompensation();
  AOut.Key("compensation");
  AOut.BeginObject();
  AOut.Field("outer", c.Outer);
  AOut.Field("inner", c.Inner);
  AOut.Field("style", c.Style);
  AOut.Field("corner", c.Corner);
  AOut.End();
  AOut.Member("infos", InfosJson(APart));
  AOut.Member("figures", PartFiguresJson(AFigures));
  if (AGeometry) AOut.Member("geometry", GeometryJson(APart.GetShapes()));
  AOut.End();
}

void WritePlate(TJsonWriter& AOut, const host::TGksNestPlate& APlate, int AIndex, bool AGeometry) {
  AOut.BeginObject();
  AOut.Field("index", AIndex);
  WriteBlockMembers(AOut, APlate);
  AOut.Field("margin", APlate.GetMargin());
  AOut.Field("gapDist", APlate.GetGapDist());
  AOut.Field("skip", APlate.GetSkip());
  const host::TRect2D b = APlate.GetShapes().GetBounds();
  AOut.Key("size");
  AOut.BeginObject();
  AOut.Field("width", b.Width());
  AOut.Field("height", b.Height());
  AOut.End();
  AOut.Member("infos", InfosJson(APlate));
  if (AGeometry) AOut.Member("geometry", GeometryJson(APlate.GetShapes()));
  AOut.End();
}

}  // namespace

namespace {

// Writes ACount elements into the array AOut has open, AWrite(writer, i) for
// each: with worker threads they are written side by side on the pool, a
// batch at a time, into texts that are placed in order, so the output is the
// one writing them one after the other gives.
void WriteElements(TJsonWriter& AOut, std::size_t ACount,
                   const std::function<void(TJsonWriter&, std::size_t)>& AWrite) {
  const int threads = host::WorkerThreads();
  if (threads <= 1) {
    for (std::size_t i = 0; i < ACount; ++i) AWrite(AOut, i);
    return;
  }
  const std::size_t depth = AOut.Depth();
  std::vector<std::string> texts(static_cast<std::size_t>(threads) * 16);
  for (std::size_t first = 0; first < ACount; first += texts.size()) {
    const std::size_t count = std::min(texts.size(), ACount - first);
    host::ParallelFor(count, threads, [&](std::size_t k) {
      texts[k].clear();
      TJsonWriter out(texts[k], depth);
      AWrite(out, first + k);
    });
    for (std::size_t k = 0; k < count; ++k) AOut.Written(texts[k]);
  }
}

// Writes a sheet layout, its placed parts one at a time, and AFigures.
void WriteResult(TJsonWriter& AOut, const host::TCADNestDocument& ADocument, const host::TOriginPartIndex& AOrigins,
                 const host::TGksNestResult& AResult, int AIndex, const host::TSheetFigures& AFigures,
                 const TCuttingEstimate& AEstimate) {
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
  const auto at = static_cast<std::size_t>(AIndex);
  const bool timed = AEstimate.Parameters && at < AEstimate.Sheets.size();
  AOut.Member("figures", SheetFiguresJson(AFigures, timed ? &AEstimate.PerPlate[at] : nullptr,
                                          timed ? &AEstimate.Sheets[at] : nullptr));
  AOut.End();
}

}  // namespace

void WriteDocumentJson(TJsonWriter& AOut, const host::TCADNestDocument& ADocument, const TJsonOptions& AOptions) {
  const host::TDocumentFigures figures = host::DocumentFigures(ADocument, AOptions.Figures);
  const TCuttingEstimate estimate =
      EstimateCutting(ADocument, figures, AOptions.Cutting ? *AOptions.Cutting : DefaultCuttingTable());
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
  AOut.Member("job", TJson{{"name", JobName(ADocument)}, {"material", t.GetMaterialName()}, {"thickness", t.GetThickness()}});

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
  const auto count = [](int ACount) { return static_cast<std::size_t>(ACount); };
  AOut.Key("blocks");
  AOut.BeginArray();
  WriteElements(AOut, count(ADocument.Blocks().GetCount()), [&](TJsonWriter& AElement, std::size_t i) {
    WriteBlock(AElement, *ADocument.Blocks().Get(static_cast<int>(i)));
  });
  AOut.End();
  AOut.Key("parts");
  AOut.BeginArray();
  WriteElements(AOut, count(ADocument.NestParts().GetCount()), [&](TJsonWriter& AElement, std::size_t i) {
    const int index = static_cast<int>(i);
    WritePart(AElement, *ADocument.NestParts().GetPart(index), index, figures.Parts[i], AOptions.Geometry);
  });
  AOut.End();
  AOut.Key("plates");
  AOut.BeginArray();
  WriteElements(AOut, count(ADocument.NestPlates().GetCount()), [&](TJsonWriter& AElement, std::size_t i) {
    const int index = static_cast<int>(i);
    WritePlate(AElement, *ADocument.NestPlates().GetPlate(index), index, AOptions.Geometry);
  });
  AOut.End();
  AOut.Key("results");
  AOut.BeginArray();
  const host::TOriginPartIndex origins(ADocument.NestParts());
  WriteElements(AOut, count(ADocument.NestResults().GetCount()), [&](TJsonWriter& AElement, std::size_t i) {
    const int index = static_cast<int>(i);
    WriteResult(AElement, ADocument, origins, *ADocument.NestResults().GetResult(index), index, figures.Sheets[i], estimate);
  });
  AOut.End();
  AOut.Member("figures", TotalsJson(figures, &estimate));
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
  for (const auto& m : AMessages) list.push_back(TJson{{"text", m.Text}, {"kind", static_cast<int>(m.Kind)}});
  return list;
}

TJson ParamsJson(const std::vector<std::pair<std::string, std::string>>& AParams) {
  TJson params = TJson::object();
  for (const auto& [name, value] : AParams) params[name] = value;
  return params;
}

}  // namespace app::views