// The channel table driven through its grid and floating editors with real
// key and mouse events, inside an MDI area as in the main window.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QHeaderView>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QTest>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "document/Codecs.h"
#include "document/Document.h"
#include "settings/SettingsFiles.h"
#include "ui/channels/GuiViewNotifier.h"
#include "ui/channels/frmCommChInfo.h"
#include "ui/shell/UiText.h"
#include "unit/LinkTestSupport.h"

using kv::ui::frmCommChInfo;
using kv::ui::LangQ;

namespace {

// Stands in for the main window: each call is recorded in order so tests can compare whole
// sequences, and failNextUpdate makes exactly one UpdateChannelEditCommands call throw.
class FakeHost : public kv::ui::ChannelHost {
public:
    void ShowCHInfo(bool show) override { shown.push_back(show); }
    void UpdateChannelEditCommands(int row) override
    {
        // The flag is cleared before the throw, so the failing call adds no row to commandRows and
        // the next call is recorded normally.
        if (failNextUpdate) {
            failNextUpdate = false;
            throw std::runtime_error("host failure");
        }
        commandRows.push_back(row);
    }
    void ShowHelp(int context) override { helps.push_back(context); }
    // The table shows this menu on a right click on a row; tests read menu.isVisible() to see
    // whether it opened.
    QMenu* ChannelEditMenu() override { return &menu; }
    void OpenDetailEditor() override { ++detailOpened; }
    void CloseDetailEditor() override {}

    // One entry per ShowCHInfo call: the tests expect true on each activation of the table's
    // subwindow and false when it loses activation or closes.
    std::vector<bool> shown;
    std::vector<int> commandRows;
    std::vector<int> helps;
    QMenu menu;
    int detailOpened = 0;
    bool failNextUpdate = false;
};

// Holds channels 1, 2 and 3 plus channel 129, which the table shows in its VFO row. Each test
// changes the document first and then calls Open, because the table reads the document when it is
// created.
class ChannelTable : public ::testing::Test {
protected:
    ChannelTable()
    {
        // The notifier and host are wired in before SetChannels, because AppendChannel is given
        // the notifier.
        ctx.Views = &notifier;
        hub.host = &host;
        ctx.Doc.Model.BandText = "400 - 470 MHz";
        // Limits are derived from BandText; the tests rely on them, e.g. 475 typed into a receive
        // cell becomes 470.00000 with a warning.
        kv::SetBandLimits(ctx.Doc.Model);
        SetChannels({{1, "435.00000"}, {2, "440.00000"}, {3, "450.02500"}, {129, "435.00000"}});
    }

    void SetChannels(const std::vector<std::pair<int, std::string>>& channels)
    {
        // Setting ChCount to zero empties the document, so afterwards it holds only the listed
        // channels; each pair is a channel number and its frequency as shown.
        doc.ChCount = 0;
        for (const auto& [n, f] : channels) kv::AppendChannel(doc, ctx.Doc.Model, notifier, n, f);
    }
    // Looks up by channel number, not by row index, and returns null when no channel has that
    // number; tests use the null to check that a channel was deleted.
    kv::ChInfoRec* Channel(int n)
    {
        const auto i = kv::FindChannel(doc, n);
        return i ? &doc.Channels[static_cast<std::size_t>(*i)] : nullptr;
    }

    // Opens the table as the main window does and activates it.
    void Open()
    {
        // The MDI subwindow takes the table. WA_DeleteOnClose makes closing the subwindow delete
        // it, and the QPointer members then read null.
        table = new frmCommChInfo(ctx, hub);
        sub = area.addSubWindow(table);
        sub->setObjectName(QStringLiteral("frmCommChInfo"));
        sub->setAttribute(Qt::WA_DeleteOnClose);
        area.resize(1100, 700);
        area.show();
        sub->show();
        area.activateWindow();
        // The table enters its first cell on activation, so the editor can only be checked after
        // the area is really active.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&area));
        area.setActiveSubWindow(sub);
        ASSERT_TRUE(text1()->isVisible());
        // Prompts raised while opening are dropped so each test sees only the ids and messages
        // caused by its own steps.
        bench.prompt.ids.clear();
        bench.prompt.messages.clear();
    }

    // The table's own API counts rows from 1 (row 129 is the VFO row), while QTableWidget counts
    // from 0; columns are the same in both.
    QTableWidget* grid() { return table->Grid(); }
    QLineEdit* text1() { return table->findChild<QLineEdit*>(QStringLiteral("Text1")); }
    QLineEdit* text2() { return table->findChild<QLineEdit*>(QStringLiteral("Text2")); }
    QComboBox* combo(int n) { return table->findChild<QComboBox*>(QStringLiteral("Combo%1").arg(n)); }
    QString cell(int row, int col) { return table->CellText(row, col); }
    std::pair<int, int> current() { return {table->CurrentRow(), table->CurrentCol()}; }
    // Builds the transmit frequency as shown from receive frequency, offset and shift direction;
    // returns an empty string when the channel does not exist.
    QString tx(int n)
    {
        const kv::ChInfoRec* ch = Channel(n);
        return ch ? kv::ui::ToQ(kv::TxToDisplay(ch->RxFreq.Str(), ch->Offset.Str(), ch->ShiftDir, false)) : QString();
    }

    // The user moves the cursor there (arrow keys, click): the cell is entered.
    void GoTo(int row, int col)
    {
        // Converts to the grid's 0-based row; the assert checks that the table did not redirect
        // the cursor to another cell.
        grid()->setCurrentCell(row - 1, col);
        ASSERT_EQ(current(), std::make_pair(row, col));
    }
    QPoint CellCenter(int row, int col)
    {
        // visualItemRect is in viewport coordinates, which is what a mouse event sent to the
        // viewport needs.
        return grid()->visualItemRect(grid()->item(row - 1, col)).center();
    }
    void Click(int row, int col, Qt::MouseButton button = Qt::LeftButton)
    {
        QTest::mouseClick(grid()->viewport(), button, {}, CellCenter(row, col));
    }
    // Return after the keys makes the editor store its text and move on, as a user finishing an
    // entry would.
    void TypeEnter(QWidget* editor, const QString& keys)
    {
        QTest::keyClicks(editor, keys);
        QTest::keyClick(editor, Qt::Key_Return);
    }
    std::vector<int>& ids() { return bench.prompt.ids; }

