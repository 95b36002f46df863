#pragma once
// The document a run starts with and New, Init and a model change build: fixed
// defaults overlaid with the model's initialisation file.
#include <string>

#include "document/DataFile.h"
#include "platform/Clock.h"

namespace kv {

// <appFolder>/Init/<display name>_<band code>.dat
std::string InitFilePath(const std::string& appFolder, const ModelState& model);
// <appFolder>/Init/<display name>_0.dat for the two models that have one.
std::optional<std::string> FallbackInitFilePath(const std::string& appFolder, const ModelState& model);

// The five-point tuning table for a band, in record form.
std::array<TestFreqRec, kExtraTestFreqCount> DefaultExtraTestFreqs(const std::string& bandText);

// keepAll: take every channel of the initialisation file (the Init command).
void BuildDefaultDocument(DataFileEnv& env, DocumentState& doc, const std::string& appFolder, const CivilDate& today,
                          bool keepAll);

}  // namespace kv
