#pragma once
// Room app/report: the HTML report. It uses app/drawing, app/views,
// app/documents and the host.
//
// The HTML report of an opened document (`nestio report`): one page that
// needs nothing else to show (styles and drawings inline, no script, no
// outside resource): job, material and thickness, the parts and plates, every
// sheet layout with its drawing, the cutting time, and what the import
// reported. Every page (the summary, each sheet) starts with a head that
// says what it is: job, material, thickness, plate, date and page.

#include <string>
#include <utility>
#include <vector>

#include "app/cutting/CuttingTable.h"
#include "app/documents/Documents.h"
#include "host/core/App.h"
#include "host/model/Figures.h"

namespace app::inline report {

// The report of AOpened, read from AFileName; AMessages and AParams are the
// messages shown and the parameters set while it was read; ACutting gives
// the cutting time. Every text taken from the document is escaped. The
// report is dated today (UTC), or by SOURCE_DATE_EPOCH when that is set, so
// a build can make the same report twice.
std::string ReportHtml(const std::string& AFileName, const TOpenedDocument& AOpened,
                       const std::vector<host::TShownMessage>& AMessages,
                       const std::vector<std::pair<std::string, std::string>>& AParams,
                       const host::TFigureSettings& ASettings = {},
                       const TCuttingTable& ACutting = DefaultCuttingTable());

// The date of a report, "YYYY-MM-DD": SOURCE_DATE_EPOCH (seconds since 1970)
// when set to a whole number, else today, in UTC.
std::string ReportDate();

}  // namespace app::report