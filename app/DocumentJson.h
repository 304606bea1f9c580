#pragma once
// The stable, machine-readable form of a document (`nestio info --json`);
// schema in docs/cli.md.

#include <nlohmann/json.hpp>

#include "host/App.h"
#include "host/Document.h"

namespace app {

using TJson = nlohmann::ordered_json;

TJson PointJson(const host::TPoint2D& APoint);
TJson BoundsJson(const host::TRect2D& ABounds);
// Every attached info, by its name, with what it describes.
TJson InfosJson(const host::TGksObject& AObject);

TJson PartJson(const host::TGksNestPart& APart, int AIndex);
TJson PlateJson(const host::TGksNestPlate& APlate, int AIndex);
TJson ResultJson(const host::TCADNestDocument& ADocument, const host::TGksNestResult& AResult, int AIndex);
TJson DocumentJson(const host::TCADNestDocument& ADocument);

// What `nestio info --json` prints for ADocument, read from AFile by the
// reader class AReaderClass: the document, and the messages shown and
// parameters set since they were last cleared.
TJson InfoJson(const std::string& AFile, const std::string& AReaderClass, const host::TCADNestDocument& ADocument);

// The messages shown and parameters set during a load.
TJson MessagesJson(const std::vector<host::TShownMessage>& AMessages);
TJson ParamsJson(const std::vector<std::pair<std::string, std::string>>& AParams);

}  // namespace app
