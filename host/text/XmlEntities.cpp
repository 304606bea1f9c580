#include "host/text/XmlEntities.h"

#include <cctype>
#include <cstring>
#include <map>
#include <vector>

#include "host/core/Exceptions.h"

namespace host::inline text {

namespace {

struct TEntity {
  std::string Value;  // the literal value, references unresolved
  bool External = false;
};

using TEntities = std::map<std::string, TEntity, std::less<>>;

bool IsNameStart(unsigned char c) { return std::isalpha(c) || c == '_' || c == ':' || c >= 0x80; }
bool IsNameChar(unsigned char c) { return IsNameStart(c) || std::isdigit(c) || c == '-' || c == '.'; }
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

bool IsPredefined(std::string_view AName) {
  return AName == "lt" || AName == "gt" || AName == "amp" || AName == "apos" || AName == "quot";
}

// The name of the reference "&name;" at AText[AAt] ('&'), or "" when none
// starts there (a character reference, or an '&' that starts nothing).
std::string_view ReferenceAt(std::string_view AText, std::size_t AAt) {
  std::size_t p = AAt + 1;
  if (p >= AText.size() || !IsNameStart(static_cast<unsigned char>(AText[p]))) return {};
  while (p < AText.size() && IsNameChar(static_cast<unsigned char>(AText[p]))) ++p;
  if (p >= AText.size() || AText[p] != ';') return {};
  return AText.substr(AAt + 1, p - AAt - 1);
}

// True when some '&' of AText starts a reference to another entity than the
// five predefined ones: only then is there work to do.
bool HasEntityReference(std::string_view AText) {
  for (const char* p = static_cast<const char*>(std::memchr(AText.data(), '&', AText.size())); p;) {
    const std::size_t at = static_cast<std::size_t>(p - AText.data());
    const std::string_view name = ReferenceAt(AText, at);
    if (!name.empty() && !IsPredefined(name)) return true;
    p = static_cast<const char*>(std::memchr(p + 1, '&', AText.size() - at - 1));
  }
  return false;
}

[[noreturn]] void Refuse(const std::string& AWhat, std::size_t AAt) {
  throw EReadError(AWhat + " at offset " + std::to_string(AAt));
}

// Reads the document type declaration's internal subset and the entity
// declarations in it.
class TDoctypeReader {
 public:
  TDoctypeReader(std::string_view AText, TEntities& AEntities) : FText(AText), FEntities(AEntities) {}

  // The offset just after the declaration that starts at AAt ("<!DOCTYPE").
  std::size_t Read(std::size_t AAt) {
    std::size_t p = AAt + 9;
    while (p < FText.size() && FText[p] != '[' && FText[p] != '>') p = SkipQuoted(p);
    if (p < FText.size() && FText[p] == '[') p = ReadSubset(p + 1);
    while (p < FText.size() && FText[p] != '>') ++p;
    if (p >= FText.size()) Refuse("document type declaration not closed", AAt);
    return p + 1;
  }

 private:
  // The offset after a quoted literal at AAt, or after the one character there.
  std::size_t SkipQuoted(std::size_t AAt) const {
    const char q = FText[AAt];
    if (q != '"' && q != '\'') return AAt + 1;
    const std::size_t close = FText.find(q, AAt + 1);
    if (close == std::string_view::npos) Refuse("literal not closed in the document type declaration", AAt);
    return close + 1;
  }

  std::size_t SkipPast(std::size_t AAt, std::string_view AEnd) const {
    const std::size_t end = FText.find(AEnd, AAt);
    if (end == std::string_view::npos) Refuse("declaration not closed in the document type declaration", AAt);
    return end + AEnd.size();
  }

  // Reads up to the ']' that closes the subset; returns the offset after it.
  std::size_t ReadSubset(std::size_t AAt) {
    std::size_t p = AAt;
    while (p < FText.size()) {
      const std::string_view rest = FText.substr(p);
      if (rest[0] == ']') return p + 1;
      if (rest.starts_with("<!--")) {
        p = SkipPast(p + 4, "-->");
      } else if (rest.starts_with("<?")) {
        p = SkipPast(p + 2, "?>");
      } else if (rest.starts_with("<!ENTITY")) {
        p = ReadEntity(p);
      } else if (rest[0] == '<') {
        // another markup declaration: to its '>', over quoted literals
        ++p;
        while (p < FText.size() && FText[p] != '>') p = SkipQuoted(p);
        ++p;
      } else if (rest[0] == '%') {
        Refuse("parameter entity reference in the document type declaration (not read)", p);
      } else {
        ++p;
      }
    }
    Refuse("document type declaration not closed", AAt);
  }

  // One <!ENTITY ...> at AAt; returns the offset after its '>'.
  std::size_t ReadEntity(std::size_t AAt) {
    std::size_t p = AAt + 8;
    const auto blanks = [&] {
      while (p < FText.size() && IsBlank(FText[p])) ++p;
    };
    blanks();
    const bool parameter = p < FText.size() && FText[p] == '%';
    if (parameter) {
      ++p;
      blanks();
    }
    const std::size_t nameAt = p;
    while (p < FText.size() && IsNameChar(static_cast<unsigned char>(FText[p]))) ++p;
    const std::string name(FText.substr(nameAt, p - nameAt));
    if (name.empty()) Refuse("entity declaration without a name", AAt);
    blanks();
    TEntity entity;
    if (p < FText.size() && (FText[p] == '"' || FText[p] == '\'')) {
      const std::size_t end = SkipQuoted(p);
      entity.Value = std::string(FText.substr(p + 1, end - p - 2));
      if (entity.Value.find('%') != std::string::npos)
        Refuse("parameter entity reference in the value of entity " + name + " (not read)", p);
      p = end;
    } else {
      entity.External = true;  // SYSTEM or PUBLIC
    }
    while (p < FText.size() && FText[p] != '>') p = SkipQuoted(p);
    if (p >= FText.size()) Refuse("entity declaration not closed", AAt);
    // the first declaration of a name binds; the predefined five keep their meaning
    if (!parameter && !IsPredefined(name)) FEntities.try_emplace(name, std::move(entity));
    return p + 1;
  }

