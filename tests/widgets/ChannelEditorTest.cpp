// The channel detail editor, the row commands of the channel table and their
// two dialogs, driven through their widgets. The table and the main window
// are small fakes; the core's view hooks reach them as in the program.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>

#include "document/ChannelRows.h"
#include "document/Codecs.h"
#include "document/Document.h"
#include "session/AppContext.h"
#include "settings/SettingsFiles.h"
#include "ui/channels/ChannelCommands.h"
#include "ui/channels/FrmCHInfoEdit.h"
#include "ui/channels/FrmHabits.h"
#include "ui/channels/FrmMsgConfirm.h"
#include "ui/channels/GuiViewNotifier.h"
#include "ui/shell/UiText.h"
#include "unit/TestSupport.h"
#include "widgets/WidgetTestSupport.h"

using kv::ui::ChannelCommands;
using kv::ui::FrmCHInfoEdit;
using kv::ui::FrmHabits;
using kv::ui::FrmMsgConfirm;
using kv::ui::LangQ;
using kvtest::Child;
using kvtest::ClickButton;
using kvtest::ShowActive;
using kvtest::WhenModal;

namespace {

// The channel table as the commands and the detail editor see it. Making a
// row current enters its cell, which moves the detail editor along.
class FakeTable : public kv::ui::ChannelTableView {
public:
    // The fake keeps a reference to the hub so that SetCurrentRow can move EditRow and refresh the
    // detail editor, as the real table does when a cell is entered.
    explicit FakeTable(kv::ui::ChannelHub& hub) : hub_(hub) {}
    // These overrides only record their calls, so tests can check which rows were reshown and how
    // often all rows were.
    void reShowGrid(int row) override { reShown.push_back(row); }
    void reShowAllGrid() override { ++allReShown; }
    void ReShowAllTxFre(bool useOffset) override { txModes.push_back(useOffset); }
    int CurrentRow() const override { return current; }
    void SetCurrentRow(int row) override
    {
        current = row;
        hub_.EditRow = row;
        // The detail editor is refreshed only while one is registered in the hub. -1 is the same
        // argument the tests pass after changing a channel directly.
        if (hub_.detail) hub_.detail->SetGridEditData(-1);
    }
    int TopRow() const override { return top; }
    void SetTopRow(int row) override
    {
        // Each scroll records whether code-move was on at that moment, so the move test can
        // require that every scroll was made by the command.
        scrolledByCode.push_back(codeMove);
        // The clamp copies a real grid, which cannot scroll above row 1 or past maxTop. For
        // example, asking for 128 with maxTop 120 leaves top at 120.
        top = std::clamp(row, 1, maxTop);
    }
    int VisibleRowCount() const override { return visible; }
    void SetCodeMoveTopRow(bool on) override { codeMove = on; }
    void SetOldTopRow(int row) override { oldTop = row; }
    void CommitPendingEdit() override { calls.push_back("commit"); }
    void SetEditDisable() override { calls.push_back("disable"); }

    std::vector<int> reShown;
    int allReShown = 0;
    std::vector<bool> txModes;
    int current = 1;
    int top = 1;
    int maxTop = 120;   // the grid stops scrolling when its last row is at the bottom
    int visible = 10;
    bool codeMove = false;
    std::vector<bool> scrolledByCode;
    // -1 marks that SetOldTopRow was never called; the move cases expect it to stay -1 when the
    // moved row stays in view.
    int oldTop = -1;
    std::vector<std::string> calls;

private:
    kv::ui::ChannelHub& hub_;
};

// The host records the rows whose edit commands were updated and the help contexts asked for; the
// rest of its overrides do nothing.
class FakeHost : public kv::ui::ChannelHost {
public:
    void ShowCHInfo(bool) override {}
    void UpdateChannelEditCommands(int row) override { updated.push_back(row); }
    void ShowHelp(int context) override { help.push_back(context); }
    QMenu* ChannelEditMenu() override { return nullptr; }
    void OpenDetailEditor() override {}
    void CloseDetailEditor() override {}
    std::vector<int> updated;
    std::vector<int> help;
};

// Clicks a check box on its box: a wide check box ends right of its text.
void Tick(QCheckBox* box)
{
    // The click lands at half the height from the left edge, inside the indicator square. The
    // widget's centre may fall on the text or on empty space right of it.
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(box->height() / 2, box->height() / 2));
}

// A context as start-up builds it in a temporary installation, with the
// channel windows reached through the hub. The band is 400 - 470 MHz.
class ChannelEditor : public ::testing::Test {
protected:
    ChannelEditor()
    {
        ctx = kvtest::StartInstallation(dir, prompt, views);
        hub.table = &table;
        hub.host = &host;
        // The band text is set first because SetBandLimits derives the limits from it. Tests then
        // expect frequencies clamped to 400 and 470.
        ctx->Doc.Model.BandText = "400 - 470 MHz";
        kv::SetBandLimits(ctx->Doc.Model);
        // Emptying the list and adding the VFO means every test starts with only the VFO channel.
        Doc().ChCount = 0;
        AddChannel(kv::kVfoChannel);
    }

    kv::RadioDataRec& Doc() { return ctx->Doc.RadioData; }
    // Ch requires the channel to exist, since value() is taken on the lookup. Use NameAt where a
    // channel may be missing.
    kv::ChInfoRec& Ch(int n) { return Doc().Channels[kv::FindChannel(Doc(), n).value()]; }
    // Channel n at its own frequency, named Nn so that moves can be followed.
    void AddChannel(int n)
    {
        // Each channel gets its own frequency. Channel 7, for example, gets 430 + 7 × 0.025 =
        // 430.175, shown as 430.17500.
        kv::AppendChannel(Doc(), ctx->Doc.Model, views, n, kv::FormatFreq(430.0 + n * 0.025));
        // Only numbers up to 128 get a name, so the VFO row stays unnamed, as the VFO test
        // expects.
        if (n <= 128) Ch(n).ChName = "N" + std::to_string(n);
    }
    void AddChannels(int from, int to)
    {
        for (int n = from; n <= to; ++n) AddChannel(n);
    }
    // The name of the channel numbered n; "-" when there is none.
    std::string NameAt(int n)
    {
        const auto i = kv::FindChannel(Doc(), n);
        // Stripping lets a stored name padded to five, such as "AB1  ", compare as "AB1".
        return i ? kv::StripText(Doc().Channels[*i].ChName.Str()) : "-";
    }
    std::string HabitFile() { return dir.Read("V200/Habit.ini"); }
    bool HabitFileExists() { return std::filesystem::exists(dir.File("V200/Habit.ini")); }

    kvtest::TempDir dir;
    kvtest::ScriptedPrompt prompt;
    // The hub is declared before views and table because both take a reference to it in their
    // initialisers.
    kv::ui::ChannelHub hub;
    kv::ui::GuiViewNotifier views{hub};
    FakeTable table{hub};
    FakeHost host;
    // ctx is filled in the fixture's constructor body. Being declared last, it is destroyed first,
    // before the fakes it was wired to.
    std::unique_ptr<kv::AppContext> ctx;
};

// ---- detail editor -----------------------------------------------------------