    // ctx and doc are references into the bench, so the bench must be declared first; members are
    // initialised in declaration order.
    kvtest::LinkBench bench;
    kv::AppContext& ctx = bench.Ctx();
    kv::RadioDataRec& doc = ctx.Doc.RadioData;
    kv::ui::ChannelHub hub;
    // Declared after hub because it is built from it.
    kv::ui::GuiViewNotifier notifier{hub};
    FakeHost host;
    // Members are destroyed in reverse order, so the area and the table it still owns go before
    // host, hub and bench, which the table uses while it is torn down.
    QMdiArea area;
    // Becomes null once the table is deleted, which lets tests wait for a close to finish.
    QPointer<frmCommChInfo> table;
    QPointer<QMdiSubWindow> sub;
};

// ---- the grid --------------------------------------------------------------------

TEST_F(ChannelTable, EmptyDocumentShowsNumberedEmptyRowsWithHeaders)
{
    // Empties the document so every row is a row without a channel.
    doc.ChCount = 0;
    Open();
    // 128 numbered rows and the VFO row; 11 columns, the last being the '>>' edit column.
    ASSERT_EQ(grid()->rowCount(), 129);
    ASSERT_EQ(grid()->columnCount(), 11);
    for (int r = 1; r <= 129; ++r) {
        EXPECT_EQ(cell(r, 0), r == 129 ? QStringLiteral("VFO") : QString::number(r));
        EXPECT_EQ(cell(r, 10), QStringLiteral(">>"));
        for (int c = 1; c <= 9; ++c) EXPECT_TRUE(cell(r, c).isEmpty()) << r << "," << c;
    }
    // Grid row 5 is table row 6; any row without a channel has the same colours.
    EXPECT_EQ(grid()->item(5, 10)->foreground().color(), QColor(255, 0, 0));
    EXPECT_EQ(grid()->item(5, 10)->background().color(), QColor(220, 220, 220));
    EXPECT_EQ(grid()->item(5, 0)->foreground().color(), QColor(0, 0, 255));
    // Widths in twips, one per column, turned into pixels for the table's screen; header texts are
    // consecutive ids starting at 14001.
    const int widths[] = {740, 1300, 1300, 800, 1200, 1200, 1000, 1000, 1000, 1100, 600};
    for (int c = 0; c < 11; ++c) {
        EXPECT_EQ(grid()->horizontalHeaderItem(c)->text(), LangQ(ctx.Lang, 14001 + c));
        EXPECT_EQ(grid()->horizontalHeaderItem(c)->foreground().color(), QColor(0, 0, 155));
        EXPECT_EQ(grid()->columnWidth(c), kv::ui::TwipsToPixels(table, widths[c]));
    }
    EXPECT_EQ(grid()->horizontalHeader()->height(), kv::ui::TwipsToPixels(table, 500));
}

TEST_F(ChannelTable, RowsShowTheListTextsOfTheirFields)
{
    // Each case fills one channel; expected lists columns 3 to 9 in the order name, decode tone,
    // encode tone, power, scan, signal, bandwidth.
    struct Case {
        int rxTone, txTone, power, scan, signal, bandwidth;
        const char* name;
        QStringList expected;  // columns 3..9
    };
    const QString none = LangQ(ctx.Lang, 14013);
    const Case cases[] = {
        {1, 50, 0, 0, 0, 0, "AB", {"AB", "67.0", "254.1", LangQ(ctx.Lang, 14014), LangQ(ctx.Lang, 14017), none,
                                    LangQ(ctx.Lang, 14020)}},
        {51, 282, 2, 1, 1, 2, "CH\0X ", {"CH", "017N", "765I", LangQ(ctx.Lang, 14016), LangQ(ctx.Lang, 14018),
                                          LangQ(ctx.Lang, 14019), LangQ(ctx.Lang, 14022)}},
        // Indexes outside their list show the list's first entry.
        {283, -1, 7, 2, -3, 3, "  ", {"", none, none, LangQ(ctx.Lang, 14014), LangQ(ctx.Lang, 14017), none,
                                       LangQ(ctx.Lang, 14020)}},
    };
    for (int i = 0; i < 3; ++i) {
        kv::ChInfoRec& ch = *Channel(i + 1);
        const Case& c = cases[i];
        ch.RxTone = static_cast<kv::Integer>(c.rxTone);
        ch.TxTone = static_cast<kv::Integer>(c.txTone);
        ch.TxPower = static_cast<kv::Integer>(c.power);
        ch.ScanSkip = static_cast<kv::Integer>(c.scan);
        ch.OptSignal = static_cast<kv::Integer>(c.signal);
        ch.Bandwidth = static_cast<kv::Integer>(c.bandwidth);
        // The second name carries an embedded NUL, so strlen would stop short and its length of 5
        // is given explicitly; the cell shows "CH", so display ends at the NUL.
        ch.ChName = std::string(c.name, i == 1 ? 5 : std::strlen(c.name));
    }
    Open();
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i + 1);
        for (int c = 3; c <= 9; ++c) EXPECT_EQ(cell(i + 1, c), cases[i].expected[c - 3]) << c;
    }
    // Channel 3 has no offset, so its transmit cell repeats the receive frequency.
    EXPECT_EQ(cell(3, 1), QStringLiteral("450.02500"));
    EXPECT_EQ(cell(3, 2), QStringLiteral("450.02500"));
    // Channel 129 fills the VFO row.
    EXPECT_EQ(cell(129, 1), QStringLiteral("435.00000"));
}

