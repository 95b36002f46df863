// The store rules of the radio-wide editors: options, DTMF codes and lists,
// the embedded message lines and the FM presets.
#include <gtest/gtest.h>

#include <string>

#include "document/Codecs.h"
#include "document/DtmfStore.h"
#include "document/EmbMsgStore.h"
#include "document/FmPresets.h"
#include "document/OptFeaturesStore.h"
#include "unit/TestSupport.h"

namespace {

using namespace std::string_literals;
using kv::Integer;
using kv::ListChoice;
using kv::OptFeaturesRec;

// ---- optional features -------------------------------------------------------

TEST(OptFeaturesStore, PF1ListMapsItsFourEntriesToFunctionCodesAndBack)
{
    // The four list entries stand for function codes 0, 1, 2 and 4. Code 3 has no entry, so entry
    // 3 maps to 4, not 3, in both directions.
    const int codes[] = {0, 1, 2, 4};
    for (int entry = 0; entry < 4; ++entry) {
        EXPECT_EQ(kv::PF1CodeOfEntry(entry), codes[entry]);
        EXPECT_EQ(kv::PF1EntryOfCode(codes[entry]), entry);
    }
    // A stored 3 has no entry of its own: it shows the first one.
    EXPECT_EQ(kv::PF1EntryOfCode(3), 0);
    EXPECT_EQ(kv::PF1EntryOfCode(5), 4);   // outside the list: the view shows entry 0

    // SaveOptFeat turns the list index into a code through the same table: entry 3 stores 4 and
    // entry 2 stores 2. The choice text "x" plays no part for these two lists.
    OptFeaturesRec opt;
    kv::SaveOptFeat(opt, kv::kOptComboPF1Long, ListChoice{3, "x"});
    kv::SaveOptFeat(opt, kv::kOptComboPF1Short, ListChoice{2, "x"});
    EXPECT_EQ(opt.PF1Long, 4);
    EXPECT_EQ(opt.PF1Short, 2);
    // A stored 3 can't come from any entry. Setting it directly checks that OptShownIndex falls
    // back to entry 0 instead of failing.
    opt.PF1Long = 3;
    EXPECT_EQ(kv::OptShownIndex(opt, kv::kOptComboPF1Long), 0);
}

TEST(OptFeaturesStore, SaveOptFeatWritesTheFieldOfEachItem)
{
    // Each case gives an item, the choice the view hands over, a pointer to the field that should
    // receive it, and the value expected. The channel lists store the number read from the entry
    // text ("17" at index 3 stores 17), while other lists store the index itself (Tot index 16
    // stores 16).
    const struct {
        int item;
        ListChoice choice;
        // A pointer to member lets one loop check fields with different names.
        Integer OptFeaturesRec::* field;
        Integer expected;
    } cases[] = {
        {0, {8, "50K"}, &OptFeaturesRec::FreqStep, 8},
        {kv::kOptComboPriority, {3, "17"}, &OptFeaturesRec::PrioCh, 17},
        {kv::kOptComboPriority, {0, "None"}, &OptFeaturesRec::PrioCh, 0},
        {kv::kOptComboPriority, {-1, ""}, &OptFeaturesRec::PrioCh, 0},   // nothing selected still stores 0
        {kv::kOptComboWorkCh, {1, "12"}, &OptFeaturesRec::WorkCh, 12},
        {kv::kOptComboWorkCh, {-1, ""}, &OptFeaturesRec::WorkCh, 99},    // unchanged
        {kv::kOptComboFmWorkCh, {0, "20"}, &OptFeaturesRec::FMWorkCh, 20},
        {kv::kOptComboScanMode, {2, "DCS"}, &OptFeaturesRec::ScanMode, 2},
        {19, {16, "240"}, &OptFeaturesRec::Tot, 16},
        {19, {-1, ""}, &OptFeaturesRec::Tot, 99},
        {28, {1, "Scan"}, &OptFeaturesRec::PF2Key, 1},
        {kv::kOptItemFmRadio, {1, "On"}, &OptFeaturesRec::FMRadio, 1},
        {kv::kOptItemDisplayDetail, {1, "x"}, &OptFeaturesRec::OptExtra84, 1},
        {kv::OptCheckItem(0), {1, ""}, &OptFeaturesRec::VoxWithTone, 1},
        {kv::OptCheckItem(4), {0, ""}, &OptFeaturesRec::NoSigTailElim, 0},
        {kv::OptCheckItem(kv::kOptCheckInitOp), {1, ""}, &OptFeaturesRec::InitOp, 1},
        {kv::OptCheckItem(kv::kOptCheckAlarmKey), {1, ""}, &OptFeaturesRec::AlarmKey, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.item);
        OptFeaturesRec opt;
        // The field is primed with 99 before each save, so an expected 99 means the save left it
        // alone. For example, WorkCh and Tot with index -1 keep 99, while the priority list with
        // index -1 still writes 0.
        opt.*c.field = 99;
        kv::SaveOptFeat(opt, c.item, c.choice);
        EXPECT_EQ(opt.*c.field, c.expected);
    }
}

TEST(OptFeaturesStore, TheSignalRelationListAndTheFmRadioCheckBoxStoreNothing)
{
    // OptSpare22 and FMRadio are set to values other than the defaults, so a stray write from
    // either save would change the record and break the equality below.
    OptFeaturesRec opt;
    opt.OptSpare22 = 7;
    opt.FMRadio = 1;
    // This snapshot copy is what the record must still equal after both saves.
    const OptFeaturesRec before = opt;
    kv::SaveOptFeat(opt, kv::kOptComboSigRelation, ListChoice{1, "Or"});
    kv::SaveOptFeat(opt, kv::OptCheckItem(kv::kOptCheckFmRadio), ListChoice{0, ""});
    EXPECT_EQ(opt, before);
    // The check box shows the FM radio option all the same.
    EXPECT_EQ(kv::OptShownIndex(opt, kv::OptCheckItem(kv::kOptCheckFmRadio)), 1);
    // A stored 2 shows index 0 (unchecked), so this check box doesn't treat every nonzero value as
    // checked.
    opt.VoxWithTone = 2;
    EXPECT_EQ(kv::OptShownIndex(opt, kv::OptCheckItem(0)), 0);
}

TEST(OptFeaturesStore, ChannelListsShowTheStoredNumberAndThePriorityNoneEntry)
{
    OptFeaturesRec opt;
    // A negative priority channel gives empty text, and other values give the stored number in
    // decimal: -2 gives "", and 9 gives "9".
    opt.PrioCh = -2;
    opt.WorkCh = 5;
    opt.FMWorkCh = 20;
    EXPECT_EQ(kv::OptChannelText(opt, kv::kOptComboPriority), "");
    EXPECT_EQ(kv::OptChannelText(opt, kv::kOptComboWorkCh), "5");
    EXPECT_EQ(kv::OptChannelText(opt, kv::kOptComboFmWorkCh), "20");
    opt.PrioCh = 9;
    EXPECT_EQ(kv::OptChannelText(opt, kv::kOptComboPriority), "9");
}

TEST(OptFeaturesStore, GeneratedListsHoldTheirNumbers)
{
    const kv::Language english = kvtest::StagedLanguage();
    // Combos 19, 21 and 24 open with this language text rather than a number.
    const std::string off = kv::LangText(english, 16046);
    // Without this guard, an empty lookup would let a wrong first entry pass by matching an empty
    // expected string.
    ASSERT_FALSE(off.empty());
    const struct {
        int combo;
        std::size_t count;
        std::string first, second, last;
    } cases[] = {
        {0, 9, "5K", "6.25K", "50K"},   {1, 10, "0", "1", "9"},     {11, 5, "1", "2", "5"},
        {19, 17, off, "15", "240"},     {21, 11, off, "1", "10"},   {22, 61, "0", "1", "60"},
        {23, 31, "0", "1", "30"},       {24, 4, off, "1", "3"},     {25, 10, "0.5", "1.0", "5.0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.combo);
        // Each generated list is checked by its size and its first, second and last entries. For
        // example, combo 0 has nine steps from "5K" to "50K", and combo 22 has sixty-one entries
        // from "0" to "60".
        const auto list = kv::OptComboEntries(c.combo, english);
        ASSERT_EQ(list.size(), c.count);
        EXPECT_EQ(list[0], c.first);
        EXPECT_EQ(list[1], c.second);
        EXPECT_EQ(list.back(), c.last);
    }
    // Combo 28 holds just two language texts, the one with the higher id first.
    EXPECT_EQ(kv::OptComboEntries(28, english),
              (std::vector<std::string>{kv::LangText(english, 16085), kv::LangText(english, 16084)}));
    // The three channel lists generate no entries here.
    for (const int channelList : {kv::kOptComboPriority, kv::kOptComboWorkCh, kv::kOptComboFmWorkCh})
        EXPECT_TRUE(kv::OptComboEntries(channelList, english).empty());
}

TEST(OptFeaturesStore, OnlyTheKv720FixesThePF1Key)
{
    OptFeaturesRec opt;
    opt.PF1Long = 2;
    opt.PF1Short = 0;
    // For kModelRV450, ApplyModelKeyRule returns false and leaves PF1Long at 2. For kModelRV450M,
    // it returns true and overwrites both keys, giving 1 and 4.
    EXPECT_FALSE(kv::ApplyModelKeyRule(opt, kv::kModelRV450));
    EXPECT_EQ(opt.PF1Long, 2);
    EXPECT_TRUE(kv::ApplyModelKeyRule(opt, kv::kModelRV450M));
    EXPECT_EQ(opt.PF1Long, 1);
    EXPECT_EQ(opt.PF1Short, 4);
}

TEST(OptFeaturesStore, PowerOnTextSplitsIntoBoxesAndJoinsBack)
{
    // Blanks show as empty boxes; a NUL ends the text.
    const auto boxes = kv::PowerOnTextBoxes(kv::FixedText<12>("A1 B\0XYZ"s));
    const std::array<std::string, 12> expected{"A", "1", "", "B", "", "", "", "", "", "", "", ""};
    EXPECT_EQ(boxes, expected);
    // Joining writes a blank for each empty box, so the result is always twelve characters with no
    // NUL. Here that is "A1 B" plus eight blanks.
    EXPECT_EQ(kv::PowerOnTextFromBoxes(boxes), "A1 B        ");
    // Only the first character of a box counts; bytes above 127 stay one byte.
    std::array<std::string, 12> typed{};
    typed[0] = "Ab";
    // The last box receives a single byte above 127, which must come back as one byte at index 11.
    typed[11] = "\xE9";
    EXPECT_EQ(kv::PowerOnTextFromBoxes(typed), "A          \xE9");

    // Only letters and digits are accepted. '@' and '[' sit just outside 'A'..'Z' and test the
    // range edges. Adding 0u turns each char into unsigned.
    for (const unsigned c : {'a'+0u, 'z'+0u, 'A'+0u, 'Z'+0u, '0'+0u, '9'+0u}) EXPECT_TRUE(kv::IsPowerOnTextChar(c)) << c;
    for (const unsigned c : {'!'+0u, ' '+0u, '-'+0u, '@'+0u, '['+0u, 0xE9u}) EXPECT_FALSE(kv::IsPowerOnTextChar(c)) << c;
}

// ---- DTMF ----------------------------------------------------------------------

TEST(DtmfStore, CodeBoxesTakeDtmfDigitsWithLettersUpperCased)
{
    // DtmfCodeChar returns the character to keep, or 0 to reject it. Digits, '*', '#' and 'A'..'D'
    // pass, 'a'..'d' are upper-cased, and 'E' or 'e' fall outside the DTMF set.
    const struct {
        char typed;
        char taken;
    } keys[] = {{'0', '0'}, {'9', '9'}, {'*', '*'}, {'#', '#'}, {'A', 'A'}, {'D', 'D'}, {'a', 'A'}, {'d', 'D'},
                {'e', 0},   {'E', 0},   {'x', 0},   {' ', 0},   {'+', 0},   {'\xE9', 0}};
    // The cast keeps '\xE9' at 233 instead of a negative value where char is signed.
    for (const auto& k : keys) EXPECT_EQ(kv::DtmfCodeChar(static_cast<unsigned char>(k.typed)), k.taken) << k.typed;
    // Filtering drops rejected characters and stops at sixteen digits: twenty typed digits keep
    // the first sixteen.
    EXPECT_EQ(kv::DtmfCodeFiltered("1a#x"), "1A#");
    EXPECT_EQ(kv::DtmfCodeFiltered("12345678901234567890"), "1234567890123456");
}

TEST(DtmfStore, CodeRecordsStoreTheirLengthAndShowThatManyDigits)
{
    kv::DTMFCodeRec code;
    // StoreDtmfCode sets Len to the digit count and pads Code to sixteen with blanks.
    kv::StoreDtmfCode(code, "1A#");
    EXPECT_EQ(code.Len, 3);
    EXPECT_EQ(code.Code.Str(), "1A#             ");
    // The shown text is the first Len characters of Code.
    EXPECT_EQ(kv::DtmfCodeShown(code), "1A#");
    kv::StoreDtmfCode(code, "");
    EXPECT_EQ(code.Len, 0);
    EXPECT_EQ(kv::DtmfCodeShown(code), "");

    // A damaged length shows nothing and leaves the record as it is.
    for (const Integer len : {Integer{17}, Integer{20}, Integer{-1}}) {
        // Lengths above 16 or below 0 fall outside the sixteen-character field.
        code.Len = len;
        code.Code = "1234567890123456";
        EXPECT_EQ(kv::DtmfCodeShown(code), "") << len;
    }
    // The same sixteen digits with Len 4 show "1234", so the shown text follows Len, not trailing
    // blanks.
    code.Len = 4;
    EXPECT_EQ(kv::DtmfCodeShown(code), "1234");
}

TEST(DtmfStore, ListsHoldTheirEntriesAndTheDelayCountsFromOne)
{
    const kv::Language english = kvtest::StagedLanguage();
    const struct {
        kv::DtmfList list;
        std::size_t count;
        std::string first, last;
    } cases[] = {
        {kv::DtmfList::Rate, 10, "50", "500"},
        {kv::DtmfList::FirstDigitTime, 11, "0", "1000"},
        {kv::DtmfList::FirstDigitDelay, 25, "100", "2500"},
        {kv::DtmfList::StarHashTime, 4, "0", "1000"},
        {kv::DtmfList::DKey, 17, kv::LangText(english, 18040), "16s"},
        {kv::DtmfList::Separator, 16, "0", "#"},
        {kv::DtmfList::GroupCode, 7, kv::LangText(english, 18043), "#"},
        {kv::DtmfList::AutoResetTime, 16, kv::LangText(english, 18043), "15s"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.list));
        // Each DTMF list is checked by its size and its first and last entries.
        const auto entries = kv::DtmfListEntries(c.list, english);
        ASSERT_EQ(entries.size(), c.count);
        EXPECT_EQ(entries.front(), c.first);
        EXPECT_EQ(entries.back(), c.last);
    }
    // The separator list has sixteen entries, from "0" through "#", with "D" at index 13.
    EXPECT_EQ(kv::DtmfListEntries(kv::DtmfList::Separator, english)[13], "D");

    kv::DTMFRec dtmf;
    dtmf.FirstDigitDelay = 0;
    // FirstDigitDelay is stored counting from 1, so the shown index is the stored value minus 1. A
    // stored 0 gives -1, and storing index 0 writes 1.
    EXPECT_EQ(kv::DtmfShownIndex(dtmf, kv::DtmfList::FirstDigitDelay), -1);   // the view shows entry 0
    EXPECT_TRUE(kv::StoreDtmfList(dtmf, kv::DtmfList::FirstDigitDelay, 0));
    EXPECT_EQ(dtmf.FirstDigitDelay, 1);
    // StoreDtmfList returns false and writes nothing for index -1. GroupCode is stored without the
    // shift, so index 6 stores 6.
    EXPECT_FALSE(kv::StoreDtmfList(dtmf, kv::DtmfList::GroupCode, -1));
    EXPECT_TRUE(kv::StoreDtmfList(dtmf, kv::DtmfList::GroupCode, 6));
    EXPECT_EQ(dtmf.GroupCode, 6);
}

TEST(DtmfStore, SignalingSetsTheIdLengthOfEveryChannelAndRefreshesTheChannelWindows)
{
    kv::RadioDataRec doc;
    const Integer lengths[] = {10, 3, 10};
    for (const Integer len : lengths) {
        // Channels fill in order, using ChCount as the next free slot, and ChNum counts from 1.
        kv::ChInfoRec& ch = doc.Channels[doc.ChCount];
        ch.ChNum = static_cast<Integer>(doc.ChCount + 1);
        ch.IdLen = len;
        ch.IdCode = len == 3 ? "123" : "1234567890";
        ++doc.ChCount;
    }
    kvtest::RecordingViews views;
    // Signaling 1 sets IdLen to 3 on every channel. A code made for another length becomes "000",
    // the three-digit "123" is kept, and the views get one "all" refresh.
    kv::StoreDtmfSignaling(doc, 1, views);
    EXPECT_EQ(doc.DTMF.Signaling, 1);
    EXPECT_TRUE(kv::DtmfSeparatorEnabled(doc.DTMF));
    for (int i = 0; i < 3; ++i) EXPECT_EQ(doc.Channels[i].IdLen, 3);
    EXPECT_EQ(kv::StripText(doc.Channels[0].IdCode.Str()), "000");
    EXPECT_EQ(kv::StripText(doc.Channels[1].IdCode.Str()), "123");   // made for 3 digits: kept
    EXPECT_EQ(views.Count("all"), 1);

    // Signaling 0 sets IdLen to 10. Every code, including the former "123", strips to "000".
    kv::StoreDtmfSignaling(doc, 0, views);
    EXPECT_FALSE(kv::DtmfSeparatorEnabled(doc.DTMF));
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(doc.Channels[i].IdLen, 10);
        EXPECT_EQ(kv::StripText(doc.Channels[i].IdCode.Str()), "000");
    }
    // Auto answer is enabled with CallAlert 2 but not with CallAlert 1.
    doc.DTMF.CallAlert = 2;
    EXPECT_TRUE(kv::DtmfAutoAnswerEnabled(doc.DTMF));
    doc.DTMF.CallAlert = 1;
    EXPECT_FALSE(kv::DtmfAutoAnswerEnabled(doc.DTMF));
}