class DetailEditor : public ChannelEditor {
protected:
    std::unique_ptr<FrmCHInfoEdit> Open(int row)
    {
        // The editor reads EditRow while it is constructed, so the row must be set before
        // make_unique.
        hub.EditRow = row;
        return std::make_unique<FrmCHInfoEdit>(*ctx, hub);
    }
    template <class T = QWidget>
    T* Field(FrmCHInfoEdit& edit, const QString& name) { return Child<T>(edit, name); }
    QLineEdit* Text(FrmCHInfoEdit& edit, const QString& name) { return Field<QLineEdit>(edit, name); }
    QComboBox* Combo(FrmCHInfoEdit& edit, int k) { return Field<QComboBox>(edit, QStringLiteral("Combo2_%1").arg(k)); }
    QCheckBox* Check(FrmCHInfoEdit& edit, int k) { return Field<QCheckBox>(edit, QStringLiteral("Check1_%1").arg(k)); }
    // Each box's text is followed by "|". Name "N7" therefore reads "N|7||||", one character per
    // box.
    QString NameBoxes(FrmCHInfoEdit& edit)
    {
        QString s;
        for (int i = 0; i < 5; ++i) s += Text(edit, QStringLiteral("Text3_%1").arg(i))->text() + "|";
        return s;
    }
};

TEST_F(DetailEditor, OpensOnEditRowAndRegistersWhileOpen)
{
    AddChannel(7);
    auto edit = Open(7);
    EXPECT_EQ(hub.detail, edit.get());
    EXPECT_EQ(edit->windowTitle(), LangQ(ctx->Lang, 15000));
    auto* selector = Field<QComboBox>(*edit, "Combo1");
    // The selector has 128 memory entries and then the VFO, at index 128.
    ASSERT_EQ(selector->count(), 129);
    EXPECT_EQ(selector->itemText(0), "1");
    EXPECT_EQ(selector->itemText(128), "VFO");
    EXPECT_EQ(selector->currentText(), "7");
    EXPECT_EQ(edit->ShownChannel(), 7);
    EXPECT_EQ(Text(*edit, "Text1")->text(), "430.17500");
    EXPECT_EQ(NameBoxes(*edit), "N|7||||");

    edit->close();
    // Closing the editor clears its registration in the hub.
    EXPECT_EQ(hub.detail, nullptr);
}

TEST_F(DetailEditor, EachLabelEndsJustLeftOfItsField)
{
    auto edit = Open(1);
    ShowActive(*edit);
    std::vector<std::pair<QString, QString>> pairs{{"Label1", "Combo1"},  {"Label2_0", "Text1"}, {"Label2_1", "Text2"},
                                                   {"Label2_2", "Text3_0"}, {"Label2_3", "Text4"}};
    for (int k = 0; k < 10; ++k) pairs.emplace_back(QStringLiteral("Label3_%1").arg(k), QStringLiteral("Combo2_%1").arg(k));
    // The gap is 100 twips converted to pixels. Each label's left edge must equal the field's left
    // edge minus the label width minus this gap.
    const int gap = kv::ui::TwipsToPixels(edit.get(), 100);
    for (const auto& [labelName, fieldName] : pairs) {
        SCOPED_TRACE(labelName.toStdString());
        auto* label = Field<QLabel>(*edit, labelName);
        auto* field = Field(*edit, fieldName);
        const QPoint labelAt = label->mapTo(edit.get(), QPoint(0, 0));
        const QPoint fieldAt = field->mapTo(edit.get(), QPoint(0, 0));
        EXPECT_EQ(labelAt.x(), fieldAt.x() - label->width() - gap);
        EXPECT_GE(label->width(), label->sizeHint().width());   // caption not clipped
        EXPECT_FALSE(label->text().isEmpty());
    }
}

TEST_F(DetailEditor, VfoHasNoNameAndNoScanSkip)
{
    AddChannel(1);
    auto edit = Open(1);
    // The same editor is switched between the VFO and memory 1 by changing EditRow and refreshing,
    // which checks that moving to the VFO disables the name boxes and check box 0.
    for (const int row : {kv::kVfoChannel, 1}) {
        SCOPED_TRACE(row);
        const bool memory = row == 1;
        hub.EditRow = row;
        edit->SetGridEditData(-1);
        EXPECT_EQ(Field<QComboBox>(*edit, "Combo1")->currentText(), memory ? "1" : "VFO");
        for (int i = 0; i < 5; ++i) EXPECT_EQ(Text(*edit, QStringLiteral("Text3_%1").arg(i))->isEnabled(), memory);
        EXPECT_EQ(NameBoxes(*edit), memory ? "N|1||||" : "|||||");
        EXPECT_EQ(Check(*edit, 0)->isEnabled(), memory);
        EXPECT_TRUE(Check(*edit, 1)->isEnabled());
        EXPECT_TRUE(Text(*edit, "Text2")->isEnabled());
        EXPECT_TRUE(Text(*edit, "Text4")->isEnabled());
        EXPECT_TRUE(Combo(*edit, 0)->isEnabled());
    }
}

TEST_F(DetailEditor, ChoosingInTheSelectorMovesEditRowAndTheTable)
{
    AddChannels(1, 3);
    auto edit = Open(1);
    ShowActive(*edit);
    auto* selector = Field<QComboBox>(*edit, "Combo1");
    selector->setFocus();
    // Two Down presses go from channel 1 through 2 to 3. Each change of the selector sets EditRow
    // and moves the fake table's current row.
    QTest::keyClick(selector, Qt::Key_Down);
    QTest::keyClick(selector, Qt::Key_Down);

    EXPECT_EQ(hub.EditRow, 3);
    EXPECT_EQ(table.current, 3);
    EXPECT_EQ(edit->ShownChannel(), 3);
    EXPECT_EQ(NameBoxes(*edit), "N|3||||");
    // Moving the table must not take the focus from the selector, so a user can keep stepping with
    // the keys.
    EXPECT_TRUE(selector->hasFocus());
}

TEST_F(DetailEditor, EmptyChannelOffersOnlyTheReceiveFieldWhichCreatesIt)
{
    // Channel 12 does not exist. Every list holds one blank entry and every check box is off until
    // a receive frequency creates the channel.
    auto edit = Open(12);
    ShowActive(*edit);
    auto* rx = Text(*edit, "Text1");
    EXPECT_TRUE(rx->isEnabled());
    EXPECT_TRUE(rx->text().isEmpty());
    for (const char* name : {"Text2", "Text3_0", "Text3_4", "Text4"}) EXPECT_FALSE(Text(*edit, name)->isEnabled()) << name;
    for (int k = 0; k < 10; ++k) {
        EXPECT_FALSE(Combo(*edit, k)->isEnabled()) << k;
        ASSERT_EQ(Combo(*edit, k)->count(), 1) << k;
        EXPECT_EQ(Combo(*edit, k)->currentText(), " ") << k;
    }
    for (int k = 0; k < 7; ++k) {
        EXPECT_FALSE(Check(*edit, k)->isEnabled()) << k;
        EXPECT_FALSE(Check(*edit, k)->isChecked()) << k;
    }

    rx->setFocus();
    QTest::keyClicks(rx, "4x3,5.1");   // only digits and the point get through
    EXPECT_EQ(rx->text(), "435.1");
    QTest::keyClick(rx, Qt::Key_Return);

    ASSERT_TRUE(kv::FindChannel(Doc(), 12));
    // The frequency is stored as digits without the point: 435.10000 becomes "43510000".
    EXPECT_EQ(Ch(12).RxFreq.Str(), "43510000");
    EXPECT_EQ(rx->text(), "435.10000");
    // A new channel starts with transmit equal to receive, and the other fields take the defaults
    // checked below.
    EXPECT_EQ(Text(*edit, "Text2")->text(), "435.10000");
    EXPECT_TRUE(Text(*edit, "Text2")->hasFocus());   // Enter moved on
    EXPECT_EQ(Combo(*edit, 2)->currentIndex(), 2);   // power: high
    EXPECT_EQ(Combo(*edit, 0)->currentText(), LangQ(ctx->Lang, 15030));
    EXPECT_EQ(Combo(*edit, 0)->count(), kv::kToneCount);
    EXPECT_EQ(Text(*edit, "Text4")->text(), "000");
    for (int k = 0; k < 10; ++k) EXPECT_TRUE(Combo(*edit, k)->isEnabled()) << k;
    for (const char* name : {"Text3_0", "Text4"}) EXPECT_TRUE(Text(*edit, name)->isEnabled()) << name;
    // Creating the channel reshows its table row.
    EXPECT_NE(std::find(table.reShown.begin(), table.reShown.end(), 12), table.reShown.end());
}

