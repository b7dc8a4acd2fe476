#pragma once

#include <string>

#include "store/profile_store.h"
#include "store/program_model.h"

namespace vantro {

// Restores the model from the settings file, in the order that makes the results come out right
// (recent entries before Deactivate, the font flags before the stored font). A file that is missing
// or cannot be parsed gives the defaults; nothing is reported. Meant for a model fresh from start-up.
void LoadSettings(ProgramModel& model, const std::string& path);
// The same on a store already loaded (or left empty by a failed load).
void ReadSettings(ProgramModel& model, ProfileStore& store);

// Writes every setting; the previous file stays intact if the write fails. Returns whether it was written.
bool SaveSettings(const ProgramModel& model, const std::string& path);
// The entries of the settings file, appended to an empty Wrapped store.
void WriteSettings(const ProgramModel& model, ProfileStore& store);

}  // namespace vantro