// ---- embedded message ----------------------------------------------------------

TEST(EmbMsgStore, ShortLinesEndWithANulAndFullLinesHaveNone)
{
    const struct {
        std::string typed, stored, shown;
    } cases[] = {
        {"HELLO", "HELLO\0          "s, "HELLO"},
        {"", "\0               "s, ""},
        {"0123456789ABCDEF", "0123456789ABCDEF", "0123456789ABCDEF"},
        {"0123456789ABCDEFGH", "0123456789ABCDEF", "0123456789ABCDEF"},
        {"A B ", "A B \0           "s, "A B "},   // a typed blank before the NUL is kept
        {"caf\xE9", "caf\xE9\0           "s, "caf\xE9"},   // one byte per character, as read
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        // A line shorter than sixteen gets a NUL and then blanks. Sixteen characters or more are
        // cut to sixteen with no NUL, and the shown text stops at the first NUL.
        const kv::FixedText<16> line = kv::EmbMsgLineStored(c.typed);
        EXPECT_EQ(line.Str(), c.stored);
        EXPECT_EQ(kv::EmbMsgLineShown(line), c.shown);
    }
    // A line stored with trailing blanks and no NUL shows without them and is stored back with a NUL.
    const kv::FixedText<16> padded("AB   ");
    EXPECT_EQ(kv::EmbMsgLineShown(padded), "AB");
    EXPECT_EQ(kv::EmbMsgLineStored(kv::EmbMsgLineShown(padded)).Str(), "AB\0             "s);
    // IsEmbMsgChar rejects 0xE9 although EmbMsgLineStored keeps "caf\xE9" byte for byte, so the
    // stored line doesn't depend on this check.
    EXPECT_TRUE(kv::IsEmbMsgChar('~'));
    EXPECT_FALSE(kv::IsEmbMsgChar(0xE9));
}