TEST_F(DetailEditor, ReceiveFrequencyOutsideTheBandIsClampedWithAWarning)
{
    AddChannel(1);
    auto edit = Open(1);
    ShowActive(*edit);
    auto* rx = Text(*edit, "Text1");
    rx->setFocus();
    QTest::keyClicks(rx, "475");
    QTest::keyClick(rx, Qt::Key_Return);

    // 475 is above the 470 MHz band top, so the field shows 470.00000 and warning 9021 is raised
    // once.
    EXPECT_EQ(prompt.ids, std::vector<int>{9021});
    EXPECT_EQ(rx->text(), "470.00000");
    EXPECT_EQ(Ch(1).RxFreq.Str(), "47000000");
}

TEST_F(DetailEditor, NameIsTypedStraightThroughTheFiveBoxes)
{
    AddChannel(2);
    Ch(2).ChName = "";
    auto edit = Open(2);
    ShowActive(*edit);
    auto* first = Text(*edit, "Text3_0");
    first->setFocus();
    // Each box takes one character and then hands the focus on, which is why keys go to whatever
    // widget has the focus.
    QTest::keyClicks(QApplication::focusWidget(), "A");
    QTest::keyClicks(QApplication::focusWidget(), "b");
    QTest::keyClicks(QApplication::focusWidget(), "-");   // refused; the focus stays
    QTest::keyClicks(QApplication::focusWidget(), "1");

    EXPECT_EQ(NameBoxes(*edit), "A|B|1|||");
    EXPECT_EQ(QApplication::focusWidget(), Text(*edit, "Text3_3"));
    // Letters are upper-cased, "-" is refused, and the stored name is padded with spaces to five
    // bytes.
    EXPECT_EQ(Ch(2).ChName.Str(), "AB1  ");
}

TEST_F(DetailEditor, IdCodeTakesDigitsUpToItsLengthAndAtLeastThree)
{
    struct Case {
        int idLen;
        const char* typed;
        const char* stored;
    };
    AddChannel(3);
    auto edit = Open(3);
    ShowActive(*edit);
    // With length 10, the two-digit "12" is stored as "000", the minimum of three. Letters are
    // dropped, giving "1234". With length 3, "98765" stops at "987".
    for (const Case c : {Case{10, "12", "000"}, Case{10, "1a2b3c4", "1234"}, Case{3, "98765", "987"}}) {
        SCOPED_TRACE(c.typed);
        Ch(3).IdLen = static_cast<std::int16_t>(c.idLen);
        edit->SetGridEditData(-1);
        auto* id = Text(*edit, "Text4");
        id->setFocus();
        id->selectAll();
        QTest::keyClicks(id, c.typed);
        QTest::keyClick(id, Qt::Key_Return);
        EXPECT_EQ(kv::StripText(Ch(3).IdCode.Str()), c.stored);
        EXPECT_EQ(id->text(), c.stored);
    }
}

TEST_F(DetailEditor, NamesAndIdCodesAreBytesShownOneCharacterEach)
{
    AddChannel(3);
    Ch(3).ChName = std::string("\xC9\xC9\x41\x42\x20", 5);
    Ch(3).IdCode = std::string("123\xB9", 4);
    auto edit = Open(3);
    ShowActive(*edit);
    // Each byte maps to the character with the same code, so 0xC9 shows as U+00C9. The trailing
    // space leaves the fifth box empty.
    EXPECT_EQ(NameBoxes(*edit), QStringLiteral("\u00C9|\u00C9|A|B||"));
    EXPECT_EQ(Text(*edit, "Text4")->text(), QStringLiteral("123\u00B9"));

    auto* last = Text(*edit, "Text3_4");
    last->setFocus();
    QTest::keyClicks(last, "x");
    // Typing in the fifth box stores 'X' in place of the space and keeps the other four bytes
    // unchanged.
    EXPECT_EQ(Ch(3).ChName.Str(), std::string("\xC9\xC9\x41\x42\x58", 5));

    // Passing through the ID code stores the same bytes back.
    auto* id = Text(*edit, "Text4");
    id->setFocus();
    QTest::keyClick(id, Qt::Key_Return);
    EXPECT_EQ(kv::StripText(Ch(3).IdCode.Str()), std::string("123\xB9", 4));
}

TEST_F(DetailEditor, IdCodeLongerThanItsLengthIsShownAndKeptWhole)
{
    AddChannel(3);
    Ch(3).IdLen = 3;
    Ch(3).IdCode = "12345";
    auto edit = Open(3);
    ShowActive(*edit);
    auto* id = Text(*edit, "Text4");
    EXPECT_EQ(id->text(), "12345");
    id->setFocus();
    QTest::keyClick(id, Qt::Key_Return);
    // Passing through the field with Enter does not cut a stored code that is longer than IdLen.
    EXPECT_EQ(kv::StripText(Ch(3).IdCode.Str()), "12345");

    // Typing stops at the length; removing digits is always possible.
    id->setFocus();
    QTest::keyClick(id, Qt::Key_End);
    QTest::keyClicks(id, "6");
    EXPECT_EQ(id->text(), "12345");
    for (int i = 0; i < 3; ++i) QTest::keyClick(id, Qt::Key_Backspace);
    QTest::keyClicks(id, "67");
    // After three backspaces "12" remains. Of "67", only the 6 fits within length 3.
    EXPECT_EQ(id->text(), "126");
}

TEST_F(DetailEditor, AFlagAboveOneShowsUncheckedAndCountsAsOff)
{
    AddChannel(4);
    Ch(4).Scramble = 2;
    Ch(4).Whisper = 1;
    Ch(4).Compander = 7;
    // Opening the editor rewrites flags above one as 0, while a 1 stays as it is.
    auto edit = Open(4);
    EXPECT_FALSE(Check(*edit, 1)->isChecked());
    EXPECT_EQ(Ch(4).Scramble, 0);
    EXPECT_TRUE(Check(*edit, 5)->isChecked());
    EXPECT_EQ(Ch(4).Whisper, 1);
    EXPECT_FALSE(Check(*edit, 6)->isChecked());
    EXPECT_EQ(Ch(4).Compander, 0);
}