TEST_F(ChannelTable, ActivationShowsTheChannelCommandsAndEntersTheFirstCell)
{
    Open();
    // Opening activates the subwindow once, so the host sees exactly one true.
    EXPECT_EQ(host.shown, std::vector<bool>{true});
    EXPECT_EQ(current(), std::make_pair(1, 1));
    EXPECT_EQ(text1()->text(), QStringLiteral("435.00000"));
    EXPECT_EQ(text1()->selectedText(), text1()->text());
    EXPECT_EQ(hub.table, table.data());
    // The title is text 14012 followed by the current row and "]"; in the VFO row it ends in
    // "VFO]".
    EXPECT_EQ(table->windowTitle(), LangQ(ctx.Lang, 14012) + QStringLiteral(" 1]"));
    // Editor exactly over the cell.
    EXPECT_EQ(text1()->geometry(), grid()->visualItemRect(grid()->item(0, 1)));

    // Activating a second subwindow deactivates the table, which the host sees as false.
    auto* otherBox = new QLineEdit;
    auto* other = area.addSubWindow(otherBox);
    other->show();
    area.setActiveSubWindow(other);
    otherBox->setFocus();
    EXPECT_EQ(host.shown, (std::vector<bool>{true, false}));
    // Another view moving the table's row (the detail editor's selector)
    // keeps its focus; the table's editor follows.
    table->SetCurrentRow(3);
    EXPECT_EQ(current(), std::make_pair(3, 1));
    EXPECT_EQ(text1()->geometry(), grid()->visualItemRect(grid()->item(2, 1)));
    EXPECT_EQ(area.activeSubWindow(), other);
    EXPECT_TRUE(otherBox->hasFocus());
    // Reactivating gives focus back to the open editor and the host sees true again.
    area.setActiveSubWindow(sub);
    EXPECT_TRUE(text1()->hasFocus());
    EXPECT_EQ(host.shown, (std::vector<bool>{true, false, true}));

    GoTo(129, 3);
    EXPECT_EQ(table->windowTitle(), LangQ(ctx.Lang, 14012) + QStringLiteral(" VFO]"));
}

TEST_F(ChannelTable, ClosingStoresThePendingEditAndLeavesTheHub)
{
    Open();
    GoTo(2, 1);
    // Typed without Enter; only closing can store it.
    QTest::keyClicks(text1(), "445");
    sub->close();
    // With WA_DeleteOnClose the table is deleted later from the event loop, so the test waits for
    // the pointer to clear.
    ASSERT_TRUE(QTest::qWaitFor([&] { return table.isNull(); }, 5000));
    // Frequencies are held as eight digits without the point: 445 typed becomes 445.00000, stored
    // as 44500000.
    EXPECT_EQ(Channel(2)->RxFreq.Str(), "44500000");
    EXPECT_EQ(hub.table, nullptr);
    EXPECT_FALSE(host.shown.back());
}

// ---- storing by typing -------------------------------------------------------------

TEST_F(ChannelTable, TypingAFrequencyIntoAnEmptyRowCreatesTheChannel)
{
    Open();
    GoTo(7, 1);
    // Row 7 has no channel; a valid receive frequency creates one with default fields.
    TypeEnter(text1(), "435.1");
    const kv::ChInfoRec* ch = Channel(7);
    ASSERT_NE(ch, nullptr);
    // "435.1" pads to 435.10000 and is stored as 43510000; with no offset the transmit frequency
    // is the same.
    EXPECT_EQ(ch->RxFreq.Str(), "43510000");
    EXPECT_EQ(tx(7), QStringLiteral("435.10000"));
    EXPECT_EQ(ch->TxPower, 2);
    EXPECT_EQ(ch->RxTone, 0);
    EXPECT_EQ(ch->TxTone, 0);
    EXPECT_EQ(kv::StripText(ch->IdCode.Str()), "000");
    EXPECT_EQ(ch->RxStep625, 0);
    EXPECT_EQ(cell(7, 1), QStringLiteral("435.10000"));
    EXPECT_EQ(cell(7, 6), LangQ(ctx.Lang, 14016));
    // Enter went on to the transmit cell.
    EXPECT_EQ(current(), std::make_pair(7, 2));
    EXPECT_EQ(text1()->text(), QStringLiteral("435.10000"));
    // The value was inside the band, so no prompt.
    EXPECT_TRUE(ids().empty());
}

