#pragma once
// The two copies of the document and the operations that keep a document
// consistent: channel lookup, append and removal, the option fields that name
// channels, the ID length rule, and the comparison behind "modified".
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "document/Bands.h"
#include "document/RadioData.h"
#include "document/RadioInfo.h"
#include "factory/TestData.h"
#include "platform/ViewNotifier.h"
#include "settings/Language.h"

namespace kv {

constexpr int kExtraTestFreqCount = 5;

struct DocumentState {
    RadioDataRec RadioData;      // working copy, edited in place by every view
    RadioDataRec RadioDataTmp;   // transfer copy: the last stored state
    ModelState Model;            // current model and band
    RadioInfoRec RadioInfo;
    std::array<TestFreqRec, kExtraTestFreqCount> ExtraTestFreqs{};
    FactoryState Factory;
    std::string FileName = "new.dat";
    bool Untitled = true;
    bool InitializeFlag = false;  // keep-all flag of the Init command
};

// Index of the entry with that ChNum among entries 0..ChCount-1.
std::optional<int> FindChannel(const RadioDataRec& doc, int chNum);
bool IsChannelUsed(const RadioDataRec& doc, int chNum);
bool IsChannelScanned(const RadioDataRec& doc, int chNum);

// Adds channel chNum at the end with the display frequency freqDisplay, then
// reconciles the option fields. Does nothing when the list is full, the
// number is outside 1..129 or already present.
void AppendChannel(RadioDataRec& doc, const ModelState& model, ViewNotifier& views, int chNum,
                   const std::string& freqDisplay);
// Removes the entry at index (callers reconcile afterwards).
void RemoveChannelAt(RadioDataRec& doc, int index);
void RemoveChannelNum(RadioDataRec& doc, int chNum);
void ReconcileChannelRefs(RadioDataRec& doc, ViewNotifier& views);
// The own ID code length of the signalling: 3 digits when it is on, else up to 10.
Integer IdLengthFor(const DTMFRec& dtmf);
void ApplyIdLengthRule(RadioDataRec& doc, ViewNotifier& views);

void CommitToTmp(DocumentState& state);
void TakeFromTmp(DocumentState& state, ViewNotifier& views);
bool DocumentMatchesTmp(const DocumentState& state);

// Value lists of the option editors, as the texts the lists show.
std::vector<std::string> PriorityChannelList(const RadioDataRec& doc, const Language& language);
std::vector<std::string> WorkChannelList(const RadioDataRec& doc);
std::vector<std::string> FMWorkChannelList(const RadioDataRec& doc);
std::vector<std::string> AutoDialMemoryList(const RadioDataRec& doc, const Language& language);

constexpr int kNoneEntryText = 14013;

}  // namespace kv