TEST_F(DetailEditor, LeavingAFieldStoresItTypedIntoOrNot)
{
    AddChannel(1);
    // 48000000 is 480 MHz, above the band.
    Ch(1).RxFreq = "48000000";   // from a file made for another band
    Ch(1).TxPower = 7;
    auto edit = Open(1);
    ShowActive(*edit);
    auto* rx = Text(*edit, "Text1");
    rx->setFocus();
    QTest::keyClick(rx, Qt::Key_Tab);
    // Leaving the field stores it even though nothing was typed. The clamp to 470 warns for the
    // receive frequency and again for the transmit frequency that follows it.
    EXPECT_EQ(prompt.ids, (std::vector<int>{9021, 9021}));   // receive, then transmit frequency
    EXPECT_EQ(Ch(1).RxFreq.Str(), "47000000");
    EXPECT_EQ(rx->text(), "470.00000");

    auto* power = Combo(*edit, 2);
    power->setFocus();
    // The power value 7 is outside the list. It stays in the document until the list is left, when
    // the shown entry, 0, is stored.
    EXPECT_EQ(Ch(1).TxPower, 7);   // showing it changes nothing
    QTest::keyClick(power, Qt::Key_Tab);
    EXPECT_EQ(Ch(1).TxPower, 0);
}

TEST_F(DetailEditor, AClickIntoATextFieldSelectsItsWholeText)
{
    AddChannel(1);
    auto edit = Open(1);
    ShowActive(*edit);
    Field<QComboBox>(*edit, "Combo1")->setFocus();
    // With the focus elsewhere, a single click must select the field's whole text, for three
    // different fields.
    for (const char* name : {"Text1", "Text4", "Text2"}) {
        SCOPED_TRACE(name);
        auto* box = Text(*edit, name);
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(box->width() / 2, box->height() / 2));
        ASSERT_TRUE(box->hasFocus());
        EXPECT_EQ(box->selectedText(), box->text());
        EXPECT_FALSE(box->text().isEmpty());
    }
    auto* rx = Text(*edit, "Text1");
    QTest::mouseClick(rx, Qt::LeftButton, {}, QPoint(rx->width() / 2, rx->height() / 2));
    QTest::keyClicks(rx, "441");
    QTest::keyClick(rx, Qt::Key_Return);
    // The click selected all, so "441" replaced the text and is stored as "44100000".
    EXPECT_EQ(Ch(1).RxFreq.Str(), "44100000");
    // A second click into the field that has the focus places the cursor.
    QTest::mouseClick(rx, Qt::LeftButton, {}, QPoint(rx->width() / 2, rx->height() / 2));
    ASSERT_EQ(rx->selectedText(), rx->text());
    QTest::mouseClick(rx, Qt::LeftButton, {}, QPoint(rx->width() / 2, rx->height() / 2));
    EXPECT_TRUE(rx->selectedText().isEmpty());
}

TEST_F(DetailEditor, BusyLockoutTheListCannotOfferIsShownAndKept)
{
    struct Case {
        int rxTone, busyLock;
        int entries;
        QString shown;
    };
    AddChannel(5);
    auto edit = Open(5);
    ShowActive(*edit);
    const QString signalling = LangQ(ctx->Lang, 15033);
    // The four cases are: a busy value of 3 with no tone adds a third entry showing text 15033;
    // with a tone, a fourth entry is added. A value of 9, or -1 with a tone, gets no extra entry
    // and shows blank.
    for (const Case& c : {Case{0, 3, 3, signalling}, Case{5, 3, 4, signalling}, Case{0, 9, 2, QString()},
                          Case{5, -1, 3, QString()}}) {
        // The trace encodes the case, for example 503 for tone 5 and busy lockout 3.
        SCOPED_TRACE(c.rxTone * 100 + c.busyLock);
        Ch(5).RxTone = Ch(5).TxTone = static_cast<std::int16_t>(c.rxTone);
        Ch(5).BusyLock = static_cast<std::int16_t>(c.busyLock);
        edit->SetGridEditData(-1);
        auto* list = Combo(*edit, 6);
        EXPECT_EQ(list->count(), c.entries);
        EXPECT_EQ(list->currentText(), c.shown);
        // Neither showing nor passing through changes the value.
        list->setFocus();
        QTest::keyClick(list, Qt::Key_Tab);
        EXPECT_EQ(Ch(5).BusyLock, c.busyLock);
    }

    // Choosing an entry stores it; the value the list could not offer is gone.
    Ch(5).RxTone = Ch(5).TxTone = 0;
    Ch(5).BusyLock = 3;
    edit->SetGridEditData(-1);
    auto* list = Combo(*edit, 6);
    list->setFocus();
    QTest::keyClick(list, Qt::Key_Home);
    // Home picks entry 0. Once the stored value is back in range, the extra entry is removed and
    // the list falls to two.
    EXPECT_EQ(Ch(5).BusyLock, 0);
    EXPECT_EQ(list->count(), 2);
}

TEST_F(DetailEditor, ASimplexChannelsKeptOffsetIsNoTransmitFrequency)
{
    AddChannel(1);   // 430.02500
    Ch(1).ShiftDir = 0;
    // The offset is 5 MHz, but ShiftDir 0 makes the channel simplex.
    Ch(1).Offset = "0500000";
    ctx->Habits.UseOffset = -1;
    auto edit = Open(1);
    ShowActive(*edit);
    auto* tx = Text(*edit, "Text2");
    ASSERT_EQ(tx->text(), "5.00000");

    ctx->Habits.UseOffset = 0;
    edit->ReShowEditTxFre(false);
    // In frequency mode a simplex channel's transmit field shows the receive frequency, 430.02500,
    // not 430.025 plus the kept offset.
    EXPECT_EQ(tx->text(), "430.02500");
    tx->setFocus();
    QTest::keyClick(tx, Qt::Key_Return);
    // Passing through the field with Enter stores the shown frequency and must not turn the
    // channel into a shifted one.
    EXPECT_EQ(Ch(1).ShiftDir, 0);
    EXPECT_EQ(tx->text(), "430.02500");
}

TEST_F(DetailEditor, KeyModeChoosesBetweenReverseAndTalkaround)
{
    AddChannel(4);
    auto edit = Open(4);
    ShowActive(*edit);
    EXPECT_TRUE(Check(*edit, 4)->isEnabled());
    EXPECT_FALSE(Check(*edit, 3)->isEnabled());

    auto* key = Combo(*edit, 7);
    key->setFocus();
    // Down sets key mode 1. This stores RevTalk and swaps which of check boxes 3 and 4 is enabled.
    QTest::keyClick(key, Qt::Key_Down);

    EXPECT_EQ(Ch(4).RevTalk, 1);
    EXPECT_FALSE(Check(*edit, 4)->isEnabled());
    EXPECT_TRUE(Check(*edit, 3)->isEnabled());
}

TEST_F(DetailEditor, BusyLockoutOffersTheToneEntryOnlyWithAGuardTone)
{
    struct Case {
        int rxTone, txTone, reverse;
        int entries;
    };
    AddChannel(5);
    auto edit = Open(5);
    // The tone entry is offered only when the side that receives has a tone: the receive tone
    // without reverse, or the transmit tone with reverse on. Otherwise the list has two entries
    // and a stored 2 drops to 1.
    for (const Case c : {Case{5, 0, 0, 3}, Case{0, 5, 0, 2}, Case{0, 5, 1, 3}, Case{5, 0, 1, 2}}) {
        SCOPED_TRACE(c.rxTone * 100 + c.txTone * 10 + c.reverse);
        Ch(5).RxTone = static_cast<std::int16_t>(c.rxTone);
        Ch(5).TxTone = static_cast<std::int16_t>(c.txTone);
        Ch(5).Reverse = static_cast<std::int16_t>(c.reverse);
        Ch(5).BusyLock = 2;
        edit->SetGridEditData(-1);
        EXPECT_EQ(Combo(*edit, 6)->count(), c.entries);
        EXPECT_EQ(Ch(5).BusyLock, c.entries == 3 ? 2 : 1);
        EXPECT_EQ(Combo(*edit, 6)->currentIndex(), Ch(5).BusyLock);
    }
}