  std::string_view FText;
  TEntities& FEntities;
};

class TExpander {
 public:
  explicit TExpander(const TEntities& AEntities) : FEntities(AEntities) {}

  // Appends the value of entity AName, referred to at AAt, to AOut; in an
  // attribute value quotes are written as references, so they end nothing.
  void Append(std::string_view AName, std::size_t AAt, bool AInAttribute, std::string& AOut) {
    const auto it = FEntities.find(AName);
    std::string ref(1, '&');
    ref.append(AName).push_back(';');
    if (it == FEntities.end()) Refuse("undefined entity " + ref, AAt);
    if (it->second.External) Refuse("external entity " + ref + " (not read)", AAt);
    for (const std::string_view open : FOpen)
      if (open == AName) Refuse("entity " + ref + " refers to itself", AAt);
    if (static_cast<int>(FOpen.size()) >= MaxEntityDepth)
      Refuse("entities nested deeper than " + std::to_string(MaxEntityDepth) + " at " + ref, AAt);
    const std::string& value = it->second.Value;
    if (value.find('<') != std::string::npos) Refuse("entity " + ref + " holds markup (not read)", AAt);
    FOpen.push_back(AName);
    for (std::size_t i = 0; i < value.size(); ++i) {
      const char c = value[i];
      if (c == '&') {
        const std::string_view inner = ReferenceAt(value, i);
        if (!inner.empty() && !IsPredefined(inner)) {
          Append(inner, AAt, AInAttribute, AOut);
          i += inner.size() + 1;
          continue;
        }
      }
      if (AInAttribute && c == '"') AOut += "&quot;";
      else if (AInAttribute && c == '\'') AOut += "&apos;";
      else AOut += c;
      if (++FAdded > MaxEntityExpansion)
        Refuse("entity expansion beyond " + std::to_string(MaxEntityExpansion) + " bytes at " + ref, AAt);
    }
    FOpen.pop_back();
  }

 private:
  const TEntities& FEntities;
  std::vector<std::string_view> FOpen;  // the entities being expanded, outermost first
  std::size_t FAdded = 0;
};

// Where the document type declaration starts: after a byte order mark,
// blanks, processing instructions and comments, else npos.
std::size_t DoctypeStart(std::string_view AText) {
  std::size_t p = AText.starts_with("\xEF\xBB\xBF") ? 3 : 0;
  while (p < AText.size()) {
    const std::string_view rest = AText.substr(p);
    if (IsBlank(rest[0])) {
      ++p;
    } else if (rest.starts_with("<?") || rest.starts_with("<!--")) {
      const std::string_view end = rest[1] == '?' ? "?>" : "-->";
      const std::size_t close = AText.find(end, p + 2);
      if (close == std::string_view::npos) return std::string_view::npos;
      p = close + end.size();
    } else {
      return rest.starts_with("<!DOCTYPE") ? p : std::string_view::npos;
    }
  }
  return std::string_view::npos;
}

}  // namespace

bool ExpandXmlEntities(std::string_view AText, std::string& AOut) {
  if (!HasEntityReference(AText)) {
    // nothing to replace; a declaration that uses parameter entities is
    // refused all the same, as it is where entities are used
    if (const std::size_t at = DoctypeStart(AText); at != std::string_view::npos) {
      TEntities declared;
      TDoctypeReader(AText, declared).Read(at);
    }
    return false;
  }
  TEntities entities;
  std::string out;
  out.reserve(AText.size());
  std::size_t p = 0;
  bool inTag = false;
  char quote = 0;  // the quote of the attribute value being read, in a tag
  bool seenRoot = false;
  TExpander expander(entities);
  const auto copyPast = [&](std::string_view AEnd) {
    std::size_t end = AText.find(AEnd, p);
    end = end == std::string_view::npos ? AText.size() : end + AEnd.size();
    out.append(AText.substr(p, end - p));
    p = end;
  };
  while (p < AText.size()) {
    const char c = AText[p];
    if (!inTag && c == '<') {
      const std::string_view rest = AText.substr(p);
      if (rest.starts_with("<!--")) {
        copyPast("-->");
      } else if (rest.starts_with("<![CDATA[")) {
        copyPast("]]>");
      } else if (rest.starts_with("<?")) {
        copyPast("?>");
      } else if (rest.starts_with("<!DOCTYPE") && !seenRoot) {
        const std::size_t end = TDoctypeReader(AText, entities).Read(p);
        out.append(AText.substr(p, end - p));
        p = end;
      } else {
        seenRoot = true;
        inTag = true;
        out += c;
        ++p;
      }
      continue;
    }
    if (inTag) {
      if (quote == 0 && (c == '"' || c == '\'')) quote = c;
      else if (c == quote) quote = 0;
      else if (quote == 0 && c == '>') inTag = false;
    }
    if (c == '&' && (!inTag || quote != 0)) {
      const std::string_view name = ReferenceAt(AText, p);
      if (!name.empty() && !IsPredefined(name)) {
        expander.Append(name, p, inTag, out);
        p += name.size() + 2;
        continue;
      }
    }
    out += c;
    ++p;
  }
  AOut = std::move(out);
  return true;
}

}  // namespace host::text