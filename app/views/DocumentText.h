#pragma once
// The human-readable summary of an opened document (`nestio info`).

#include <string>
#include <utility>
#include <vector>

#include "app/documents/Documents.h"
#include "host/core/App.h"
#include "host/model/Figures.h"

namespace app::inline views {

std::string SummaryText(const std::string& AFileName, const TOpenedDocument& AOpened,
                        const std::vector<host::TShownMessage>& AMessages,
                        const std::vector<std::pair<std::string, std::string>>& AParams,
                        const host::TFigureSettings& ASettings = {});

}  // namespace app::views