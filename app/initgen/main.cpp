// Builds a shipped initialisation file (.dat) from its readable description,
// with the same document and data-file code the program uses.
//
// Description lines ('#' starts a comment):
//   model RV450M | RV450
//   band 420 - 490 MHz
//   set <Record.Field> <integer>          e.g. set OptFeatures.SquelchLevel 3
//   text <Record.Field> <text...>         e.g. text OptFeatures.PowerOnText WELCOME, text EmbMsg.Line[0] HELLO
//   channel <n|VFO> <rx MHz> [offset +5.0|-5.0] [rxtone T] [txtone T] [name S]
//           [power 0..2] [bandwidth 0..2] [scanskip 0|1]
//   fm <1..20> <MHz>
//   dtmf <1..16> <digits>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "document/Codecs.h"
#include "document/DataFile.h"
#include "document/DefaultDocument.h"

namespace {

// Stands in for the dialogs that the document code may raise. Each message is written to stderr,
// marks the run as failed and is answered Cancel, and every file request is refused, so the tool
// never waits for a user.
class SilentPrompt : public kv::UserPrompt {
public:
    kv::PromptAnswer Show(const kv::PromptMessage& m) override
    {
        std::cerr << "kvcps-initgen: message " << m.textId << " " << m.text << "\n";
        failed = true;
        return kv::PromptAnswer::Cancel;
    }
    std::optional<std::string> AskFile(const kv::FileDialogRequest&) override { return std::nullopt; }
    bool failed = false;
};

// Sets a field of the record by its dotted name, through the record's own field list.
struct FieldSetter {
    std::string path;
    std::string value;
    bool isText = false;
    bool done = false;
    std::string prefix;

    // VisitFields calls this once per field with the field's own name, and `full` joins that name
    // to the enclosing records' names: field Line[0] inside EmbMsg gives EmbMsg.Line[0]. Only a
    // text field can match a `text` line, and only an integer field a `set` line; fields of other
    // types are passed over.
    template <class T>
    void operator()(const char* name, T& field)
    {
        const std::string full = prefix.empty() ? name : prefix + "." + name;
        if constexpr (kv::FieldRecord<T>) {
            // The prefix is put back after the nested record, so the record's later siblings are
            // named from the outer level again.
            const std::string saved = prefix;
            prefix = full;
            T::VisitFields(field, *this);
            prefix = saved;
        } else if constexpr (kv::IsStdArray<T>::value) {
            // Each element is visited under the array's name with its index appended, and it
            // reaches the branches above under that name.
            for (std::size_t i = 0; i < field.size(); ++i)
                (*this)((std::string(name) + "[" + std::to_string(i) + "]").c_str(), field[i]);
        } else if constexpr (kv::kIsFixedText<T>) {
            if (full == path && isText) { field = value; done = true; }
        } else if constexpr (std::is_integral_v<T>) {
            // std::stoi throws for a value that is not a number, and main reports that as an error
            // on the current description line.
            if (full == path && !isText) { field = static_cast<T>(std::stoi(value)); done = true; }
        }
    }
};

// Chooses the step flag from the frequency's digit string. A value divisible by 500 gives 0 (5
// kHz); otherwise a value divisible by 625 gives 1 (6.25 kHz). A value on both rasters, such as a
// multiple of 2500, takes 0 because 500 is tried first.
int StepFlagOf(const std::string& record)
{
    const long digits = std::stol(record);
    if (digits % 500 == 0) return 0;
    if (digits % 625 == 0) return 1;
    throw std::runtime_error("frequency " + record + " is on neither the 5 kHz nor the 6.25 kHz raster");
}

void AddChannel(kv::DataFileEnv& env, kv::DocumentState& doc, std::istringstream& in)
{
    std::string num, rx;
    in >> num >> rx;
    const int chNum = num == "VFO" ? kv::kVfoChannel : std::stoi(num);
    kv::RadioDataRec& d = doc.RadioData;
    // A channel number that is already present is removed first, so a later channel line for the
    // same number replaces the earlier one.
    if (auto i = kv::FindChannel(d, chNum)) kv::RemoveChannelAt(d, *i);
    kv::AppendChannel(d, doc.Model, env.services.views, chNum, kv::NormalizeFreq(env.services, doc.Model, rx, true));
    // The appended channel is taken to be the last of the ChCount entries.
    kv::ChInfoRec& ch = d.Channels[d.ChCount - 1];
    ch.RxStep625 = static_cast<kv::Integer>(StepFlagOf(ch.RxFreq.Str()));
    std::string key, value;
    // The rest of the line is read as key and value pairs of one word each, so a name cannot
    // contain spaces, and an unknown key stops the whole run.
    while (in >> key >> value) {
        if (key == "offset") {
            int dir = 0;
            ch.Offset = kv::TxFromDisplay(env.services, doc.Model, ch.RxFreq.Str(), value, true, ch.Offset.Str(), dir);
            ch.ShiftDir = static_cast<kv::Byte>(dir);
            // The transmit step flag comes from the stored Offset field, in the same way as the
            // receive flag comes from RxFreq.
            ch.TxStep625 = static_cast<kv::Integer>(StepFlagOf(ch.Offset.Str()));
        } else if (key == "rxtone" || key == "txtone") {
            const int index = kv::ToneIndexOf(value);
            if (index < 0) throw std::runtime_error("unknown tone " + value);
            (key == "rxtone" ? ch.RxTone : ch.TxTone) = static_cast<kv::Integer>(index);
        } else if (key == "name") {
            ch.ChName = value;
        } else if (key == "power") {
            ch.TxPower = static_cast<kv::Integer>(std::stoi(value));
        } else if (key == "bandwidth") {
            ch.Bandwidth = static_cast<kv::Integer>(std::stoi(value));
        } else if (key == "scanskip") {
            ch.ScanSkip = static_cast<kv::Integer>(std::stoi(value));
        } else {
            throw std::runtime_error("unknown channel setting " + key);
        }
    }
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::cerr << "usage: kvcps-initgen DESCRIPTION.txt OUT.dat\n";
        return 2;
    }
    SilentPrompt prompt;
    kv::ViewNotifier views;
    kv::Language language;
    kv::VersionTable versions = kv::ShippedVersionTable();
    kv::DataFileEnv env{kv::CoreServices{prompt, views, language}, kv::RealFileSystem(), versions, "", "", nullptr, {}, {}};
    kv::DocumentState doc;

