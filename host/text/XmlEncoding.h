#pragma once
// The encoding an XML text is written in, and the text in UTF-8: the byte
// order mark or the byte pattern of "<?" names UTF-16 and UTF-32, otherwise
// the encoding declaration names it, and without one the text is UTF-8.

#include <string>
#include <string_view>

namespace host::inline text {

// The encoding of the XML text AText, as an iconv name: "UTF-8", "UTF-16LE",
// "UTF-16BE", "UTF-32LE", "UTF-32BE", or the name its declaration gives
// (<?xml version="1.0" encoding="GB2312"?>). A declaration of UTF-16 or
// UTF-32 in a text whose bytes are plainly 8-bit gives "UTF-8", what the
// bytes are. Raises EReadError "unsupported encoding NAME" for a declared
// name that is no encoding name of XML or that iconv does not know, and
// when a UTF-8 byte order mark precedes a declaration of another encoding.
std::string XmlEncodingOf(std::string_view AText);

// AText converted to UTF-8 from the encoding XmlEncodingOf finds, without a
// byte order mark; false (AOut untouched) when AText is UTF-8 already, so
// the caller keeps its bytes. Raises EReadError "unsupported encoding NAME"
// as XmlEncodingOf does, and "not valid NAME at byte N" at the first byte
// sequence that is no character of the encoding: XML allows no replacement.
bool XmlTextToUtf8(std::string_view AText, std::string& AOut);

}  // namespace host::text