TEST_F(ChannelTable, ClearingTheReceiveCellDeletesTheChannelWhileMoreThanTwoRemain)
{
    // Each case lists the channels, whether channel 5 should be gone afterwards, and the cell the
    // cursor should reach.
    struct Case {
        std::vector<std::pair<int, std::string>> channels;
        bool removed;
        std::pair<int, int> next;
    };
    const Case cases[] = {
        {{{1, "435.00000"}, {2, "436.00000"}, {5, "437.00000"}}, true, {6, 1}},
        // Two entries are the least a document keeps: the row comes back.
        {{{1, "435.00000"}, {5, "437.00000"}}, false, {5, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.removed);
        SetChannels(c.channels);
        Open();
        GoTo(5, 1);
        // Entering the cell selects all its text, so one Backspace empties it.
        QTest::keyClick(text1(), Qt::Key_Backspace);  // the whole text is selected
        QTest::keyClick(text1(), Qt::Key_Return);
        EXPECT_EQ(Channel(5) == nullptr, c.removed);
        EXPECT_EQ(cell(5, 1), c.removed ? QString() : QStringLiteral("437.00000"));
        EXPECT_EQ(cell(5, 4), c.removed ? QString() : LangQ(ctx.Lang, 14013));
        // With the channel removed, Enter goes down the column as in any empty receive cell; with
        // it kept, Enter goes on to the transmit cell.
        EXPECT_EQ(current(), c.next);
        // The next case opens a fresh table in the same area; Open reassigns table and sub.
        sub->close();
    }
}

TEST_F(ChannelTable, FrequenciesOutsideTheBandAreClampedWithAWarning)
{
    Open();
    GoTo(3, 1);
    // Row 3 is channel 3 at 450.02500; 475 lies above the band's upper limit of 470.
    TypeEnter(text1(), "475");
    // One warning, with the id the tests expect for a clamped value.
    EXPECT_EQ(ids(), std::vector<int>{9021});
    EXPECT_EQ(Channel(3)->RxFreq.Str(), "47000000");
    EXPECT_EQ(cell(3, 1), QStringLiteral("470.00000"));
    // The transmit frequency keeps its own value.
    EXPECT_EQ(cell(3, 2), QStringLiteral("450.02500"));
}

TEST_F(ChannelTable, LeavingAReceiveCellByMouseStoresItAndPrefillsTheTransmitCell)
{
    Open();
    GoTo(8, 1);
    QTest::keyClicks(text1(), "436.2");
    // Clicking another cell stores the typed receive value before the cursor moves, and the new
    // channel's transmit editor starts from it.
    Click(8, 2);
    ASSERT_NE(Channel(8), nullptr);
    EXPECT_EQ(Channel(8)->RxFreq.Str(), "43620000");
    EXPECT_EQ(current(), std::make_pair(8, 2));
    EXPECT_EQ(text1()->text(), QStringLiteral("436.20000"));
    EXPECT_EQ(text1()->geometry(), grid()->visualItemRect(grid()->item(7, 2)));
}

TEST_F(ChannelTable, AnEmptyTransmitCellEnteredFromTheReceiveCellStartsFromTheReceiveFrequency)
{
    // A receive record the codecs cannot read shows the band edge and no
    // transmit frequency.
    Channel(2)->RxFreq = "4X000000";
    Open();
    GoTo(2, 1);
    // Escape puts back the shown band edge, so entering the transmit cell below comes with nothing
    // stored.
    QTest::keyClick(text1(), Qt::Key_Escape);   // leaving would store the band edge
    ASSERT_TRUE(cell(2, 2).isEmpty());
    Click(2, 2);
    EXPECT_EQ(current(), std::make_pair(2, 2));
    // Arriving from the receive cell of the same row, the empty transmit cell and its editor take
    // the receive cell's text.
    EXPECT_EQ(text1()->text(), cell(2, 1));
    EXPECT_EQ(cell(2, 2), cell(2, 1));
    // Coming from another column there is nothing to start from.
    Click(2, 3);
    Click(2, 2);
    EXPECT_TRUE(text1()->text().isEmpty());
}

TEST_F(ChannelTable, ColumnsOfARowWithoutChannelLeadToItsReceiveCell)
{
    Open();
    // Row 20 has no channel, so a click on any of these columns puts the cursor in the receive
    // cell instead; the hub's edit position follows.
    for (int col : {2, 4, 5, 9}) {
        SCOPED_TRACE(col);
        // Starting from a cell with a channel makes each click a real move into row 20.
        GoTo(1, 1);
        Click(20, col);
        EXPECT_EQ(current(), std::make_pair(20, 1));
        EXPECT_TRUE(text1()->isVisible());
        EXPECT_EQ(hub.EditRow, 20);
        EXPECT_EQ(hub.EditCol, 1);
    }
    // The number column is fixed: a click there enters the receive cell.
    Click(2, 0);
    EXPECT_EQ(current(), std::make_pair(2, 1));
}

TEST_F(ChannelTable, OffsetModeShowsAndTakesSignedOffsets)
{
    // A UseOffset of -1 switches the transmit column to signed offsets; 0 switches it back.
    ctx.Habits.UseOffset = -1;
    Open();
    EXPECT_EQ(grid()->horizontalHeaderItem(2)->text(), LangQ(ctx.Lang, 14100));
    EXPECT_EQ(cell(1, 2), QStringLiteral("0.00000"));

    GoTo(1, 2);
    // "-5" on channel 1 (435): shift direction 1 and offset 5.00000, held as seven digits,
    // 0500000.
    TypeEnter(text1(), "-5");
    EXPECT_EQ(Channel(1)->ShiftDir, 1);
    EXPECT_EQ(Channel(1)->Offset.Str(), "0500000");
    EXPECT_EQ(cell(1, 2), QStringLiteral("-5.00000"));

    GoTo(2, 2);
    // "+50" on channel 2 (440) would transmit at 490, above 470, so the offset is cut to +30 with
    // the clamp warning and shift direction 2.
    TypeEnter(text1(), "+50");
    EXPECT_EQ(ids(), std::vector<int>{9021});
    EXPECT_EQ(Channel(2)->ShiftDir, 2);
    EXPECT_EQ(Channel(2)->Offset.Str(), "3000000");
    EXPECT_EQ(cell(2, 2), QStringLiteral("+30.00000"));

    // Switching the habit off redraws the column only.
    const kv::RadioDataRec before = doc;
    ctx.Habits.UseOffset = 0;
    table->ReShowAllTxFre(false);
    EXPECT_EQ(grid()->horizontalHeaderItem(2)->text(), LangQ(ctx.Lang, 14003));
    // Shown as frequencies now: 435 - 5 = 430.00000 and 440 + 30 = 470.00000.
    EXPECT_EQ(cell(1, 2), QStringLiteral("430.00000"));
    EXPECT_EQ(cell(2, 2), QStringLiteral("470.00000"));
    EXPECT_TRUE(doc == before);
}

// ---- what the editors accept -------------------------------------------------------

TEST_F(ChannelTable, EditorsKeepRefusedCharactersOut)
{
    // Each case gives offset mode, column, the keys typed and the text the editor should end with.
    struct Case {
        bool offset;
        int col;
        const char* keys;
        const char* shown;
    };
    const Case cases[] = {
        {false, 1, "43a5 .,1-+e", "435.1"},
        {false, 2, "+4x4-0", "440"},
        {true, 2, "+5a.-6", "+5.-6"},
        {false, 3, "ab-1 c", "AB1C"},
        {false, 3, "abcdefg", "ABCDE"},
        {false, 1, "1234567890123", "123456789"},
    };
    Open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        ctx.Habits.UseOffset = c.offset ? -1 : 0;
        // Stepping to another cell first means the move to (2, col) always enters the cell anew,
        // even when the previous case ended on the same cell; QTableWidget reports no change when
        // the current cell is set to itself.
        GoTo(1, 9);
        GoTo(2, c.col);
        // Text2 edits the name column; Text1 serves the frequency and offset columns.
        QLineEdit* box = c.col == 3 ? text2() : text1();
        box->clear();
        QTest::keyClicks(box, QString::fromLatin1(c.keys));
        EXPECT_EQ(box->text(), QString::fromLatin1(c.shown));
        // Escape drops the typing so nothing is stored between cases.
        QTest::keyClick(box, Qt::Key_Escape);
    }
}

