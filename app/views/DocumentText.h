#pragma once
// Room app/views: what a document holds as text (`nestio info`) and as JSON
// (`info --json`, DocumentJson.h), with the figures of its sheets, and how the
// work on one file ended (Outcome.h). It uses app/documents and the host.
//
// The human-readable summary of an opened document (`nestio info`).

#include <string>
#include <utility>
#include <vector>

#include "app/cutting/CuttingTable.h"
#include "app/documents/Documents.h"
#include "host/core/App.h"
#include "host/model/Figures.h"

namespace app::inline views {

std::string SummaryText(const std::string& AFileName, const TOpenedDocument& AOpened,
                        const std::vector<host::TShownMessage>& AMessages,
                        const std::vector<std::pair<std::string, std::string>>& AParams,
                        const host::TFigureSettings& ASettings = {},
                        const TCuttingTable& ACutting = DefaultCuttingTable());

}  // namespace app::views