    std::ifstream file(argv[1]);
    if (!file) {
        std::cerr << "kvcps-initgen: cannot read " << argv[1] << "\n";
        return 1;
    }
    std::string line;
    int lineNo = 0;
    bool built = false;
    try {
        while (std::getline(file, line)) {
            ++lineNo;
            if (const auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
            std::istringstream in(line);
            std::string cmd;
            // Lines that are blank or hold only a comment are skipped.
            if (!(in >> cmd)) continue;
            // Model and band lines change the model and re-derive its band limits. Only those
            // given before the first line of any other kind shape the default document, which is
            // built just once.
            if (cmd == "model" || cmd == "band") {
                std::string rest;
                std::getline(in >> std::ws, rest);
                if (cmd == "model") doc.Model.ModelCode = rest;
                else doc.Model.BandText = kv::StripText(rest);
                kv::SetBandLimits(doc.Model);
                continue;
            }
            // The first line of any other kind builds the defaults. Channel 1 and the VFO channel
            // are then removed, so the description's own channel lines set them.
            if (!built) {
                // No Init folder: the plain defaults of the model and band.
                kv::BuildDefaultDocument(env, doc, "", kv::CivilDate{}, false);
                kv::RemoveChannelNum(doc.RadioData, 1);
                kv::RemoveChannelNum(doc.RadioData, kv::kVfoChannel);
                built = true;
            }
            if (cmd == "set" || cmd == "text") {
                FieldSetter setter;
                in >> setter.path;
                // The value is the rest of the line with leading blanks skipped, so a text value
                // may contain spaces.
                std::getline(in >> std::ws, setter.value);
                setter.isText = cmd == "text";
                // Paths are matched from the top-level fields of RadioData. A path that names no
                // field of the right kind ends the run.
                kv::RadioDataRec::VisitFields(doc.RadioData, setter);
                if (!setter.done) throw std::runtime_error("no field " + setter.path);
            } else if (cmd == "channel") {
                AddChannel(env, doc, in);
            } else if (cmd == "fm") {
                int n;
                std::string mhz;
                in >> n >> mhz;
                // at() throws for a number outside the FM list, and main reports that with the
                // line number.
                auto& fm = doc.RadioData.FMChannels.at(n - 1);
                fm.Empty = 0;
                char digits[16];
                // The frequency is stored as MHz times 100000 in eight digits with leading zeros:
                // 98.1 becomes 9810000 and then 09810000.
                std::snprintf(digits, sizeof digits, "%08ld", std::lround(std::stod(mhz) * 100000));
                fm.Freq = digits;
            } else if (cmd == "dtmf") {
                int n;
                std::string digits;
                in >> n >> digits;
                auto& m = doc.RadioData.DTMF.Memory.at(n - 1);
                // Len holds the number of digit characters given.
                m.Len = static_cast<kv::Integer>(digits.size());
                m.Code = digits;
            } else {
                throw std::runtime_error("unknown line " + cmd);
            }
        }
        if (!built) throw std::runtime_error("no document lines");
        // Channel references are reconciled once, after every channel line has been applied.
        kv::ReconcileChannelRefs(doc.RadioData, views);
    } catch (const std::exception& e) {
        // lineNo still holds the line being processed, so the message points at the offending
        // description line.
        std::cerr << argv[1] << ":" << lineNo << ": " << e.what() << "\n";
        return 1;
    }
    // A message shown while building stops the save and fails the run. Otherwise only
    // SaveDataFile's own result decides the exit code.
    if (prompt.failed || !kv::SaveDataFile(env, doc, argv[2])) return 1;
    return 0;
}
