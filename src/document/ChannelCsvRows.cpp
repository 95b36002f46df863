/*
 * Writes parsed rows into a copy of the document one field at a time through StoreCellValue, the
 * same path a typed value takes, so its band, raster and dependency rules apply. StoreRows makes
 * the copy and runs a RowImporter over each row. In Replace mode it then deletes memory channels
 * the rows do not list, and finally assigns the copy back. For each row, RowImporter stores the
 * receive frequency first and stops if none results; the other fields follow in a set order. Each
 * value the store refuses, moves, cuts or filters adds a CsvNote, and QuietPrompt answers every
 * store message with Ok.
 */
#include "document/ChannelCsvRows.h"

#include <set>

#include "document/ChannelStore.h"
#include "document/Document.h"
#include "settings/Services.h"

namespace kv::csv {

namespace {

// Swallows the store path's messages: import reports instead of asking.
class QuietPrompt : public UserPrompt {
public:
    PromptAnswer Show(const PromptMessage& message) override
    {
        // Only messages with text id 9021 are counted. StoreTx compares clamps before and after a
        // store to decide on a Clamped note.
        if (message.textId == 9021) ++clamps;
        return PromptAnswer::Ok;
    }
    std::optional<std::string> AskFile(const FileDialogRequest&) override { return std::nullopt; }
    int clamps = 0;
};

class RowImporter {
public:
    // services_ uses prompt_ and views_, and both envs use services_. The member order below
    // decides that these are built first.
    RowImporter(RadioDataRec& doc, const CsvImportEnv& env, std::vector<CsvNote>& notes)
        : doc_(doc), env_(env), notes_(notes), services_{prompt_, views_, env.language},
          freqEnv_{services_, env.model, false}, offsetEnv_{services_, env.model, true}
    {
        // The three power level texts of the current language, at consecutive ids from 14014, are
        // lowered for comparison in PowerLevel.
        for (int i = 0; i < 3; ++i) powerNames_[static_cast<std::size_t>(i)] = Lower(LangText(env.language, 14014 + i));
    }

    // Stores one row into channel n; false when the row could not be stored.
    bool Store(const Record& r, const ColumnMap& map, int n)
    {
        // record_ and map_ point at the caller's objects and are valid only during this call.
        record_ = &r;
        map_ = &map;
        line_ = r.line;
        channel_ = n;
        // Without a stored receive frequency the row stops here. The later steps dereference
        // Channel() without a check and rely on StoreRx having left a channel.
        if (!StoreRx()) return false;
        StoreTx();
        StoreName();
        StoreTones();
        StoreChoices();
        StoreIdCode();
        return true;
    }

    // Replace: a channel the file does not list goes through the store path's delete.
    bool Remove(int n)
    {
        // An empty receive frequency goes through the store path's delete. The store may keep the
        // channel, so success is read back from the document.
        StoreCellValue(doc_, freqEnv_, n, kFieldRxFreq, "");
        return !FindChannel(doc_, n);
    }

private:
    // The cell of a column; nothing when the text has no such column.
    std::optional<std::string> Cell(Col c) const
    {
        // Nothing when the header lacks the column; an empty string when this row is shorter than
        // the header.
        const int i = (*map_)[static_cast<std::size_t>(c)];
        if (i < 0) return std::nullopt;
        const auto& cells = record_->cells;
        return static_cast<std::size_t>(i) < cells.size() ? cells[static_cast<std::size_t>(i)] : std::string();
    }
    std::string CellOr(Col c, std::string fallback) const
    {
        auto v = Cell(c);
        return v && !v->empty() ? *v : fallback;
    }
    void Note(Col c, CsvAction action, std::string given, std::string stored = {})
    {
        notes_.push_back({line_, channel_, ChannelCsvColumns()[static_cast<std::size_t>(c)], action, std::move(given),
                          std::move(stored)});
    }
    ChInfoRec* Channel()
    {
        const auto i = FindChannel(doc_, channel_);
        return i ? &doc_.Channels[static_cast<std::size_t>(*i)] : nullptr;
    }
    void Put(const ChannelEnv& env, int field, const std::string& value)
    {
        StoreCellValue(doc_, env, channel_, field, value);
    }
    void PutInt(int field, Integer current, int wanted)
    {
        // The value is stored only when it differs from the current one, so an unchanged field
        // never goes through the store path.
        if (current != wanted) Put(freqEnv_, field, std::to_string(wanted));
    }

