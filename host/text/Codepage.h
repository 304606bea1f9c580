#pragma once
// Text in other encodings: a strict UTF-8 check, and decoding from a code
// page (through iconv) into UTF-8, the encoding of every host string.

#include <cstddef>
#include <string>
#include <string_view>

#include "nesthost/Api.h"

namespace host::inline text {

// The code page of job tickets that are not UTF-8 when the JobCodePage
// setting is empty.
inline constexpr const char* DefaultJobCodePage = "CP1252";

// True when AData is well-formed UTF-8: no overlong forms, no surrogates,
// nothing above U+10FFFF, no sequence cut short.
NESTHOST_API bool IsStrictUtf8(std::string_view AData);
// The length of the well-formed UTF-8 sequence (by the same rules) that
// starts at byte AAt of AData, 0 when none does.
NESTHOST_API std::size_t Utf8SequenceLength(std::string_view AData, std::size_t AAt);

// AData decoded from ACodePage (an iconv name: "CP1252", "GBK", "CP936",
// "SHIFT_JIS" ...) as UTF-8. A byte sequence that is not a character of the
// code page becomes U+FFFD and decoding goes on after it. Raises EZrApp
// naming the code page when iconv does not know it.
NESTHOST_API std::string DecodeCodePage(std::string_view AData, const std::string& ACodePage);

// AData decoded from ACodePage into AOut, as DecodeCodePage but stopping at
// the first byte sequence that is no character of the code page (or is cut
// short at the end): returns its offset, or AData.size() when all of AData
// decoded. Raises as DecodeCodePage does.
NESTHOST_API std::size_t DecodeCodePageExactly(std::string_view AData, const std::string& ACodePage, std::string& AOut);

// AName in upper case without '-' and '_', so that spellings of one code
// page compare equal: "utf8", "UTF-8" and "utf_8" all give "UTF8".
NESTHOST_API std::string FoldedCodePageName(std::string_view AName);

// True when AName has the form of a code page name: a letter, then letters,
// digits, '.', '_' and '-', at most 64 characters. Nothing else reaches
// iconv, which would take "//" suffixes ("//IGNORE") as options.
NESTHOST_API bool IsCodePageName(std::string_view AName);

// True when ACodePage is a code page name iconv can decode from.
NESTHOST_API bool IsKnownCodePage(const std::string& ACodePage);

// The code page job tickets are decoded in when they are not UTF-8: the
// host's JobCodePage setting, DefaultJobCodePage when that is empty.
NESTHOST_API std::string JobCodePage();

}  // namespace host::text