TEST_F(ChannelTable, NamesAreStoredInCapitalsAndPastedOrDroppedRefusedTextNeverArrives)
{
    Open();
    GoTo(1, 3);
    // Lower-case letters become capitals; the name is stored padded with spaces to five
    // characters, the cell shows it trimmed, and Enter moves to column 4.
    TypeEnter(text2(), "ch1");
    EXPECT_EQ(Channel(1)->ChName.Str(), "CH1  ");
    EXPECT_EQ(cell(1, 3), QStringLiteral("CH1"));
    EXPECT_EQ(current(), std::make_pair(1, 4));

    GoTo(2, 3);
    // "X-9" holds a refused '-', and each of the three paste paths below drops the whole text
    // rather than filtering out that character.
    QApplication::clipboard()->setText(QStringLiteral("X-9"));
    QTest::keyClick(text2(), Qt::Key_V, Qt::ControlModifier);
    QTest::keyClick(text2(), Qt::Key_Insert, Qt::ShiftModifier);
    EXPECT_TRUE(text2()->text().isEmpty());
    text2()->paste();
    EXPECT_TRUE(text2()->text().isEmpty());

    // Sends the drag-enter and drop events a real drag would deliver to the box, carrying plain
    // text.
    auto drop = [&](QLineEdit* box, const QString& text) {
        QMimeData mime;
        mime.setText(text);
        QDragEnterEvent enter(QPoint(2, 2), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(box, &enter);
        QDropEvent e(QPointF(2, 2), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(box, &e);
    };
    // A space makes the whole drop refused; "ab" is taken and shown in capitals.
    drop(text2(), QStringLiteral("a b"));
    EXPECT_TRUE(text2()->text().isEmpty());
    drop(text2(), QStringLiteral("ab"));
    EXPECT_EQ(text2()->text(), QStringLiteral("AB"));

    // An input method commit holding any refused character is dropped whole; a commit of only
    // accepted characters is taken and capitalised.
    QInputMethodEvent ime;
    ime.setCommitString(QStringLiteral("z\u4e2d"));
    QApplication::sendEvent(text2(), &ime);
    EXPECT_EQ(text2()->text(), QStringLiteral("AB"));
    QInputMethodEvent imeOk;
    imeOk.setCommitString(QStringLiteral("z"));
    QApplication::sendEvent(text2(), &imeOk);
    EXPECT_EQ(text2()->text(), QStringLiteral("ABZ"));
    QTest::keyClick(text2(), Qt::Key_Return);
    EXPECT_EQ(Channel(2)->ChName.Str(), "ABZ  ");

    GoTo(3, 1);
    // Text inserted by code and dropped text go through the same check: both hold refused
    // characters, so the frequency stays as it was.
    text1()->insert(QStringLiteral("4-4"));
    drop(text1(), QStringLiteral("1e5"));
    EXPECT_EQ(text1()->text(), QStringLiteral("450.02500"));
}

TEST_F(ChannelTable, ControlKeysInAnEditorRunTheWindowsCommands)
{
    Open();
    // Ctrl+C copies the channel; Ctrl+U (move up) is also the text box's own
    // delete-line key on X11.
    for (const Qt::Key key : {Qt::Key_C, Qt::Key_U}) {
        SCOPED_TRACE(key);
        int runs = 0;
        QAction command;
        command.setShortcut(QKeySequence(Qt::CTRL | key));
        area.addAction(&command);
        QObject::connect(&command, &QAction::triggered, [&] { ++runs; });
        GoTo(2, 1);
        QTest::keyClick(text1(), key, Qt::ControlModifier);
        EXPECT_EQ(runs, 1);
        EXPECT_EQ(text1()->text(), QStringLiteral("440.00000"));
    }
    // Select all stays the editor's.
    QTest::keyClick(text1(), Qt::Key_End);
    // Ctrl+A is not handed on: it still selects all of the editor's text.
    QTest::keyClick(text1(), Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(text1()->selectedText(), text1()->text());
}

TEST_F(ChannelTable, AStoredNameWithOddCharactersCanBeShortenedButNotExtendedWithThem)
{
    // Stored text may hold characters the name editor refuses to have typed; it is shown as
    // stored.
    Channel(1)->ChName = "a-b\xC9";
    Open();
    GoTo(1, 3);
    EXPECT_EQ(text2()->text(), QStringLiteral("a-b\u00C9"));
    text2()->end(false);
    QTest::keyClick(text2(), Qt::Key_Backspace);
    // The '-' is refused and only 'x' arrives, as a capital, so a refused character already
    // present can be removed but no new one added.
    QTest::keyClicks(text2(), "-x");
    EXPECT_EQ(text2()->text(), QStringLiteral("a-bX"));
    QTest::keyClick(text2(), Qt::Key_Home);
    QTest::keyClick(text2(), Qt::Key_Delete);
    QTest::keyClicks(text2(), "a");
    EXPECT_EQ(text2()->text(), QStringLiteral("A-bX"));

    // Untouched, the name goes back byte for byte.
    GoTo(2, 3);
    Channel(2)->ChName = "\xC9\xC9";
    // Redraws row 2 and the open editor after the document was changed directly.
    table->reShowGrid(2);
    // Enter on an untouched name stores the stored bytes unchanged, padded to five.
    QTest::keyClick(text2(), Qt::Key_Return);
    EXPECT_EQ(Channel(2)->ChName.Str(), "\xC9\xC9   ");
}

// ---- combos --------------------------------------------------------------------------

TEST_F(ChannelTable, ChoosingADecodeToneAlsoSetsAnEmptyEncodeTone)
{
    Open();
    GoTo(1, 4);
    // Combo1 serves both tone columns; its 283 entries are indexes 0 to 282, and 283 was shown as
    // out of range above.
    ASSERT_TRUE(combo(1)->isVisible());
    EXPECT_EQ(combo(1)->currentIndex(), 0);
    EXPECT_EQ(combo(1)->count(), 283);
    // Opening the editor stores nothing.
    EXPECT_EQ(Channel(1)->RxTone, 0);

    // Down selects index 1 and stores it at once; because the encode tone was 0, it is set to the
    // same index.
    QTest::keyClick(combo(1), Qt::Key_Down);
    EXPECT_EQ(Channel(1)->RxTone, 1);
    EXPECT_EQ(Channel(1)->TxTone, 1);
    EXPECT_EQ(cell(1, 4), QStringLiteral("67.0"));
    EXPECT_EQ(cell(1, 5), QStringLiteral("67.0"));

    // Now that the encode tone is set, the decode tone moves alone.
    QTest::keyClick(combo(1), Qt::Key_Down);
    EXPECT_EQ(Channel(1)->RxTone, 2);
    EXPECT_EQ(Channel(1)->TxTone, 1);

    // Enter moves on without storing; the power combo shows the channel's entry.
    QTest::keyClick(combo(1), Qt::Key_Return);
    EXPECT_EQ(current(), std::make_pair(1, 5));
    EXPECT_EQ(combo(1)->currentText(), QStringLiteral("67.0"));
    QTest::keyClick(combo(1), Qt::Key_Return);
    EXPECT_EQ(current(), std::make_pair(1, 6));
    EXPECT_EQ(combo(2)->currentIndex(), 2);
    QTest::keyClick(combo(2), Qt::Key_Up);
    EXPECT_EQ(Channel(1)->TxPower, 1);
    EXPECT_EQ(cell(1, 6), LangQ(ctx.Lang, 14015));
}

TEST_F(ChannelTable, ATypedToneIsStoredOnceTheTypingIsDone)
{
    // Index of 88.5 in the tone list, looked up rather than written out.
    const int tone885 = kv::ToneIndexOf("88.5");
    Open();
    for (const bool byEnter : {true, false}) {
        SCOPED_TRACE(byEnter);
        // Both tones are reset each round so the encode tone is empty again and would take any
        // decode tone that gets stored.
        Channel(2)->RxTone = Channel(2)->TxTone = 0;
        table->reShowGrid(2);  // the grid shows what the document holds
        // Leaving for column 1 and coming back re-enters the tone cell with the reset values.
        GoTo(2, 1);
        GoTo(2, 4);
        // "8" first finds 82.5; that step must not become the encode tone.
        QTest::keyClicks(combo(1), "88.5");
        EXPECT_EQ(combo(1)->currentText(), QStringLiteral("88.5"));
        if (byEnter) QTest::keyClick(combo(1), Qt::Key_Return);
        // Without Enter the tone is stored only after a pause in typing, hence the wait of up to 5
        // seconds.
        ASSERT_TRUE(QTest::qWaitFor([&] { return Channel(2)->RxTone == tone885; }, 5000));
        EXPECT_EQ(Channel(2)->TxTone, tone885);
        EXPECT_EQ(cell(2, 5), QStringLiteral("88.5"));
    }
}

// ---- navigation ------------------------------------------------------------------------

TEST_F(ChannelTable, EnterWalksTheRowAndWrapsFromTheVfoRowToTheFirst)
{
    Open();
    // Stepping below the last row shown scrolls the grid under the cursor,
    // which must not count as the user scrolling.
    const int rowsShown = grid()->viewport()->height() / grid()->rowHeight(0);
    GoTo(rowsShown, 1);
    ASSERT_EQ(table->TopRow(), 1);
    QTest::keyClick(text1(), Qt::Key_Return);
    EXPECT_EQ(current(), std::make_pair(rowsShown + 1, 1));
    // The top row moved from 1 to 2 and the cursor stayed on the row Enter chose.
    EXPECT_EQ(table->TopRow(), 2);

    // From the VFO row Enter visits columns 2 to 9, and from column 9 it wraps to row 1, column 1.
    const std::pair<int, int> expected[] = {{129, 2}, {129, 3}, {129, 4}, {129, 5}, {129, 6},
                                            {129, 7}, {129, 8}, {129, 9}, {1, 1}};
    GoTo(129, 1);
    for (const auto& next : expected) {
        // Each column has its own editor widget, so the key goes to whichever has focus.
        QWidget* editor = QApplication::focusWidget();
        ASSERT_NE(editor, nullptr);
        QTest::keyClick(editor, Qt::Key_Return);
        EXPECT_EQ(current(), next);
    }
    // Enter in an empty receive cell goes down the column.
    GoTo(50, 1);
    QTest::keyClick(text1(), Qt::Key_Return);
    EXPECT_EQ(current(), std::make_pair(51, 1));
    // Nothing was typed, so nothing changed.
    EXPECT_EQ(doc.ChCount, 4);
    EXPECT_TRUE(ids().empty());
}

TEST_F(ChannelTable, ArrowsTabAndEscapeMoveOrTakeBackWithoutLosingTyping)
{
    Open();
    GoTo(2, 1);
    QTest::keyClicks(text1(), "441");
    // Down stores the typed 441 before moving to row 3.
    QTest::keyClick(text1(), Qt::Key_Down);
    EXPECT_EQ(current(), std::make_pair(3, 1));
    EXPECT_EQ(Channel(2)->RxFreq.Str(), "44100000");

    QTest::keyClicks(text1(), "460");
    QTest::keyClick(text1(), Qt::Key_Escape);
    // Escape restores the stored 450.02500; Tab then stores that unchanged value and moves right,
    // Backtab back.
    EXPECT_EQ(text1()->text(), QStringLiteral("450.02500"));
    QTest::keyClick(text1(), Qt::Key_Tab);
    EXPECT_EQ(current(), std::make_pair(3, 2));
    EXPECT_EQ(Channel(3)->RxFreq.Str(), "45002500");
    QTest::keyClick(text1(), Qt::Key_Backtab);
    EXPECT_EQ(current(), std::make_pair(3, 1));
}

TEST_F(ChannelTable, ScrollingKeepsTheCurrentRowsDistanceFromTheTop)
{
    Open();
    GoTo(3, 1);
    ASSERT_EQ(table->TopRow(), 1);
    // One wheel notch downward (delta -120) over the grid.
    QWheelEvent wheel(CellCenter(3, 1), grid()->viewport()->mapToGlobal(CellCenter(3, 1)), QPoint(), QPoint(0, -120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(grid()->viewport(), &wheel);
    // The top row goes from 1 to 4 and the current row keeps its distance of 2 from the top, so 3
    // becomes 6, with the hub and editor following.
    ASSERT_EQ(table->TopRow(), 4);
    EXPECT_EQ(current(), std::make_pair(6, 1));
    EXPECT_EQ(hub.EditRow, 6);
    EXPECT_TRUE(text1()->isVisible());
    EXPECT_EQ(table->OldTopRow(), 4);

    // Scrolling again at once moves only the grid; the editor stays on its cell.
    QApplication::sendEvent(grid()->viewport(), &wheel);
    ASSERT_EQ(table->TopRow(), 7);
    EXPECT_EQ(current(), std::make_pair(6, 1));
    EXPECT_EQ(text1()->geometry(), grid()->visualItemRect(grid()->item(5, 1)));
}

// ---- mouse, menu, help ---------------------------------------------------------------------

TEST_F(ChannelTable, RightClickOnARowShowsTheChannelMenuThereButNotOnTheHeader)
{
    Open();
    Click(4, 6, Qt::RightButton);
    // Row 4 has no channel, so the right click lands on its receive cell; the menu still opens.
    EXPECT_EQ(current(), std::make_pair(4, 1));  // row 4 has no channel: its receive cell
    EXPECT_TRUE(host.menu.isVisible());
    host.menu.close();
    Click(2, 6, Qt::RightButton);
    EXPECT_EQ(current(), std::make_pair(2, 6));
    EXPECT_TRUE(host.menu.isVisible());
    host.menu.close();

    QHeaderView* header = grid()->horizontalHeader();
    // A right click on a column header opens no menu.
    QTest::mouseClick(header->viewport(), Qt::RightButton, {}, QPoint(header->sectionPosition(3) + 5, 5));
    EXPECT_FALSE(host.menu.isVisible());
}

TEST_F(ChannelTable, DoubleClickOnTheEditColumnOpensTheDetailEditor)
{
    Open();
    // As the system delivers a double click.
    QWidget* viewport = grid()->viewport();
    // Click, press, double click and release together form the event sequence a real double click
    // produces.
    QTest::mouseClick(viewport, Qt::LeftButton, {}, CellCenter(2, 10));
    QTest::mousePress(viewport, Qt::LeftButton, {}, CellCenter(2, 10));
    QTest::mouseDClick(viewport, Qt::LeftButton, {}, CellCenter(2, 10));
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, CellCenter(2, 10));
    EXPECT_EQ(host.detailOpened, 1);
    EXPECT_EQ(current(), std::make_pair(2, 10));

    // The button stores the typing first.
    GoTo(3, 1);
    QTest::keyClicks(text1(), "447");
    // The edit button stores the pending 447 before asking the host to open the detail editor.
    QTest::mouseClick(table->findChild<QPushButton*>(QStringLiteral("CommandCHInfoEdit")), Qt::LeftButton);
    EXPECT_EQ(host.detailOpened, 2);
    EXPECT_EQ(Channel(3)->RxFreq.Str(), "44700000");

    // Ctrl+E, from inside an editor, does what the button does; its tool tip says so.
    GoTo(2, 3);
    QTest::keyClicks(text2(), "ab");
    // Ctrl+E inside the name editor stores "ab" as "AB" and opens the detail editor, just as the
    // button does.
    QTest::keyClick(text2(), Qt::Key_E, Qt::ControlModifier);
    EXPECT_EQ(host.detailOpened, 3);
    EXPECT_EQ(kv::StripText(Channel(2)->ChName.Str()), "AB");
    auto* button = table->findChild<QPushButton*>(QStringLiteral("CommandCHInfoEdit"));
    // The button's tool tip names the shortcut in the platform's own notation.
    EXPECT_TRUE(button->toolTip().contains(QKeySequence(Qt::CTRL | Qt::Key_E).toString(QKeySequence::NativeText)));
}

TEST_F(ChannelTable, LeavingACellStoresItTypedIntoOrNot)
{
    Channel(2)->RxFreq = "48000000";   // from a file made for another band
    Channel(3)->Offset = "9000000";    // transmits at 540.02500
    Channel(3)->ShiftDir = 2;
    Open();
    // Each case gives the cell to enter and leave, the receive value expected afterwards and the
    // prompt ids leaving raises.
    struct Case {
        int row, col;
        std::string rx;
        std::vector<int> ids;
    };
    // Channel 2 receives at 480, above the band: leaving clamps it to 470 with two warnings.
    // Channel 3 transmits at 540.02500: leaving its transmit cell clamps that to 470 with one
    // warning and keeps the receive value.
    for (const Case& c : {Case{2, 1, "47000000", {9021, 9021}}, Case{3, 2, "45002500", {9021}}}) {
        SCOPED_TRACE(c.row);
        ids().clear();
        GoTo(c.row, c.col);
        EXPECT_TRUE(ids().empty());   // entering shows, it does not store
        // Leaving for column 4 stores the cell even though nothing was typed.
        GoTo(c.row, 4);
        EXPECT_EQ(ids(), c.ids);
        EXPECT_EQ(Channel(c.row)->RxFreq.Str(), c.rx);
        EXPECT_EQ(tx(c.row), "470.00000");
    }
    // Escape takes the cell back: leaving it then stores nothing.
    Channel(1)->RxFreq = "49000000";
    ids().clear();
    GoTo(1, 1);
    // After Escape the out-of-band 49000000 survives leaving, with no warning.
    QTest::keyClick(text1(), Qt::Key_Escape);
    GoTo(1, 4);
    EXPECT_TRUE(ids().empty());
    EXPECT_EQ(Channel(1)->RxFreq.Str(), "49000000");
}

TEST_F(ChannelTable, F1OpensTheHelpTopicOfTheFocusedEditor)
{
    struct Case {
        bool offset;
        int col;
        int topic;
    };
    // Topic per column; column 2 has another topic in offset mode, and columns 3 and 10 share a
    // topic.
    const Case cases[] = {{false, 1, 3102}, {false, 2, 3103}, {true, 2, 3104}, {false, 3, 3100}, {false, 4, 3106},
                          {false, 5, 3107}, {false, 6, 3108}, {false, 7, 3117}, {false, 8, 3109}, {false, 9, 3111},
                          {false, 10, 3100}};
    Open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.col);
        ctx.Habits.UseOffset = c.offset ? -1 : 0;
        // Entering from another cell first makes each case open its editor anew.
        GoTo(2, 9);
        GoTo(1, c.col);
        host.helps.clear();
        // F1 goes to the widget holding focus after entering the column.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F1);
        EXPECT_EQ(host.helps, std::vector<int>{c.topic});
    }
}

TEST_F(ChannelTable, AFailingRoutineNamesItselfAndTheTableGoesOn)
{
    Open();
    GoTo(2, 1);
    // The throw happens while the table redraws the row after storing; the table shows the
    // routine's name as a message and carries on.
    host.failNextUpdate = true;
    TypeEnter(text1(), "441");
    EXPECT_EQ(bench.prompt.messages.at(0).text, "frmCommChInfo_reShowGrid");
    // The value was stored before the failure.
    EXPECT_EQ(Channel(2)->RxFreq.Str(), "44100000");
    GoTo(2, 1);
    TypeEnter(text1(), "442");
    EXPECT_EQ(cell(2, 1), QStringLiteral("442.00000"));
    // One message only: the flag was cleared, so the second edit runs without error.
    EXPECT_EQ(bench.prompt.messages.size(), 1u);
}

TEST_F(ChannelTable, RowCommandsRefillTheRowsAndTheOpenEditor)
{
    Open();
    GoTo(2, 1);
    // As Delete with closing the gap does: channel 3 becomes 2.
    kv::RemoveChannelNum(doc, 2);
    Channel(3)->ChNum = 2;
    host.commandRows.clear();
    // Refills every row and the editor open on row 2, and reports row 2 to the host once.
    table->reShowAllGrid();
    EXPECT_EQ(cell(2, 1), QStringLiteral("450.02500"));
    EXPECT_TRUE(cell(3, 1).isEmpty());
    EXPECT_EQ(text1()->text(), QStringLiteral("450.02500"));
    EXPECT_EQ(host.commandRows, std::vector<int>{2});

    // Hides the editor; Return on the grid itself brings it back.
    table->SetEditDisable();
    EXPECT_TRUE(text1()->isHidden());
    QTest::keyClick(grid(), Qt::Key_Return);
    EXPECT_TRUE(text1()->isVisible());
}

// ---- screenshots (KVCPS_SCREENSHOTS names the folder) ----------------------------------------

TEST_F(ChannelTable, Screenshots)
{
    const char* folder = std::getenv("KVCPS_SCREENSHOTS");
    // Runs only when the variable names an output folder.
    if (!folder) GTEST_SKIP() << "KVCPS_SCREENSHOTS not set";
    SetChannels({{1, "435.00000"}, {2, "435.02500"}, {3, "436.50000"}, {4, "438.00625"}, {5, "446.00625"},
                 {129, "435.00000"}});
    Channel(1)->ChName = "DEPOT";
    Channel(2)->RxTone = 19;
    Channel(2)->TxTone = 19;
    Channel(3)->RxTone = 60;
    Channel(3)->TxTone = 200;
    Channel(3)->ShiftDir = 2;
    Channel(3)->Offset = "0500000";
    Channel(4)->Bandwidth = 2;
    Channel(5)->ScanSkip = 1;
    Channel(5)->OptSignal = 1;
    Open();
    GoTo(3, 4);
    // Switches the language and relabels the table for each shot.
    for (int language : {kv::kEnglish, kv::kChinese}) {
        kv::SetLanguageNumber(ctx.Lang, language);
        table->ReShowChInfoByLanguage();
        // One picture with a list editor open, one with a text editor.
        GoTo(4, 3);
        if (language == kv::kEnglish) GoTo(3, 4);
        else GoTo(2, 1);
        // A short wait lets the editor settle before the grab.
        QTest::qWait(50);
        const QString path = QDir(QString::fromLocal8Bit(folder))
                                 .filePath(language == kv::kEnglish ? QStringLiteral("channel-table-en.png")
                                                                    : QStringLiteral("channel-table-zh.png"));
        // save returns false when the file cannot be written, which fails the expectation.
        EXPECT_TRUE(sub->grab().save(path));
    }
}

}  // namespace
