#pragma once
// The differences between two documents, field by field in readable terms:
// channels matched by number, frequencies in MHz, tones by name, options in
// their units. Used by the command line's diff and the Compare window.
#include <optional>
#include <string>
#include <vector>

#include "document/RadioData.h"
#include "platform/FileSystem.h"
#include "settings/Language.h"

namespace kv {

enum class DiffChange { Changed, Added, Removed };

struct DocumentDifference {
    std::string section;         // "channel", "FM preset", "optional features", "DTMF memory", ...
    std::optional<int> number;   // channel, preset, slot, memory or line; none for a whole section
    std::string field;           // "Rx", "Tot", ...; empty when the entry itself is meant
    DiffChange change = DiffChange::Changed;
    std::string before;          // empty for an added entry
    std::string after;           // empty for a removed entry
    std::string changeText;      // "added" or "removed" in the words of the diff
    bool vfo = false;            // the VFO entry, which has no channel number to show

    // "channel 12", "VFO", "optional features".
    std::string Where() const;
    // "channel 12: Rx 435.02500 -> 435.05000", "channel 40: added".
    std::string Line() const;
};

// What changes from a to b, in document order. Texts compare without their
// padding; an empty FM preset's stale frequency and the order of the channel
// entries do not count. Empty when the documents are equal. Without a
// language the words are fixed English terms (the command line's output);
// with one, the language's texts for fields and list entries, as the editors
// show them.
std::vector<DocumentDifference> DiffDocuments(const RadioDataRec& a, const RadioDataRec& b,
                                              const Language* language = nullptr);

// One Line() per difference, each ending with a newline.
std::string DiffToText(const std::vector<DocumentDifference>& diff);
// {"equal": ..., "differences": [{"section", "number", "field", "change",
// "before", "after", "text"}, ...]}, ASCII, ending with a newline.
std::string DiffToJson(const std::vector<DocumentDifference>& diff);

// A document file read for comparison: a data file, or its JSON form when the
// name ends in ".json". On failure doc is empty and messageId names the
// language text to show (9002 unreadable, 9065 not a data file), with detail
// naming the offending JSON field when there is one.
struct ComparedFile {
    std::optional<RadioDataRec> doc;
    int messageId = 0;
    std::string detail;
};
ComparedFile ReadComparedFile(const FileSystem& fs, const std::string& path);

}  // namespace kv