    bool StoreRx()
    {
        const std::string given = Cell(cFrequency).value_or("");
        const auto mhz = PlainDecimal(given);
        if (!mhz) {
            Note(cFrequency, CsvAction::Refused, given);
            return false;
        }
        const ChInfoRec* ch = Channel();
        const auto current = ch ? RxUnits(*ch) : std::nullopt;
        // Units times 10 are compared with Hz. For "446.00625", 44600625 * 10 equals 446006250, so
        // nothing is stored.
        if (!current || *current * 10 != Hz(*mhz)) Put(offsetEnv_, kFieldRxFreq, std::string(TrimBlanks(given)));
        // Looked up again, because before the store the channel may not have existed.
        ch = Channel();
        const auto stored = ch ? RxUnits(*ch) : std::nullopt;
        if (!stored) {
            Note(cFrequency, CsvAction::Refused, given);
            return false;
        }
        // Outside the band counts as clamped. Inside the band, any difference between the stored
        // and given value counts as snapped onto the raster.
        if (*mhz < env_.model.BandLow || *mhz > env_.model.BandHigh)
            Note(cFrequency, CsvAction::Clamped, given, Mhz6(*stored));
        else if (*stored * 10 != Hz(*mhz))
            Note(cFrequency, CsvAction::Snapped, given, Mhz6(*stored));
        return true;
    }

    std::string TxText(const ChInfoRec& ch) const
    {
        const int shift = ShiftOf(ch);
        return std::string(shift == 1 ? "-" : shift == 2 ? "+" : "") + Mhz6(OffsetUnits(ch));
    }

    void StoreTx()
    {
        const std::string duplex = Lower(Cell(cDuplex).value_or(""));
        std::string shift;
        bool inhibit = false;
        // With "off", the sign comes from the TxShift column, where export keeps it. An unreadable
        // sign is noted and treated as no shift.
        if (duplex == "off") {
            inhibit = true;
            shift = Cell(cTxShift).value_or("");
            if (shift != "" && shift != "+" && shift != "-") {
                Note(cTxShift, CsvAction::Refused, shift);
                shift.clear();
            }
        } else if (duplex == "" || duplex == "+" || duplex == "-") {
            shift = duplex;
        } else if (duplex != "split") {
            Note(cDuplex, CsvAction::Refused, Cell(cDuplex).value_or(""));
            // An unknown Duplex leaves inhibit, shift and offset as they are.
            return;
        }
        PutInt(kFieldTxInhibit, Channel()->TxInhibit, inhibit ? 1 : 0);

        const std::string given = CellOr(cOffset, "0");
        const auto mhz = PlainDecimal(given);
        // Offsets have two digits of MHz; a transmit frequency is a frequency.
        if (!mhz || (duplex != "split" && *mhz >= 100)) {
            Note(cOffset, CsvAction::Refused, given);
            return;
        }
        if (duplex == "split") {
            Put(freqEnv_, kFieldTx, std::string(TrimBlanks(given)));
            const ChInfoRec& ch = *Channel();
            const long long rx = RxUnits(ch).value_or(0);
            // The transmit frequency is read back as rx plus or minus the offset. For example, rx
            // 44600625 with shift 2 and offset 500000 gives 45100625, shown as "451.006250".
            const long long tx = rx + (ShiftOf(ch) == 2 ? 1 : ShiftOf(ch) == 1 ? -1 : 0) * OffsetUnits(ch);
            if (*mhz < env_.model.BandLow || *mhz > env_.model.BandHigh)
                Note(cOffset, CsvAction::Clamped, given, Mhz6(tx));
            else if (tx * 10 != Hz(*mhz))
                Note(cOffset, CsvAction::Snapped, given, Mhz6(tx));
            return;
        }
        const int wantedShift = shift == "+" ? 2 : shift == "-" ? 1 : 0;
        const ChInfoRec* ch = Channel();
        // Nothing is stored when the shift and offset already match.
        if (ShiftOf(*ch) == wantedShift && OffsetUnits(*ch) * 10 == Hz(*mhz)) return;
        const int clampsBefore = prompt_.clamps;
        Put(offsetEnv_, kFieldTx, shift + std::string(TrimBlanks(given)));
        ch = Channel();
        // A clamp is seen only through the prompt count, because the stored text is the offset and
        // not the given value.
        if (prompt_.clamps != clampsBefore) Note(cOffset, CsvAction::Clamped, shift + given, TxText(*ch));
        else if (OffsetUnits(*ch) * 10 != Hz(*mhz)) Note(cOffset, CsvAction::Snapped, shift + given, TxText(*ch));
    }