// ---- FM presets ------------------------------------------------------------------

TEST(FmPresets, EnteredFrequenciesAreClampedAndPutOnThe50kHzRaster)
{
    const struct {
        std::string entered, normalized, stored;
    } cases[] = {
        {"87.53", "087.55000", "08755000"},  {"87.52", "087.50000", "08750000"},
        {"50", "076.00000", "07600000"},     {"120", "108.00000", "10800000"},
        {"8.7.5", "076.00000", "07600000"},  {"", "", ""},
        {"76", "076.00000", "07600000"},     {"108", "108.00000", "10800000"},
        {"99.9", "099.90000", "09990000"},   {".", "076.00000", "07600000"},
        // 8762.5 hundredths round to the even 8762, which lies nearer 87.60 than 87.65.
        {"87.625", "087.60000", "08760000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entered);
        // CheckRadioFre clamps to 76..108 and rounds to a multiple of 0.05, then writes three
        // digits, a point and five decimals. For example, 87.53 is 8753 hundredths, whose nearest
        // multiple of 5 is 8755, giving "087.55000". Input that doesn't parse ("8.7.5", ".") gives
        // 76, and empty input stays empty.
        const std::string n = kv::CheckRadioFre(c.entered);
        EXPECT_EQ(n, c.normalized);
        // GetSaveRadioFreData drops the point, so "087.55000" becomes "08755000".
        EXPECT_EQ(kv::GetSaveRadioFreData(n), c.stored);
    }
    EXPECT_DOUBLE_EQ(kv::StepRadio(87.625), 87.60);
    EXPECT_DOUBLE_EQ(kv::StepRadio(87.53), 87.55);
    // Text that isn't in the normalized form is not reshaped into eight digits: "abc" gives "76",
    // and "108" comes back unchanged.
    EXPECT_EQ(kv::GetSaveRadioFreData("abc"), "76");
    EXPECT_EQ(kv::GetSaveRadioFreData("108"), "108");
}

TEST(FmPresets, StoringAPresetKeepsTheFmWorkPresetValid)
{
    kvtest::TestServices t;
    kvtest::RecordingViews views;
    const kv::CoreServices s{t.prompt, views, t.language};
    const kv::ModelState model;
    kv::RadioDataRec doc;
    doc.OptFeatures.FMWorkMode = 1;
    doc.OptFeatures.FMWorkCh = 2;

    // Preset numbers count from 1, so preset 3 writes FMChannels[2]. The returned text has no
    // leading zero, while the stored Freq keeps eight digits.
    EXPECT_EQ(kv::StoreFmPreset(s, doc, model, 3, "87.5"), "87.50000");
    EXPECT_EQ(doc.FMChannels[2].Empty, 0);
    EXPECT_EQ(doc.FMChannels[2].Freq.Str(), "08750000");
    // FMWorkCh pointed at the empty preset 2, so storing moves it to the first filled preset.
    EXPECT_EQ(doc.OptFeatures.FMWorkCh, 3);   // preset 2 is empty: the first filled one
    EXPECT_EQ(doc.OptFeatures.FMWorkMode, 1);

    EXPECT_EQ(kv::StoreFmPreset(s, doc, model, 3, ""), "");
    EXPECT_EQ(doc.FMChannels[2].Empty, 1);
    EXPECT_EQ(kv::StripText(doc.FMChannels[2].Freq.Str()), "");
    // Emptying the only filled preset leaves no preset to work on, so FMWorkMode drops to 0.
    EXPECT_EQ(doc.OptFeatures.FMWorkMode, 0);   // no preset left

    // With the options view open, the view does the reconciling.
    views.optFeaturesOpen = true;
    doc.OptFeatures.FMWorkMode = 1;
    kv::StoreFmPreset(s, doc, model, 20, "");
    // With the options view open, StoreFmPreset asks that view once to reshow by channel and
    // leaves FMWorkMode as it was. No prompt ids are recorded.
    EXPECT_EQ(views.reshowByCh, 1);
    EXPECT_EQ(doc.OptFeatures.FMWorkMode, 1);
    EXPECT_EQ(t.prompt.ids, std::vector<int>{});
}

}  // namespace