TEST_F(DetailEditor, RemovingTheDecodeToneDropsTheToneBusyLockout)
{
    AddChannel(5);
    Ch(5).RxTone = Ch(5).TxTone = 5;
    Ch(5).BusyLock = 2;
    auto edit = Open(5);
    ShowActive(*edit);
    ASSERT_EQ(Combo(*edit, 6)->count(), 3);
    ASSERT_EQ(Combo(*edit, 6)->currentIndex(), 2);

    auto* decode = Combo(*edit, 0);
    decode->setFocus();
    // Home picks no decode tone, so the tone entry can no longer be offered and the lockout falls
    // back to entry 1.
    QTest::keyClick(decode, Qt::Key_Home);

    EXPECT_EQ(Ch(5).RxTone, 0);
    EXPECT_EQ(Ch(5).BusyLock, 1);
    EXPECT_EQ(Combo(*edit, 6)->count(), 2);
    EXPECT_EQ(Combo(*edit, 6)->currentIndex(), 1);
}

TEST_F(DetailEditor, CallMemoryListsTheDtmfMemoriesThatHoldACode)
{
    AddChannel(6);
    auto edit = Open(6);
    auto* list = Combo(*edit, 8);
    ASSERT_EQ(list->count(), 1);
    EXPECT_EQ(list->itemText(0), LangQ(ctx->Lang, 14013));

    // Memory indexes are zero-based and the list shows numbers from one, so indexes 2 and 6 appear
    // as "3" and "7".
    Doc().DTMF.Memory[2].Len = 3;   // memory 3
    Doc().DTMF.Memory[6].Len = 1;   // memory 7
    // CallMem 7 selects list index 2. CallMem 5 names an empty memory and, like 0, shows the first
    // entry, text 14013.
    for (const auto& [callMem, shown] : {std::pair{7, 2}, std::pair{5, 0}, std::pair{0, 0}}) {
        Ch(6).CallMem = static_cast<std::int16_t>(callMem);
        edit->SetGridEditData(-1);
        ASSERT_EQ(list->count(), 3);
        EXPECT_EQ(list->itemText(1), "3");
        EXPECT_EQ(list->itemText(2), "7");
        EXPECT_EQ(list->currentIndex(), shown) << callMem;
    }

    ShowActive(*edit);
    list->setFocus();
    QTest::keyClick(list, Qt::Key_Down);
    EXPECT_EQ(Ch(6).CallMem, 3);   // the memory number, not the list position
}

TEST_F(DetailEditor, CheckBoxesAndListsStoreAtOnce)
{
    AddChannel(8);
    auto edit = Open(8);
    ShowActive(*edit);
    table.reShown.clear();
    // The check box and then the power list each store at once and reshow row 8, which gives two
    // entries in reShown.
    Tick(Check(*edit, 1));
    EXPECT_EQ(Ch(8).Scramble, 1);
    auto* power = Combo(*edit, 2);
    power->setFocus();
    QTest::keyClick(power, Qt::Key_Up);
    EXPECT_EQ(Ch(8).TxPower, 1);
    EXPECT_EQ(table.reShown, (std::vector<int>{8, 8}));
}

TEST_F(DetailEditor, RefreshesWhenTheDocumentChangesElsewhere)
{
    AddChannel(9);
    auto edit = Open(9);
    Ch(9).TxPower = 0;
    Ch(9).Whisper = 1;
    // A change announced for the shown channel refreshes the fields from the document.
    views.ChannelRowChanged(9);
    EXPECT_EQ(Combo(*edit, 2)->currentIndex(), 0);
    EXPECT_TRUE(Check(*edit, 5)->isChecked());

    // Another channel's change leaves the fields alone.
    AddChannel(10);
    Ch(9).TxPower = 1;
    views.ChannelRowChanged(10);
    EXPECT_EQ(Combo(*edit, 2)->currentIndex(), 0);
}

TEST_F(DetailEditor, TransmitFieldFollowsTheOffsetHabitWithoutStoring)
{
    AddChannel(1);
    auto edit = Open(1);
    ShowActive(*edit);
    auto* rx = Text(*edit, "Text1");
    auto* tx = Text(*edit, "Text2");
    rx->setFocus();
    rx->selectAll();
    QTest::keyClicks(rx, "435");
    QTest::keyClick(rx, Qt::Key_Return);
    // In frequency mode the signs are refused and only "430" gets through.
    QTest::keyClicks(tx, "+-430");   // signs only in offset mode
    QTest::keyClick(tx, Qt::Key_Return);
    ASSERT_EQ(tx->text(), "430.00000");
    const kv::ChInfoRec stored = Ch(1);

    ctx->Habits.UseOffset = -1;
    edit->ReShowEditTxFre(true);
    // Offset mode shows 430 − 435 = −5.00000. The label changes, and the channel record is
    // compared whole to show nothing was stored.
    EXPECT_EQ(tx->text(), "-5.00000");
    EXPECT_EQ(Field<QLabel>(*edit, "Label2_1")->text(), LangQ(ctx->Lang, 15100));
    EXPECT_EQ(Ch(1), stored);

    tx->setFocus();
    tx->selectAll();
    QTest::keyClicks(tx, "+0.6");
    QTest::keyClick(tx, Qt::Key_Return);
    EXPECT_EQ(tx->text(), "+0.60000");
    // Storing "+0.6" sets ShiftDir 2. Switching back to frequency mode then shows 435 + 0.6 =
    // 435.60000.
    EXPECT_EQ(Ch(1).ShiftDir, 2);

    ctx->Habits.UseOffset = 0;
    edit->ReShowEditTxFre(false);
    EXPECT_EQ(tx->text(), "435.60000");
    EXPECT_EQ(Field<QLabel>(*edit, "Label2_1")->text(), LangQ(ctx->Lang, 15003));
}

TEST_F(DetailEditor, ClosingStoresTheFieldBeingTyped)
{
    AddChannel(1);
    auto edit = Open(1);
    ShowActive(*edit);
    auto* rx = Text(*edit, "Text1");
    rx->setFocus();
    rx->selectAll();
    QTest::keyClicks(rx, "440.5");
    // Closing while the field still has the focus must store the text typed into it.
    edit->close();
    EXPECT_EQ(Ch(1).RxFreq.Str(), "44050000");
    EXPECT_EQ(hub.detail, nullptr);
}

TEST_F(DetailEditor, F1OpensTheHelpOfTheFieldWithTheFocus)
{
    AddChannel(1);
    auto edit = Open(1);
    ShowActive(*edit);
    struct Case {
        const char* field;
        bool useOffset;
        int context;
    };
    // Text2's help context depends on the mode, so each case sets the mode first. The Help button
    // always gives context 3100.
    for (const Case c : {Case{"Text1", false, 3102}, Case{"Text2", false, 3103}, Case{"Text2", true, 3104},
                         Case{"Text3_2", false, 3105}, Case{"Combo2_6", false, 3112}, Case{"Check1_0", false, 3117},
                         Case{"Check1_4", false, 3113}, Case{"Check1_6", false, 3100}}) {
        SCOPED_TRACE(c.field);
        edit->ReShowEditTxFre(c.useOffset);
        auto* w = Field(*edit, QString::fromLatin1(c.field));
        w->setFocus();
        host.help.clear();
        QTest::keyClick(w, Qt::Key_F1);
        EXPECT_EQ(host.help, std::vector<int>{c.context});
    }
    host.help.clear();
    QTest::mouseClick(Field<QPushButton>(*edit, "CommandHelp"), Qt::LeftButton);
    EXPECT_EQ(host.help, std::vector<int>{3100});
}