    // The name editor's rule: a-z become A-Z, anything but A-Z and 0-9 is
    // left out, then the name is cut to five characters.
    void StoreName()
    {
        const std::string given = Cell(cName).value_or("");
        std::string kept;
        std::size_t chars = 0;
        for (std::size_t i = 0; i < given.size(); ++i) {
            char c = given[i];
            // Only UTF-8 lead bytes are counted, so "Café1" is 5 characters. It keeps "CAF1", and
            // the length difference raises a Dropped note.
            if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++chars;   // count characters, not bytes
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
            if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) kept += c;
        }
        // For example, "REPEATER1" is stored as "REPEA" with a Cut note.
        const std::string name = kept.substr(0, 5);
        if (kept.size() != chars) Note(cName, CsvAction::Dropped, given, kept);
        if (kept.size() > name.size()) Note(cName, CsvAction::Cut, kept, name);
        if (StripText(Channel()->ChName.Str()) != name) Put(freqEnv_, kFieldName, name);
    }

    // The decode and encode tone index the row asks for; nothing when a value
    // is not in the tone list (noted).
    std::optional<std::pair<int, int>> WantedTones()
    {
        const std::string tone = Lower(Cell(cTone).value_or(""));
        // A bad polarity is refused only when the tone mode uses DCS; otherwise both sides read
        // 'N'.
        const std::string polarity = Lower(CellOr(cDtcsPolarity, "NN"));
        if (polarity.size() != 2 || (polarity[0] != 'n' && polarity[0] != 'r') ||
            (polarity[1] != 'n' && polarity[1] != 'r')) {
            if (tone == "dtcs" || tone == "cross") {
                Note(cDtcsPolarity, CsvAction::Refused, Cell(cDtcsPolarity).value_or(""));
                return std::nullopt;
            }
        }
        const char txPol = polarity.size() == 2 && polarity[0] == 'r' ? 'R' : 'N';
        const char rxPol = polarity.size() == 2 && polarity[1] == 'r' ? 'R' : 'N';
        bool failed = false;
        // Each lambda notes a refused value, sets failed and returns 0, so one row can collect
        // several notes.
        const auto ctcss = [&](Col c) {
            const std::string v = Cell(c).value_or("");
            const auto i = CtcssIndex(v);
            if (!i) {
                Note(c, CsvAction::Refused, v);
                failed = true;
            }
            return i.value_or(0);
        };
        const auto dcs = [&](Col c, char pol) {
            const std::string v = Cell(c).value_or("");
            const auto i = DcsIndex(v, pol);
            if (!i) {
                Note(c, CsvAction::Refused, v);
                failed = true;
            }
            return i.value_or(0);
        };
        int rx = 0, tx = 0;
        if (tone == "tone") {
            tx = ctcss(cRToneFreq);
        } else if (tone == "tsql") {
            tx = rx = ctcss(cCToneFreq);
        } else if (tone == "dtcs") {
            tx = dcs(cDtcsCode, txPol);
            // When the transmit code failed, the same cell is not read again, so only one note is
            // written.
            if (!failed) rx = dcs(cDtcsCode, rxPol);
        } else if (tone == "cross") {
            const std::string cross = Lower(Cell(cCrossMode).value_or(""));
            const auto arrow = cross.find("->");
            const std::string from = arrow == std::string::npos ? "?" : cross.substr(0, arrow);
            const std::string to = arrow == std::string::npos ? "?" : cross.substr(arrow + 2);
            // An empty side means no tone on that side, but both sides empty is refused. For
            // example, "tone->" gives only a transmit CTCSS tone.
            const bool known = (from == "tone" || from == "dtcs" || from.empty()) &&
                               (to == "tone" || to == "dtcs" || to.empty()) && !(from.empty() && to.empty());
            if (!known) {
                Note(cCrossMode, CsvAction::Refused, Cell(cCrossMode).value_or(""));
                return std::nullopt;
            }
            if (from == "tone") tx = ctcss(cRToneFreq);
            if (from == "dtcs") tx = dcs(cDtcsCode, txPol);
            if (to == "tone") rx = ctcss(cCToneFreq);
            if (to == "dtcs") rx = dcs(cRxDtcsCode, rxPol);
        } else if (!tone.empty()) {
            Note(cTone, CsvAction::Refused, Cell(cTone).value_or(""));
            return std::nullopt;
        }
        // Any refused tone value leaves both tones as they are.
        if (failed) return std::nullopt;
        return std::pair{rx, tx};
    }

