#pragma once
// An XML text as read from a file, made ready for pugixml.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "nesthost/Api.h"

namespace host::inline text {

// AText, an XML text as read, converted to UTF-8 as its byte order mark or
// its encoding declaration says (XmlEncoding.h), with its entity references
// resolved (XmlEntities.h), into AOut. False (AOut untouched) when there is
// nothing to do: a UTF-8 text without references to declared entities.
// Either way the text to parse is UTF-8 holding only the references pugixml
// resolves itself: parse it with pugi::encoding_utf8. Raises EReadError
// with the reason when the text cannot be read so.
NESTHOST_API bool PrepareXmlText(std::string_view AText, std::string& AOut);

// The same in place.
NESTHOST_API void PrepareXmlText(std::vector<std::uint8_t>& ABytes);

}  // namespace host::text