// ---- confirmation and habits dialogs -------------------------------------------

TEST_F(ChannelEditor, ConfirmAnswerBecomesTheHabit)
{
    enum Close { Yes, No, Escape };
    struct Case {
        int mode;
        Close close;
        bool tick;
        kv::HabitRec before, after;
        bool saved;
    };
    const kv::HabitRec off;
    // For delete, the answer sets the fourth flag (Yes −1, No 0) and the tick state sets the
    // third. For paste, the answer sets the second flag and the tick state the first. Escape
    // changes nothing and writes no file.
    const kv::HabitRec deleteOn{0, 0, -1, -1, 0};
    const Case cases[] = {
        {kv::ui::kConfirmDelete, Yes, true, off, deleteOn, true},
        {kv::ui::kConfirmDelete, No, false, deleteOn, off, true},
        {kv::ui::kConfirmDelete, Escape, true, deleteOn, deleteOn, false},
        {kv::ui::kConfirmPaste, Yes, false, {-1, 0, 0, 0, -1}, {0, -1, 0, 0, -1}, true},
        {kv::ui::kConfirmPaste, No, true, {0, -1, 0, 0, 0}, {-1, 0, 0, 0, 0}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode * 10 + c.close);
        // The habit file is removed before each case, so its existence afterwards shows whether
        // that close saved it.
        std::filesystem::remove(dir.File("V200/Habit.ini"));
        ctx->Habits = c.before;
        FrmMsgConfirm dlg(*ctx, c.mode);
        ShowActive(dlg);
        EXPECT_EQ(Child<QLabel>(dlg, "Label1")->text(), LangQ(ctx->Lang, c.mode == 1 ? 25001 : 25002));
        auto* box = Child<QCheckBox>(dlg, "Check1");
        EXPECT_FALSE(box->isChecked());
        if (c.tick) Tick(box);
        if (c.close == Escape)
            QTest::keyClick(&dlg, Qt::Key_Escape);
        else
            ClickButton(dlg, c.close == Yes ? "CommandOK" : "CommandCancel");
        EXPECT_FALSE(dlg.isVisible());
        EXPECT_EQ(dlg.Answer(), c.close == Escape ? 0 : c.close == Yes ? 1 : 2);
        EXPECT_EQ(ctx->Habits, c.after);
        EXPECT_EQ(HabitFileExists(), c.saved);
    }
}

TEST_F(ChannelEditor, ConfirmYesTickedOnDeleteWritesTheHabitFile)
{
    FrmMsgConfirm dlg(*ctx, kv::ui::kConfirmDelete);
    ShowActive(dlg);
    Tick(Child<QCheckBox>(dlg, "Check1"));
    ClickButton(dlg, "CommandOK");
    // The whole habit file is compared byte for byte. The length is passed because the expected
    // bytes contain NULs.
    EXPECT_EQ(HabitFile(), std::string("\x00\x00\x00\x00\xFF\xFF\xFF\xFF\x00\x00", 10));
}

TEST_F(ChannelEditor, HabitsDialogShowsTheFlagsAndOkSavesThem)
{
    {
        FrmHabits dlg(*ctx);
        EXPECT_EQ(dlg.windowTitle(), LangQ(ctx->Lang, 25006));
        for (int i = 0; i < 5; ++i) {
            auto* box = Child<QCheckBox>(dlg, QStringLiteral("Check1_%1").arg(i));
            EXPECT_FALSE(box->isChecked()) << i;
            EXPECT_EQ(box->text(), LangQ(ctx->Lang, 25007 + i));
        }
        ShowActive(dlg);
        Tick(Child<QCheckBox>(dlg, "Check1_1"));
        ClickButton(dlg, "CommandCancel");
        // Cancel keeps the default habits and writes no file, even though a box was ticked.
        EXPECT_EQ(ctx->Habits, kv::HabitRec{});
        EXPECT_FALSE(HabitFileExists());
    }
    ctx->Habits = {-1, 0, 1, 0, 0};   // any non-zero flag is on
    FrmHabits dlg(*ctx);
    ShowActive(dlg);
    EXPECT_TRUE(Child<QCheckBox>(dlg, "Check1_2")->isChecked());
    Tick(Child<QCheckBox>(dlg, "Check1_0"));
    Tick(Child<QCheckBox>(dlg, "Check1_4"));
    ClickButton(dlg, "CommandOK");
    // Box 0 is cleared by the tick and box 4 set by it. Box 2 was on with value 1 and is saved
    // back as −1.
    EXPECT_EQ(ctx->Habits, (kv::HabitRec{0, 0, -1, 0, -1}));
    EXPECT_EQ(HabitFile(), std::string("\x00\x00\x00\x00\xFF\xFF\x00\x00\xFF\xFF", 10));
}

// ---- channel commands ------------------------------------------------------------

class Commands : public ChannelEditor {
protected:
    // Requests the command on the table's current row and lets it run.
    void Run(int code, int row)
    {
        // The command acts on the fake table's current row, which is set directly. The wait ends
        // only once nothing is pending and the timer has stopped, giving up after five seconds.
        table.current = row;
        commands.Request(code);
        ASSERT_TRUE(QTest::qWaitFor([&] { return commands.PendingChCommand() == 0 && !commands.TimerCHEdit()->isActive(); }, 5000));
    }
    // Closes the confirmation: Yes (1) or No (2) with the box ticked or not, 0 Escape.
    std::unique_ptr<WhenModal> AnswerConfirm(int answer, bool tick)
    {
        // The watcher answers the next dialog named FrmMsgConfirm and counts what it saw in seen.
        // Returning it by pointer keeps it alive through the Run that follows.
        return std::make_unique<WhenModal>(QStringLiteral("FrmMsgConfirm"), [answer, tick](QDialog& dlg) {
            if (tick) Child<QCheckBox>(dlg, "Check1")->setChecked(true);
            if (answer == 0)
                QTest::keyClick(&dlg, Qt::Key_Escape);
            else
                ClickButton(dlg, answer == 1 ? "CommandOK" : "CommandCancel");
        });
    }

    // owner parents the command timer, which the first test finds as its child named TimerCHEdit.
    QObject owner;
    ChannelCommands commands{*ctx, hub, &owner};
};

TEST_F(Commands, RequestStoresTheTableEditAndRunsOnTheTick)
{
    AddChannels(1, 3);
    ctx->Habits.NoPromptDelete = -1;
    table.current = 2;
    commands.Request(kv::ui::kChDelete);

    // The request first commits the table's pending edit and then disables editing. The command
    // itself waits for a 20 ms single-shot tick.
    EXPECT_EQ(table.calls, (std::vector<std::string>{"commit", "disable"}));
    QTimer* timer = Child<QTimer>(owner, "TimerCHEdit");
    ASSERT_EQ(timer, commands.TimerCHEdit());
    EXPECT_TRUE(timer->isActive());
    EXPECT_TRUE(timer->isSingleShot());
    EXPECT_EQ(timer->interval(), 20);
    EXPECT_EQ(NameAt(2), "N2");   // not yet

    ASSERT_TRUE(QTest::qWaitFor([&] { return NameAt(2) == "-"; }, 5000));
    // After the command has run, code-move is off again.
    EXPECT_FALSE(table.codeMove);
}