    // Storing one tone copies it to the other while both are off; the order
    // below ends with the pair asked for in every case.
    void StoreTones()
    {
        const auto wanted = WantedTones();
        if (!wanted) return;
        const auto [rx, tx] = *wanted;
        // Example: from 0/0, wanting rx 5 and tx 7, step 0 stores rx 5, which is copied to tx
        // (5/5). Step 1 stores tx 7. Step 2 finds the pair and returns.
        for (int step = 0; step < 3; ++step) {
            const ChInfoRec& ch = *Channel();
            if (ch.RxTone == rx && ch.TxTone == tx) return;
            if (step != 1 && ch.RxTone != rx) Put(freqEnv_, kFieldRxTone, std::to_string(rx));
            else Put(freqEnv_, kFieldTxTone, std::to_string(tx));
        }
    }

    std::optional<int> PowerLevel(const std::string& given) const
    {
        const std::string v = Lower(given);
        // An empty Power cell means level 2, High.
        if (v.empty()) return 2;
        static constexpr const char* kNames[] = {"low", "mid", "high"};
        for (int i = 0; i < 3; ++i)
            if (v == kNames[i] || v == powerNames_[static_cast<std::size_t>(i)]) return i;
        std::string number = v;
        // A trailing "w" is dropped, so "5W" gives 5 and level 2. "1.5" gives level 0 and "3w"
        // gives level 1.
        if (!number.empty() && number.back() == 'w') number.pop_back();
        const auto watts = PlainDecimal(number);
        if (!watts) return std::nullopt;
        return *watts < 2 ? 0 : *watts < 4 ? 1 : 2;
    }

    // An own column: empty or missing is 0; otherwise a number in range.
    std::optional<int> Own(Col c, int high)
    {
        // Missing or empty reads as "0"; a value outside 0..high is noted and skipped.
        const std::string v = CellOr(c, "0");
        const auto n = IntegerIn(v, 0, high);
        if (!n) Note(c, CsvAction::Refused, v);
        return n;
    }

    void StoreChoices()
    {
        const std::string power = Cell(cPower).value_or("");
        if (const auto level = PowerLevel(power)) PutInt(kFieldPower, Channel()->TxPower, *level);
        else Note(cPower, CsvAction::Refused, power);

        const std::string skip = Lower(Cell(cSkip).value_or(""));
        // Only empty or "s", in any case, is accepted.
        if (skip == "" || skip == "s") PutInt(kFieldScanSkip, Channel()->ScanSkip, skip == "s" ? 1 : 0);
        else Note(cSkip, CsvAction::Refused, Cell(cSkip).value_or(""));

        // Our own column keeps the middle bandwidth, which the generic layout
        // calls NFM; a column of that name from elsewhere may mean something else.
        if (const auto b = IntegerIn(Cell(cBandwidth).value_or(""), 0, 2)) {
            PutInt(kFieldBandwidth, Channel()->Bandwidth, *b);
        } else {
            const std::string mode = Lower(Cell(cMode).value_or(""));
            if (mode == "" || mode == "fm" || mode == "nfm")
                PutInt(kFieldBandwidth, Channel()->Bandwidth, mode == "nfm" ? 2 : 0);
            else Note(cMode, CsvAction::Refused, Cell(cMode).value_or(""));
        }

        // Busy lockout last: the tone, signalling and reverse settings decide what it may be.
        const struct {
            Col col;
            int field;
            int high;
            Integer ChInfoRec::*member;
        } fields[] = {
            {cOptSignal, kFieldOptSignal, 1, &ChInfoRec::OptSignal},
            {cSigRelation, kFieldSigRelation, 1, &ChInfoRec::SigRelation},
            {cPttId, kFieldPttId, 3, &ChInfoRec::PttId},
            {cRevTalk, kFieldRevTalk, 1, &ChInfoRec::RevTalk},
            {cCallMem, kFieldCallMem, kDtmfMemoryCount, &ChInfoRec::CallMem},
            {cScramble, kFieldScramble, 1, &ChInfoRec::Scramble},
            {cTalkaround, kFieldTalkaround, 1, &ChInfoRec::Talkaround},
            {cReverse, kFieldReverse, 1, &ChInfoRec::Reverse},
            {cWhisper, kFieldWhisper, 1, &ChInfoRec::Whisper},
            {cCompander, kFieldCompander, 1, &ChInfoRec::Compander},
            {cBusyLock, kFieldBusyLock, 3, &ChInfoRec::BusyLock},
        };
        // Each field is stored only when its value is in range and differs from the current one.
        for (const auto& f : fields)
            if (const auto v = Own(f.col, f.high)) PutInt(f.field, Channel()->*f.member, *v);
        const Integer busy = Channel()->BusyLock;
        // FixBusyLock may change the stored value. The note then shows the value the row led to
        // and the value that remains.
        FixBusyLock(doc_, channel_);
        if (Channel()->BusyLock != busy)
            Note(cBusyLock, CsvAction::Refused, std::to_string(busy), std::to_string(Channel()->BusyLock));
    }

