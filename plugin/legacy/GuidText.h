#pragma once
// Identifiers as session files write them: braced 38-character text, which
// may carry blanks around it, may be absent or malformed, and may be the
// all-zero identifier that some writers use for "none".

#include <string>
#include <string_view>

#include "host/core/Guid.h"

namespace plugin::legacy {

// AText without leading and trailing blanks and control characters.
std::string TrimBlanks(std::string_view AText);

// Whether the all-zero identifier stands for itself or for "none".
enum class TZeroGuid { Keep, Renew };

// The identifier written in AText (trimmed first); a newly generated one when
// the text is not exactly 38 characters of the braced form, or when it is all
// zeros and AZero is Renew.
host::TGUID GuidFromText(std::string_view AText, TZeroGuid AZero);

}  // namespace plugin::legacy
