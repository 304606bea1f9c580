#pragma once
// What can make saving a document fail, found out before any work is spent
// on what is to be saved: a command that nests for minutes, or converts a
// folder, learns at once that OUT cannot be written.

#include <exception>
#include <string>

namespace app::inline documents {

// Raises, with the writer's own reason and SaveFailureHint, when a document
// could not be saved as AFileName: no writer is registered for its
// extension, its folder cannot be written, or the writer's signing fails (no
// signing key, one that cannot be read, or one that does not match the
// plug-in's verification key). Checked by saving a small document through
// the same writer to a scratch file beside AFileName, removed again;
// AFileName itself is not touched.
void CheckSaveable(const std::string& AFileName);

// What to add to the message of AError, raised while saving, so that the
// user can act on it: a signing failure names the signing key file in use
// (or says how to give one), since the provider's own words do not; empty
// for other failures.
std::string SaveFailureHint(const std::exception& AError);

}  // namespace app::documents
