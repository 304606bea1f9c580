#pragma once
// What a document's job is called, for the head of every page and view: the
// task name a job ticket gave (the nest session info), else the name of the
// session's main portion; empty when it has neither.

#include <string>

#include "host/model/Document.h"

namespace app::inline views {

std::string JobName(const host::TCADNestDocument& ADocument);

}  // namespace app::views
