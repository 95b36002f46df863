#pragma once
// The readable report of a document, for the command line's dump: header,
// channel table, FM presets, test frequencies, options, DTMF and message.
#include <string>

#include "document/Bands.h"
#include "document/RadioData.h"
#include "settings/Services.h"

namespace kv {

// Plain ASCII: bytes outside printable ASCII in texts are written as \xNN.
// model gives the band limits for the display of non-numeric frequencies.
std::string DocumentToText(const CoreServices& s, const ModelState& model, const RadioDataRec& doc);

}  // namespace kv
