#pragma once
// The stable, machine-readable form of a document (`nestio info --json`);
// schema in docs/cli.md.

#include <nlohmann/json.hpp>

#include "app/cutting/CuttingTable.h"
#include "app/views/JsonWriter.h"
#include "host/core/App.h"
#include "host/model/Document.h"
#include "host/model/Figures.h"
#include "host/model/PlacedParts.h"

namespace app::inline views {

using TJson = nlohmann::ordered_json;

TJson PointJson(const host::TPoint2D& APoint);
TJson BoundsJson(const host::TRect2D& ABounds);
// The same written straight to AOut, as the next value.
void WritePoint(TJsonWriter& AOut, const host::TPoint2D& APoint);
void WriteBounds(TJsonWriter& AOut, const host::TRect2D& ABounds);
// Every attached info, by its name, with what it describes.
TJson InfosJson(const host::TGksObject& AObject);

// The version of the layout `info --json` writes, its "schema" member.
inline constexpr int JsonSchema = 1;

// What the JSON form holds beyond what is always there.
struct TJsonOptions {
  bool Geometry = false;                 // every part's and plate's contours ("geometry")
  host::TFigureSettings Figures;         // the density for weights
  const TCuttingTable* Cutting = nullptr;  // the cutting parameters; the shipped ones when null
};

// Writes the document as the "document" member of `info --json` holds it.
void WriteDocumentJson(TJsonWriter& AOut, const host::TCADNestDocument& ADocument, const TJsonOptions& AOptions = {});

// Writes what `nestio info --json` prints for ADocument, read from AFile by
// the reader class AReaderClass: the document, and the messages shown and
// parameters set since they were last cleared. The document is written while
// it is walked, a list element at a time.
void WriteInfoJson(TJsonWriter& AOut, const std::string& AFile, const std::string& AReaderClass,
                   const host::TCADNestDocument& ADocument, const TJsonOptions& AOptions = {});
// The same as a value (what the tests compare).
TJson InfoJson(const std::string& AFile, const std::string& AReaderClass, const host::TCADNestDocument& ADocument,
               const TJsonOptions& AOptions = {});

// The messages shown and parameters set during a load.
TJson MessagesJson(const std::vector<host::TShownMessage>& AMessages);
TJson ParamsJson(const std::vector<std::pair<std::string, std::string>>& AParams);

}  // namespace app::views