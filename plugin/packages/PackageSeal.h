#pragma once
// The whole-package signature our writers add beside the drawing's "NRP2"
// signature: a part "PackageSignature" holding a manifest of every other
// entry of the package (the document XML, the drawing signature and every
// part, each by name with its SHA-1 digest) and an RSA signature over the
// SHA-1 digest of that manifest, made with the same key and checked against
// "NRP_VERIFY". With it, no part of a package we wrote can be changed,
// dropped, added or taken from another package unnoticed. Layout in
// docs/package-format.md.

#include <cstdint>
#include <memory>
#include <vector>

#include "host/package/Package.h"
#include "plugin/packages/StoredDigests.h"

namespace plugin::packages {

inline constexpr const char* SealPartName = "PackageSignature";

// The fixed texts of the seal check; a part that does not match is named in
// a message of its own.
inline constexpr const char* SSealUnreadable = "NRP2: The package signature part is damaged!";
inline constexpr const char* SSealCheckFailed = "NRP2: Package signature check failed!";

// True when APackage carries the whole-package signature part.
bool HasPackageSeal(host::TDbPackage& APackage);

// The SHA-1 digest the seal lists for the data of AEntry.
std::vector<std::uint8_t> SealDigest(const host::TDbPackage::TStoredEntry& AEntry);

// Checks the whole-package signature of APackage, which must have been
// loaded: the manifest's signature must verify, and every entry of the file
// as stored (APackage.LoadedEntries(): folders and entries outside any part
// included, by their stored names and bytes) must be listed with its
// digest, with nothing listed that is missing. Raises host::ENrpPackage
// naming every entry that does not match. AEntryDigests, when given, holds
// SealDigest of every entry of APackage.LoadedEntries() but the seal, in
// that order, worked out beforehand.
void CheckPackageSeal(host::TDbPackage& APackage, const std::vector<std::vector<std::uint8_t>>* AEntryDigests = nullptr);

// Adds (or replaces) the whole-package signature part of APackage, whose
// XML parts and document must already be stored. Signs through ACert;
// raises host::EZrApp with the signing-failure text and its cause when it
// cannot. ADigests, when given, holds SHA-1 digests worked out already;
// AListed, when given, receives the digests the seal lists, in the order of
// CheckPackageSeal's AEntryDigests.
void SealPackage(host::TDbPackage& APackage, host::ICertProvider* ACert, const TStoredDigests* ADigests = nullptr,
                 std::vector<std::vector<std::uint8_t>>* AListed = nullptr);

}  // namespace plugin::packages