TEST_F(Commands, NothingRunsWhenTheTableClosedBeforeTheTick)
{
    AddChannels(1, 3);
    ctx->Habits.NoPromptDelete = -1;
    table.current = 2;
    commands.Request(kv::ui::kChDelete);
    // Once the hub no longer has a table when the tick fires, the command is dropped and channel 2
    // stays.
    hub.table = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] { return !commands.TimerCHEdit()->isActive(); }, 5000));
    EXPECT_EQ(NameAt(2), "N2");
}

TEST_F(Commands, DeleteLeavesTheRowEmptyOrClosesTheGap)
{
    for (const bool closes : {false, true}) {
        SCOPED_TRACE(closes);
        Doc().ChCount = 0;
        AddChannel(kv::kVfoChannel);
        AddChannels(1, 10);
        // The fourth flag decides whether deleting row 5 of 10 leaves it empty or shifts channels
        // 6 to 10 down one. Closing the gap needs one full reshow.
        ctx->Habits = {0, 0, -1, static_cast<std::int16_t>(closes ? -1 : 0), 0};
        table.allReShown = 0;
        Run(kv::ui::kChDelete, 5);
        for (int n = 1; n <= 4; ++n) EXPECT_EQ(NameAt(n), "N" + std::to_string(n));
        if (closes) {
            for (int n = 5; n <= 9; ++n) EXPECT_EQ(NameAt(n), "N" + std::to_string(n + 1));
            EXPECT_EQ(NameAt(10), "-");
            EXPECT_EQ(table.allReShown, 1);
        } else {
            EXPECT_EQ(NameAt(5), "-");
            for (int n = 6; n <= 10; ++n) EXPECT_EQ(NameAt(n), "N" + std::to_string(n));
            EXPECT_EQ(table.allReShown, 0);
        }
        EXPECT_TRUE(kv::FindChannel(Doc(), kv::kVfoChannel));
    }
}

TEST_F(Commands, DeleteAsksUnlessToldNotTo)
{
    struct Case {
        int answer;   // 1 Yes, 2 No, 0 Escape
        bool tick;
        std::int16_t closesBefore;
        bool closed;
        kv::HabitRec after;
    };
    // The cases: Yes ticked closes the gap and keeps both flags on. No clears both. Escape closes
    // the gap because the flag was already on, and changes no habit.
    for (const Case c : {Case{1, true, 0, true, {0, 0, -1, -1, 0}}, Case{2, false, -1, false, {0, 0, 0, 0, 0}},
                         Case{0, true, -1, true, {0, 0, 0, -1, 0}}}) {
        SCOPED_TRACE(c.answer);
        Doc().ChCount = 0;
        AddChannels(1, 6);
        ctx->Habits = {0, 0, 0, c.closesBefore, 0};
        auto answer = AnswerConfirm(c.answer, c.tick);
        Run(kv::ui::kChDelete, 3);
        EXPECT_EQ(answer->seen, 1);
        EXPECT_EQ(NameAt(3), c.closed ? "N4" : "-");
        EXPECT_EQ(ctx->Habits, c.after);
    }
    // Told not to ask: no question.
    ctx->Habits.NoPromptDelete = -1;
    auto answer = AnswerConfirm(1, false);
    Run(kv::ui::kChDelete, 1);
    QTest::qWait(30);
    // The short wait gives a confirmation time to appear before seen is checked to be zero.
    EXPECT_EQ(answer->seen, 0);
}

TEST_F(Commands, CommandsButCopyReconcileTheOptionChannels)
{
    AddChannels(1, 6);
    ctx->Habits.NoPromptDelete = -1;
    Doc().OptFeatures.WorkCh = 77;   // names no channel
    // Copy leaves the work channel alone even though 77 names no channel. Deleting channel 4 moves
    // the work channel to one that exists.
    Run(kv::ui::kChCopy, 2);
    EXPECT_EQ(Doc().OptFeatures.WorkCh, 77);

    Doc().OptFeatures.WorkCh = 4;
    Run(kv::ui::kChDelete, 4);
    EXPECT_NE(Doc().OptFeatures.WorkCh, 4);
    EXPECT_TRUE(kv::FindChannel(Doc(), Doc().OptFeatures.WorkCh));
}

TEST_F(Commands, CutCopiesThenDeletes)
{
    AddChannels(1, 3);
    ctx->Habits.NoPromptDelete = -1;
    Run(kv::ui::kChCut, 2);
    EXPECT_TRUE(ctx->Clipboard.ChClipboardFull);
    EXPECT_EQ(kv::StripText(ctx->Clipboard.ChClipboard.ChName.Str()), "N2");
    EXPECT_EQ(NameAt(2), "-");
}

TEST_F(Commands, InsertOpensAGapAndDropsChannel128)
{
    AddChannels(1, 128);
    // Inserting at 3 empties row 3 and shifts 3–127 to 4–128. Channel 128 is dropped, leaving 127
    // memories and the VFO.
    Run(kv::ui::kChInsert, 3);
    EXPECT_EQ(NameAt(2), "N2");
    EXPECT_EQ(NameAt(3), "-");
    EXPECT_EQ(NameAt(4), "N3");
    EXPECT_EQ(NameAt(128), "N127");
    EXPECT_EQ(Doc().ChCount, 128);   // 127 memories and the VFO
}

TEST_F(Commands, CopyOnTheVfoRowFillsTheClipboardForEveryRow)
{
    AddChannels(1, 2);
    EXPECT_FALSE(kv::ChannelEditCommandsFor(Doc(), 1, ctx->Clipboard).Paste);
    Run(kv::ui::kChCopy, kv::kVfoChannel);
    EXPECT_TRUE(ctx->Clipboard.ChClipboardFull);
    EXPECT_EQ(ctx->Clipboard.ChClipboard.ChNum, kv::kVfoChannel);
    // Paste becomes available on rows 1, 50 and the VFO once the clipboard is filled.
    for (const int row : {1, 50, kv::kVfoChannel}) EXPECT_TRUE(kv::ChannelEditCommandsFor(Doc(), row, ctx->Clipboard).Paste);
    EXPECT_TRUE(host.updated.empty());   // the table recomputes at its next cell change
}

TEST_F(Commands, PasteInsertingWithoutAskingOnAFullTable)
{
    AddChannels(1, 128);
    Run(kv::ui::kChCopy, 10);
    // The first two flags on means paste without asking and insert. The copy of 10 goes to row 4,
    // the channels after it shift down, and 128 is dropped, so 128 channels plus the VFO remain.
    ctx->Habits = {-1, -1, 0, 0, 0};
    auto answer = AnswerConfirm(1, false);
    Run(kv::ui::kChPaste, 4);
    EXPECT_EQ(answer->seen, 0);
    EXPECT_EQ(NameAt(4), "N10");
    EXPECT_EQ(Ch(4).ChNum, 4);
    EXPECT_EQ(NameAt(5), "N4");
    EXPECT_EQ(NameAt(128), "N127");
    EXPECT_EQ(Doc().ChCount, 129);
}

TEST_F(Commands, PasteAsksAndTheAnswerDecidesInsertOrOverwrite)
{
    for (const int answer : {1, 2}) {
        SCOPED_TRACE(answer);
        Doc().ChCount = 0;
        AddChannels(1, 6);
        Run(kv::ui::kChCopy, 6);
        ctx->Habits = {};
        auto confirm = AnswerConfirm(answer, false);
        Run(kv::ui::kChPaste, 2);
        EXPECT_EQ(confirm->seen, 1);
        EXPECT_EQ(NameAt(2), "N6");
        EXPECT_EQ(NameAt(3), answer == 1 ? "N2" : "N3");
        // The answer also becomes the stored habit: Yes inserts and turns on PasteInserts, No
        // overwrites and turns it off.
        EXPECT_EQ(kv::IsOn(ctx->Habits.PasteInserts), answer == 1);
    }
}

