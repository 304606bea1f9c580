#pragma once
// Room app/report: the HTML report. It uses app/drawing, app/views,
// app/documents and the host.
//
// The HTML report of an opened document (`nestio report`): one page that
// needs nothing else to show (styles and drawings inline, no script, no
// outside resource): task, material and thickness, the parts and plates, every
// sheet layout with its drawing, and what the import reported.

#include <string>
#include <utility>
#include <vector>

#include "app/documents/Documents.h"
#include "host/core/App.h"
#include "host/model/Figures.h"

namespace app::inline report {

// The report of AOpened, read from AFileName; AMessages and AParams are the
// messages shown and the parameters set while it was read. Every text taken
// from the document is escaped.
std::string ReportHtml(const std::string& AFileName, const TOpenedDocument& AOpened,
                       const std::vector<host::TShownMessage>& AMessages,
                       const std::vector<std::pair<std::string, std::string>>& AParams,
                       const host::TFigureSettings& ASettings = {});

}  // namespace app::report