#include "plugin/packages/PackageSeal.h"

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "host/core/Exceptions.h"
#include "host/core/Streams.h"
#include "host/package/PackageDigests.h"
#include "plugin/cryptst/Sha1.h"
#include "plugin/packages/NrpPackSign.h"
#include "plugin/packages/NrpSignature.h"

namespace plugin::packages {

namespace {

using TDigest = std::vector<std::uint8_t>;

// The first line of every manifest: names the format, so that a signature
// over a manifest can never pass for one over anything else.
constexpr std::string_view ManifestHeader = "nestio package manifest 1\n";

TDigest Sha1(const std::uint8_t* AData, std::size_t ASize) {
  plugin::cryptst::Sha1Context context;
  plugin::cryptst::Sha1Start(&context);
  // the container caps an entry far below 4 GiB; feed in slices all the same
  constexpr std::size_t Slice = 1U << 30;
  for (std::size_t done = 0; done < ASize; done += Slice)
    plugin::cryptst::Sha1Update(&context, AData + done, static_cast<std::uint32_t>(std::min(Slice, ASize - done)));
  TDigest digest(plugin::cryptst::Sha1DigestLength);
  plugin::cryptst::Sha1Finish(digest.data(), &context);
  return digest;
}

// One line of the manifest: an entry's name and the digest of its data.
struct TManifestEntry {
  std::string Name;  // the container entry's name ("Document.xml", "Parts/Nest2D/Parts")
  TDigest Digest;
};

// The bytes whose SHA-1 digest is signed: the header, then per entry its
// name, a NUL (no entry name holds one) and the 20 digest bytes.
TDigest ManifestDigest(const std::vector<TManifestEntry>& AEntries) {
  std::vector<std::uint8_t> text(ManifestHeader.begin(), ManifestHeader.end());
  for (const TManifestEntry& e : AEntries) {
    text.insert(text.end(), e.Name.begin(), e.Name.end());
    text.push_back(0);
    text.insert(text.end(), e.Digest.begin(), e.Digest.end());
  }
  return Sha1(text.data(), text.size());
}

// The name a message gives an entry: a part by its part name
// ("Nest2D\\Parts" for "Parts/Nest2D/Parts"), every other entry, and one
// named as no writer names a part, by its name as stored.
std::string Shown(const std::string& AEntryName) {
  constexpr std::string_view prefix = "Parts/";
  if (!AEntryName.starts_with(prefix) || AEntryName.size() == prefix.size() || AEntryName.back() == '/' ||
      AEntryName.find('\\') != std::string::npos)
    return AEntryName;
  std::string name = AEntryName.substr(prefix.size());
  std::replace(name.begin(), name.end(), '/', '\\');
  return name;
}

// Every entry of AEntries but the seal itself, with its digest (from
// ADigests, in the same order, when given; else from AStored where it has
// the part's, else worked out).
std::vector<TManifestEntry> CurrentEntries(const std::vector<host::TDbPackage::TStoredEntry>& AEntries,
                                           const std::vector<TDigest>* ADigests = nullptr,
                                           const TStoredDigests* AStored = nullptr) {
  std::vector<TManifestEntry> entries;
  for (const host::TDbPackage::TStoredEntry& e : AEntries) {
    if (e.PartName == SealPartName) continue;
    if (ADigests && entries.size() >= ADigests->size()) throw host::EParamError("Fewer entry digests than entries");
    const TDigest* stored = AStored && e.Part ? AStored->Sha1Of(*e.Part) : nullptr;
    entries.push_back({e.EntryName, ADigests ? (*ADigests)[entries.size()] : stored ? *stored : SealDigest(e)});
  }
  return entries;
}

// `part "A" is` or `parts "A", "B" are`: the names with the verb in its number.
std::string Parts(const std::vector<std::string>& ANames) {
  std::string list;
  for (const std::string& name : ANames) list += (list.empty() ? "\"" : ", \"") + name + "\"";
  return (ANames.size() == 1 ? "part " : "parts ") + list + (ANames.size() == 1 ? " is" : " are");
}

// The part's data: the manifest and its signature as XML, in the one
// serialisation a check compares byte for byte.
std::vector<std::uint8_t> SealText(const std::vector<TManifestEntry>& AEntries, const std::vector<std::uint8_t>& ASignature) {
  pugi::xml_document xml;
  pugi::xml_node root = xml.append_child(SealPartName);
  root.append_attribute("Version") = 1;
  root.append_attribute("Digest") = "SHA-1";
  root.append_attribute("Signature") = host::HexText(ASignature).c_str();
  for (const TManifestEntry& e : AEntries) {
    pugi::xml_node node = root.append_child("Entry");
    node.append_attribute("Name") = e.Name.c_str();
    node.append_attribute("SHA1") = host::HexText(e.Digest).c_str();
  }
  host::TMemoryStream text;
  host::SaveXmlDocument(xml, text);
  return std::move(text.Data());
}

[[noreturn]] void Refuse(const std::string& AText) { throw host::ENrpPackage(AText); }

}  // namespace

TDigest SealDigest(const host::TDbPackage::TStoredEntry& AEntry) { return Sha1(AEntry.Data->data(), AEntry.Data->size()); }

bool HasPackageSeal(host::TDbPackage& APackage) { return APackage.FindPart(SealPartName) != nullptr; }

void SealPackage(host::TDbPackage& APackage, host::ICertProvider* ACert, const TStoredDigests* ADigests,
                 std::vector<TDigest>* AListed) {
  const std::vector<TManifestEntry> entries = CurrentEntries(APackage.StoredEntries(), nullptr, ADigests);
  const TDigest digest = ManifestDigest(entries);
  const std::vector<std::uint8_t> signature = SignDigestWith(ACert, digest);
  if (AListed) {
    AListed->clear();
    for (const TManifestEntry& e : entries) AListed->push_back(e.Digest);
  }

  APackage.GetPart(SealPartName)->SetData(SealText(entries, signature));
}

void CheckPackageSeal(host::TDbPackage& APackage, const std::vector<TDigest>* AEntryDigests) {
  const std::shared_ptr<host::IDbPackPart> part = APackage.FindPart(SealPartName);
  if (!part) Refuse(SSealUnreadable);
  host::TStream& stream = *part->GetStream();
  stream.SetPosition(0);
  const std::vector<std::uint8_t> data = stream.ReadAll();
  stream.SetPosition(0);
  pugi::xml_document xml;
  const pugi::xml_node root = xml.load_buffer(data.data(), data.size()) ? xml.child(SealPartName) : pugi::xml_node();
  if (!root || root.attribute("Version").as_int() != 1) Refuse(SSealUnreadable);
  const auto signature = host::FromHexText(root.attribute("Signature").as_string());
  if (!signature || signature->size() < 16) Refuse(SSealUnreadable);

  std::vector<TManifestEntry> listed;
  std::set<std::string> names;
  for (const pugi::xml_node& node : root.children("Entry")) {
    const std::string name = node.attribute("Name").as_string();
    const auto digest = host::FromHexText(node.attribute("SHA1").as_string());
    if (name.empty() || !digest || digest->size() != plugin::cryptst::Sha1DigestLength || !names.insert(name).second)
      Refuse(SSealUnreadable);
    listed.push_back({name, *digest});
  }
  // written by our writer, the part is exactly what its content serialises to
  if (SealText(listed, *signature) != data) Refuse(SSealUnreadable);
  const TDigest digest = ManifestDigest(listed);
  if (VerifyNrpSignature(digest.data(), static_cast<std::int32_t>(digest.size()), signature->data(),
                         static_cast<std::int32_t>(signature->size())) != 0)
    Refuse(SSealCheckFailed);

  // The manifest is authentic: now every entry of the file, as stored, must
  // be what it lists. Every entry that differs is named, so a message shows
  // the whole change.
  const std::vector<TManifestEntry> current = CurrentEntries(APackage.LoadedEntries(), AEntryDigests);
  std::map<std::string, const TDigest*> held;
  for (const TManifestEntry& entry : current) held[entry.Name] = &entry.Digest;
  // the listed ones in the order listed, the others in the file's order
  std::vector<std::string> changed, added, missing;
  for (const TManifestEntry& entry : listed) {
    const auto found = held.find(entry.Name);
    if (found == held.end())
      missing.push_back(Shown(entry.Name));
    else if (*found->second != entry.Digest)
      changed.push_back(Shown(entry.Name));
  }
  for (const TManifestEntry& entry : current)
    if (names.count(entry.Name) == 0) added.push_back(Shown(entry.Name));
  std::string refusal;
  const auto say = [&refusal](const std::vector<std::string>& ANames, const char* AWhat) {
    if (!ANames.empty()) refusal += (refusal.empty() ? "NRP2: Package " : " Package ") + Parts(ANames) + AWhat;
  };
  say(changed, " not what the package signature lists!");
  say(missing, " missing from the package!");
  say(added, " not covered by the package signature!");
  if (!refusal.empty()) Refuse(refusal);
}

}  // namespace plugin::packages
