#pragma once
// The JSON form of a document, for the command line's dump and convert. Keys
// are the record's field names in storage order; fixed texts keep every byte
// (one code point U+0000..U+00FF per byte), so dat -> json -> dat is exact.
#include <string>
#include <string_view>

#include "document/RadioData.h"

namespace kv {

// Pretty-printed (2-space indent), ASCII only, ending with a newline.
std::string DocumentToJson(const RadioDataRec& doc);

struct JsonParseResult {
    bool ok = false;
    std::string field;  // path of the offending field ("Channels[3].RxFreq"), "(document)" for syntax
    std::string error;  // what is wrong, in English
};

// Strict: every field present with its type and range, texts of exactly their
// width, arrays of exactly their length, no unknown keys. out is replaced only
// on success.
JsonParseResult DocumentFromJson(std::string_view json, RadioDataRec& out);

}  // namespace kv
