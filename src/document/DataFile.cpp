/*
 * Loads and saves packed data files through the transfer copy RadioDataTmp. Loads follow one path:
 * CheckFileTag (skipped for initialisation files), then ReadRecord with an optional soundness
 * check. The tag is then forced to kOwnVersion, RadioDataTmp is filled, the companion file is
 * loaded in factory test mode, and TakeFromTmp moves the result into the working document. A save
 * first commits the working document into the transfer copy, writes the companion and then the
 * record, and on failure puts both transfer copies back, along with the old companion where it
 * can. Every refusal returns before TakeFromTmp, so the working document is untouched.
 */
#include "document/DataFile.h"

#include <set>

#include "document/Codecs.h"

namespace kv {

bool IsValidVersionTag(const std::string& tag)
{
    const std::string t = StripText(tag);
    // The tag must be 4 characters after stripping, begin with "V" and have a rest that IsNumeric
    // accepts: "V200" passes, "V20" and "X200" fail, and "V1.5" also passes.
    return t.size() == 4 && t[0] == 'V' && IsNumeric(t.substr(1));
}

namespace {

std::string TagOf(const Bytes& bytes)
{
    std::string tag;
    // Takes at most the first 4 bytes, so a shorter file gives a shorter tag, which
    // IsValidVersionTag then refuses.
    for (std::size_t i = 0; i < 4 && i < bytes.size(); ++i) tag += static_cast<char>(bytes[i]);
    return tag;
}

// A record that cannot be shown without indexing out of bounds or merging two
// rows into one is refused like an unreadable file.
bool IsSoundRecord(const RadioDataRec& rec) { return !FindUnsoundField(rec); }

// Reads a whole record; nothing when the file is unreadable, short or unsound.
std::optional<RadioDataRec> ReadRecord(const FileSystem& fs, const std::string& path, bool checkChannels)
{
    const auto bytes = fs.Read(path, kRadioDataRecSize);
    // A file shorter than the record is refused rather than unpacked with fields missing.
    if (!bytes || bytes->size() < kRadioDataRecSize) return std::nullopt;
    RadioDataRec rec;
    UnpackRecord(bytes->data(), bytes->size(), rec);
    // Template loads pass checkChannels false because they drop the channel table anyway.
    if (checkChannels && !IsSoundRecord(rec)) return std::nullopt;
    return rec;
}

}  // namespace

std::optional<std::string> FindUnsoundField(const RadioDataRec& rec)
{
    // Checked before the loop so the loop never reads past the Channels array.
    if (rec.ChCount < 0 || rec.ChCount > kMaxChannelEntries) return "ChCount";
    std::set<int> seen;
    for (int i = 0; i < rec.ChCount; ++i) {
        const int n = rec.Channels[i].ChNum;
        // The set catches repeats: numbers 3, 7, 3 give "Channels[2].ChNum".
        if (n < 1 || n > kVfoChannel || !seen.insert(n).second)
            return "Channels[" + std::to_string(i) + "].ChNum";
    }
    return std::nullopt;
}

bool WriteRecordFile(FileSystem& fs, const std::string& path, const RadioDataRec& rec)
{
    Bytes bytes = PackRecord(rec);
    // Bytes past the record in an existing file are appended unchanged; an existing file that
    // cannot be read stops the write, so that tail is not lost.
    if (fs.Exists(path)) {
        const auto old = fs.Read(path);
        if (!old) return false;  // its tail could not be kept
        if (old->size() > kRadioDataRecSize)
            bytes.insert(bytes.end(), old->begin() + kRadioDataRecSize, old->end());
    }
    return fs.WriteReplacing(path, bytes);
}

bool CheckFileTag(DataFileEnv& env, DocumentState& doc, const std::string& path)
{
    // Only the first 4 bytes are read; an unreadable file gives 9002 before the tag is looked at.
    const auto head = env.fs.Read(path, 4);
    if (!head) {
        ShowMessage(env.services, kMsgFileError, PromptButtons::Ok, PromptIcon::Error);
        return false;
    }
    const std::string tag = TagOf(*head);
    if (!IsValidVersionTag(tag)) {
        // A refusal copies the working document's tag back into the transfer copy, so
        // RadioDataTmp.FileTag stays that of the open document.
        doc.RadioDataTmp.FileTag = doc.RadioData.FileTag;
        ShowMessage(env.services, kMsgBadFileTag, PromptButtons::Ok, PromptIcon::Error);
        return false;
    }
    // A tag the version table pairs with kOwnVersion is the only way this returns true.
    if (env.versions.Pairs(kOwnVersion, tag)) return true;

    const std::string question = VersionMessage(env.services.language, kOwnVersion, tag, 1);
    if (ShowText(env.services, 9062, question, PromptButtons::YesNo, PromptIcon::Question) == PromptAnswer::Yes) {
        if (!env.versions.HandlerOf(tag)) {
            ShowMessage(env.services, 9063, PromptButtons::Ok, PromptIcon::Error);
        } else {
            // beforeHandOver is optional; without it the hand-over goes ahead right after the
            // question.
            const auto beforeLeaving = [&] { return !env.beforeHandOver || env.beforeHandOver(path); };
            const HandOver result =
                env.process ? SwitchToVersion(env.services, env.versions, env.rootFolder, env.programName, tag,
                                              *env.process, env.closePort, beforeLeaving)
                            : HandOver::NotStarted;
            // The hand-over ends this process; getting here means it could not start.
            if (result == HandOver::NotStarted)
                ShowMessage(env.services, kMsgFileError, PromptButtons::Ok, PromptIcon::Error);
        }
    }
    // Reached after No, a missing handler or a hand-over that did not start; the file is refused
    // in each case.
    doc.RadioDataTmp.FileTag = doc.RadioData.FileTag;
    return false;
}

bool OpenDataFile(DataFileEnv& env, DocumentState& doc, const std::string& path)
{
    if (!CheckFileTag(env, doc, path)) return false;
    auto rec = ReadRecord(env.fs, path, true);
    if (!rec) {
        ShowMessage(env.services, kMsgFileError, PromptButtons::Ok, PromptIcon::Error);
        return false;
    }
    // Once the tag check has accepted the file, the loaded record is stamped kOwnVersion whatever
    // tag it carried.
    rec->FileTag = kOwnVersion;
    doc.RadioDataTmp = *rec;
    if (doc.Factory.TestMode) LoadCompanion(env.fs, path, doc.Factory);
    // The working document changes only here, after every step that can refuse the file.
    TakeFromTmp(doc, env.services.views);
    doc.FileName = path;
    doc.Untitled = false;
    return true;
}

bool SaveDataFile(DataFileEnv& env, DocumentState& doc, const std::string& path)
{
    // Both transfer copies are kept so a failed save can undo CommitToTmp; DocumentMatchesTmp then
    // still sees the document as modified.
    const RadioDataRec previousTmp = doc.RadioDataTmp;
    const auto previousTestTmp = doc.Factory.TestDataTmp;
    CommitToTmp(doc);

    // The companion first: a failure there leaves both old files, so a new
    // data file never sits beside stale test data unreported. When the data
    // file then fails, the old companion is put back where it can be.
    const bool withCompanion = doc.Factory.TestMode;
    const std::string companion = CompanionPath(path);
    // The old companion bytes are read before anything is written; if they cannot be read there is
    // nothing to restore.
    const auto oldCompanion =
        withCompanion && env.fs.Exists(companion) ? env.fs.Read(companion) : std::optional<Bytes>();
    const bool companionOk = !withCompanion || SaveCompanion(env.fs, path, doc.Factory);
    const bool ok = companionOk && WriteRecordFile(env.fs, path, doc.RadioDataTmp);
    // Restored only when the companion was written and the data file then failed; a failed
    // companion write leaves the old one in place.
    if (!ok && withCompanion && companionOk && oldCompanion) env.fs.WriteReplacing(companion, *oldCompanion);
    if (!ok) {
        doc.RadioDataTmp = previousTmp;
        doc.Factory.TestDataTmp = previousTestTmp;
        ShowMessage(env.services, kMsgFileError, PromptButtons::Ok, PromptIcon::Error);
        return false;
    }
    doc.FileName = path;
    doc.Untitled = false;
    return true;
}

void LoadInitFile(DataFileEnv& env, DocumentState& doc, const std::string& path, bool keepAll)
{
    // Initialisation loads skip CheckFileTag and report nothing; a missing, short or unsound file
    // just commits the current document as the transfer copy.
    auto rec = ReadRecord(env.fs, path, true);
    if (!rec) {
        CommitToTmp(doc);
        return;
    }
    // Without keepAll only channel 1 and the VFO channel are kept, in that order, wherever they
    // sat in the file; a file with channels 5, VFO, 1 gives 1, VFO.
    if (!keepAll) {
        RadioDataRec kept = *rec;
        int count = 0;
        for (int wanted : {1, kVfoChannel})
            if (const auto i = FindChannel(*rec, wanted)) kept.Channels[count++] = rec->Channels[*i];
        kept.ChCount = static_cast<Integer>(count);
        rec = kept;
    }
    rec->FileTag = kOwnVersion;
    // For kModelRV450M the PF1 key values are fixed, whatever the file holds.
    if (doc.Model.ModelCode == kModelRV450M) {
        rec->OptFeatures.PF1Long = 1;
        rec->OptFeatures.PF1Short = 4;
    }
    doc.RadioDataTmp = *rec;
    if (doc.Factory.TestMode) LoadCompanion(env.fs, path, doc.Factory);
    TakeFromTmp(doc, env.services.views);
}

void LoadTemplateFile(DataFileEnv& env, DocumentState& doc, const std::string& path)
{
    // A missing fallback file is passed over: the defaults stand.
    if (!env.fs.Exists(path)) return;
    if (!CheckFileTag(env, doc, path)) return;
    auto rec = ReadRecord(env.fs, path, false);
    if (!rec) {
        ShowMessage(env.services, kMsgFileError, PromptButtons::Ok, PromptIcon::Error);
        return;
    }
    rec->FileTag = kOwnVersion;
    // The template's channels are dropped and the current model kept, so only its settings carry
    // over; BuildDefaultDocument then rebuilds the channels.
    rec->ChCount = 0;
    rec->Model = doc.RadioData.Model;
    doc.RadioDataTmp = *rec;
    if (doc.Factory.TestMode) LoadCompanion(env.fs, path, doc.Factory);
    TakeFromTmp(doc, env.services.views);
}

}  // namespace kv