    void StoreIdCode()
    {
        // An empty or missing cell is read as "000". Non-digits are left out with a Dropped note.
        const std::string given = CellOr(cIdCode, "000");
        std::string digits;
        for (char c : given)
            if (c >= '0' && c <= '9') digits += c;
        if (digits.size() != given.size()) Note(cIdCode, CsvAction::Dropped, given, digits);
        const ChInfoRec& ch = *Channel();
        // The code is cut to the channel's IdLen when that is 1..10, and to 10 otherwise.
        const std::size_t length = ch.IdLen >= 1 && ch.IdLen <= 10 ? static_cast<std::size_t>(ch.IdLen) : 10;
        if (digits.size() > length) {
            Note(cIdCode, CsvAction::Cut, digits, digits.substr(0, length));
            digits.resize(length);
        }
        if (StripText(ch.IdCode.Str()) != digits) Put(freqEnv_, kFieldIdCode, digits);
    }

    RadioDataRec& doc_;
    const CsvImportEnv& env_;
    std::vector<CsvNote>& notes_;
    // prompt_ and views_ are declared before services_, and services_ before both envs, as their
    // construction requires.
    QuietPrompt prompt_;
    ViewNotifier views_;
    CoreServices services_;
    ChannelEnv freqEnv_;
    ChannelEnv offsetEnv_;
    const Record* record_ = nullptr;
    const ColumnMap* map_ = nullptr;
    int line_ = 0;
    int channel_ = 0;
    std::array<std::string, 3> powerNames_;   // the power list of the current language
};

}  // namespace

// Stores the rows at their channel numbers; the numbers are already checked.
CsvImport StoreRows(RadioDataRec& doc, const CsvImportEnv& env, const std::vector<Record>& rows,
                    const ColumnMap& map, const std::vector<int>& numbers, CsvMode mode)
{
    CsvImport result;
    // Every row is written into work. doc is assigned only at the end, so it changes in one step.
    RadioDataRec work = doc;
    RowImporter importer(work, env, result.notes);
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (importer.Store(rows[i], map, numbers[i])) ++result.stored;
    if (mode == CsvMode::Replace) {
        const std::set<int> listed(numbers.begin(), numbers.end());
        std::vector<int> others;
        // Unlisted numbers are collected before any removal, so the removals do not disturb this
        // walk over work.Channels.
        for (int i = 0; i < work.ChCount && i < kMaxChannelEntries; ++i) {
            const int n = work.Channels[static_cast<std::size_t>(i)].ChNum;
            if (n >= 1 && n <= kMaxMemoryChannel && !listed.count(n)) others.push_back(n);
        }
        for (int n : others) {
            if (importer.Remove(n)) ++result.removed;
            else result.notes.push_back({0, n, "Location", CsvAction::Kept, std::to_string(n), std::to_string(n)});
        }
    }
    doc = work;
    return result;
}

}  // namespace kv::csv