TEST_F(Commands, PasteOnTheVfoRowNeverAsksAndOverwrites)
{
    AddChannels(1, 3);
    Run(kv::ui::kChCopy, 2);
    ctx->Habits = {0, -1, 0, 0, 0};
    auto confirm = AnswerConfirm(1, false);
    // On the VFO row, paste overwrites the VFO with channel 2's data without asking, even though
    // the insert habit is on.
    Run(kv::ui::kChPaste, kv::kVfoChannel);
    QTest::qWait(30);
    EXPECT_EQ(confirm->seen, 0);
    EXPECT_EQ(Ch(kv::kVfoChannel).RxFreq, Ch(2).RxFreq);
    EXPECT_EQ(NameAt(3), "N3");   // nothing moved
}

TEST_F(Commands, MovesSwapAndKeepTheMovedRowInView)
{
    struct Case {
        int code, row, top, maxTop;
        int current, newTop, oldTop;   // oldTop -1: not touched
    };
    const int up = kv::ui::kChMoveUp, down = kv::ui::kChMoveDown;
    // With 10 visible rows, moving 14 down from top 5 (rows 5–14 in view) puts it at 15, and the
    // top moves one row to 6. Row 1 up wraps to 128, and the fake stops the top at maxTop 120.
    const Case cases[] = {
        {up, 1, 1, 120, 128, 120, 120},      // wraps to 128; the grid stops at its end
        {up, 5, 5, 120, 4, 4, 4},            // above the top
        {up, 7, 5, 120, 6, 5, -1},           // still visible
        {down, 128, 120, 120, 1, 1, 1},      // wraps to 1
        {down, 14, 5, 120, 15, 6, 6},        // one row below: one row up
        {down, 10, 5, 120, 11, 5, -1},
        {down, 127, 118, 118, 128, 118, 118},   // the grid cannot scroll further
    };
    AddChannels(1, 128);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.code) + ":" + std::to_string(c.row));
        table.top = c.top;
        table.maxTop = c.maxTop;
        table.oldTop = -1;
        table.scrolledByCode.clear();
        const std::string moved = NameAt(c.row);
        const std::string other = NameAt(c.current);
        Run(c.code, c.row);
        // A move swaps the two channels, so each name is expected where the other was.
        EXPECT_EQ(NameAt(c.current), moved);
        EXPECT_EQ(NameAt(c.row), other);
        EXPECT_EQ(table.current, c.current);
        EXPECT_EQ(table.top, c.newTop);
        EXPECT_EQ(table.oldTop, c.oldTop);
        // Every scroll must have happened with code-move on, and the flag must be off again
        // afterwards.
        for (const bool byCode : table.scrolledByCode) EXPECT_TRUE(byCode);
        EXPECT_FALSE(table.codeMove);
    }
}

TEST_F(Commands, RowCommandsLeaveTheVfoRowAlone)
{
    AddChannels(127, 128);
    // The whole document is copied so each command on the VFO row can be shown to change nothing.
    const kv::RadioDataRec before = Doc();
    for (const int code : {kv::ui::kChCut, kv::ui::kChInsert, kv::ui::kChDelete, kv::ui::kChMoveUp,
                           kv::ui::kChMoveDown, kv::ui::kChPaste}) {
        SCOPED_TRACE(code);
        Run(code, kv::kVfoChannel);
        EXPECT_EQ(Doc(), before);
    }
}

TEST_F(Commands, HabitsReshowTheTransmitColumnsWhenTheOffsetHabitChanges)
{
    AddChannel(1);
    Ch(1).ShiftDir = 1;
    Ch(1).Offset = "0500000";
    hub.EditRow = 1;
    FrmCHInfoEdit edit(*ctx, hub);
    auto* tx = Child<QLineEdit>(edit, "Text2");
    // ShiftDir 1 with a 5 MHz offset shows 430.025 − 5 = 425.02500.
    ASSERT_EQ(tx->text(), "425.02500");

    {
        WhenModal cancel(QStringLiteral("FrmHabits"), [](QDialog& dlg) {
            Child<QCheckBox>(dlg, "Check1_4")->setChecked(true);
            ClickButton(dlg, "CommandCancel");
        });
        Run(kv::ui::kChHabits, 1);
        EXPECT_EQ(cancel.seen, 1);
        // A cancelled habits dialog must not reshow the transmit columns.
        EXPECT_TRUE(table.txModes.empty());
    }
    WhenModal ok(QStringLiteral("FrmHabits"), [](QDialog& dlg) {
        Child<QCheckBox>(dlg, "Check1_4")->setChecked(true);
        ClickButton(dlg, "CommandOK");
    });
    Run(kv::ui::kChHabits, 1);
    EXPECT_EQ(ok.seen, 1);
    EXPECT_EQ(table.txModes, std::vector<bool>{true});
    // OK with box 4 ticked turns on offset mode. The table is told to reshow, and the open editor
    // now shows the offset −5.00000.
    EXPECT_EQ(tx->text(), "-5.00000");
    EXPECT_TRUE(kv::IsOn(ctx->Habits.UseOffset));
}

// ---- screenshots -------------------------------------------------------------

// Saves pictures of the three windows in both languages to $KVCPS_SCREENSHOTS;
// skipped when the variable is unset.
TEST_F(ChannelEditor, Screenshots)
{
    const char* folder = std::getenv("KVCPS_SCREENSHOTS");
    if (!folder || !*folder) GTEST_SKIP() << "KVCPS_SCREENSHOTS not set";
    QDir().mkpath(QString::fromLocal8Bit(folder));
    // The widget is polished, its layout activated and it is sized before grabbing, so the picture
    // has its final size without being shown.
    const auto save = [&](QWidget& w, const QString& name, int language) {
        w.ensurePolished();
        if (w.layout()) w.layout()->activate();
        w.adjustSize();
        const QString file = QStringLiteral("%1/%2_%3.png").arg(QString::fromLocal8Bit(folder), name,
                                                                 language == kv::kChinese ? "C" : "E");
        EXPECT_TRUE(w.grab().save(file)) << file.toStdString();
    };
    AddChannel(3);
    // Channel 3 gets tones, the tone busy-lockout entry and a DTMF memory with a code, so its
    // lists show more than their defaults. Row 20 is empty, for the second picture.
    Ch(3).RxTone = 12;
    Ch(3).TxTone = 12;
    Ch(3).BusyLock = 2;
    Doc().DTMF.Memory[0].Len = 2;
    for (const int language : {kv::kEnglish, kv::kChinese}) {
        kv::SetLanguageNumber(ctx->Lang, language);
        hub.EditRow = 3;
        FrmCHInfoEdit edit(*ctx, hub);
        save(edit, "FrmCHInfoEdit", language);
        hub.EditRow = 20;
        FrmCHInfoEdit empty(*ctx, hub);
        save(empty, "FrmCHInfoEditEmpty", language);
        FrmMsgConfirm paste(*ctx, kv::ui::kConfirmPaste);
        save(paste, "FrmMsgConfirmPaste", language);
        FrmMsgConfirm del(*ctx, kv::ui::kConfirmDelete);
        save(del, "FrmMsgConfirmDelete", language);
        FrmHabits habits(*ctx);
        save(habits, "FrmHabits", language);
    }
}

}  // namespace
