// Factory test mode: the test data dialog (its key filter, corrections and
// buttons), and the whole mode end to end with the marker file in place:
// dialog, save with the companion file, write into kvradiosim and read back.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTest>
#include <QTreeWidget>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

#include "document/RadioData.h"
#include "e2e/ProcessSupport.h"
#include "factory/TestData.h"
#include "platform/qt/QtSerialPort.h"
#include "session/AppContext.h"
#include "ui/editors/FrmTestData.h"
#include "ui/shell/TreePane.h"
#include "ui/shell/UiText.h"
#include "ui/shell/frmMain.h"
#include "widgets/WidgetTestSupport.h"

// Lets gtest print QString values as quoted text in failure messages.
static void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace {

namespace fs = std::filesystem;
using kv::ui::FrmTestData;
using kv::ui::LangQ;
using kvtest::ClickButton;
using Ids = std::vector<int>;
using TestBytes = std::array<std::uint8_t, kv::kTestDataSize>;

// Reads the whole file. A missing file gives an empty vector rather than an error, which lets the
// radio memory wait below poll before the file exists.
std::vector<std::uint8_t> ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Creates or truncates the file. The temporary stream flushes and closes when the statement ends.
void WriteBytes(const std::string& path, const std::vector<std::uint8_t>& bytes)
{
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                 static_cast<std::streamsize>(bytes.size()));
}

// Finds box i by its object name Text1_i. The result is null if no such box exists.
QLineEdit* Box(QWidget& dialog, int i) { return dialog.findChild<QLineEdit*>(QStringLiteral("Text1_%1").arg(i)); }

// The sixteen boxes' texts, in index order.
QStringList BoxTexts(QWidget& dialog)
{
    QStringList texts;
    for (int i = 0; i < 16; ++i) texts << Box(dialog, i)->text();
    return texts;
}

// Writes never succeed: a disk that is full or a folder the user may not write.
class FailingWrites : public kv::FileSystem {
public:
    // Reports failure without writing anything, so no file appears. This lets a test check the
    // error path.
    bool WriteReplacing(const std::string&, const kv::Bytes&) override { return false; }
};

// ---- the dialog -----------------------------------------------------------------

class TestDataDialog : public ::testing::Test {
protected:
    // Turns factory test mode on directly, without the marker file the whole-mode tests use.
    void SetUp() override
    {
        ctx = kvtest::StartInstallation(dir, prompt, views);
        ctx->Doc.Factory.TestMode = true;
    }

    // The dialog shown and active, as the main window opens it.
    FrmTestData& Open()
    {
        // Replaces and destroys any earlier dialog, so each Open starts again from the document's
        // data. A reference returned by an earlier Open must not be used after this.
        dialog = std::make_unique<FrmTestData>(*ctx);
        kvtest::ShowActive(*dialog);
        return *dialog;
    }
    void Type(int box, const QString& keys)
    {
        QLineEdit* b = Box(*dialog, box);
        // Focus and select-all make the typed keys replace the box's text. Keys go one by one, so
        // each passes the box's key filter and correction.
        b->setFocus();
        b->selectAll();
        QTest::keyClicks(b, keys);
    }

    kvtest::TempDir dir;
    kvtest::ScriptedPrompt prompt;
    kv::ViewNotifier views;
    std::unique_ptr<kv::AppContext> ctx;
    // Declared last so the dialog is destroyed before ctx.
    std::unique_ptr<FrmTestData> dialog;
};

TEST_F(TestDataDialog, CaptionsAndFileFilterFollowTheLanguage)
{
    const struct {
        int language;
        QString title, load, save;
        std::string filter;
    } cases[] = {{kv::kEnglish, "Test Data", "&Load", "&Save", "Test Data File (*.ted)|*.ted"},
                 {kv::kChinese, "测试数据", "加载(&L)", "保存(&S)", "测试数据文件 (*.ted)|*.ted"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        // The language is set before Open, since the captions are checked on a newly built dialog.
        ctx->Lang = kvtest::StagedLanguage(c.language);
        FrmTestData& d = Open();
        EXPECT_EQ(d.windowTitle(), c.title);
        EXPECT_EQ(kvtest::Child<QPushButton>(d, "CommandLoad")->text(), c.load);
        EXPECT_EQ(kvtest::Child<QPushButton>(d, "CommandSave")->text(), c.save);
        EXPECT_EQ(kvtest::Child<QPushButton>(d, "CommandOK")->text(), LangQ(ctx->Lang, 9017));
        EXPECT_EQ(kvtest::Child<QPushButton>(d, "CommandCancel")->text(), LangQ(ctx->Lang, 9018));
        // Compares against the caption in StagedLanguage(3 - c.language), so a caption that does
        // not change with the language would fail here.
        EXPECT_NE(LangQ(ctx->Lang, 9017), LangQ(kvtest::StagedLanguage(3 - c.language), 9017));
        prompt.fileRequests.clear();
        ClickButton(d, "CommandLoad");
        ClickButton(d, "CommandSave");
        // Load and Save each ask for one file, with the same filter. Load asks for a file to read
        // and Save for a file to save.
        ASSERT_EQ(prompt.fileRequests.size(), 2u);
        EXPECT_EQ(prompt.fileRequests[0].filter, c.filter);
        EXPECT_FALSE(prompt.fileRequests[0].save);
        EXPECT_EQ(prompt.fileRequests[1].filter, c.filter);
        EXPECT_TRUE(prompt.fileRequests[1].save);
    }
}

TEST_F(TestDataDialog, BoxesShowTheTestDataOkTakesTheEditsCancelDropsThem)
{
    // The values include both ends of the byte range, 0 and 255, plus one, two and three digit
    // numbers. Each box shows its byte in decimal.
    ctx->Doc.Factory.TestData = {0, 7, 10, 99, 100, 200, 254, 255, 1, 2, 3, 4, 5, 6, 165, 42};
    const TestBytes before = ctx->Doc.Factory.TestData;
    FrmTestData& d = Open();
    EXPECT_EQ(BoxTexts(d), QStringList({"0", "7", "10", "99", "100", "200", "254", "255", "1", "2", "3", "4", "5",
                                        "6", "165", "42"}));
    for (int i = 0; i < 16; ++i) EXPECT_EQ(Box(d, i)->maxLength(), 3) << i;

    Type(1, "12");
    ClickButton(d, "CommandCancel");
    // Cancel rejects the dialog and leaves the document's bytes as they were.
    EXPECT_EQ(d.result(), QDialog::Rejected);
    EXPECT_EQ(ctx->Doc.Factory.TestData, before);

    FrmTestData& again = Open();
    // The reopened dialog reads the document again, so box 1 is back at 7.
    EXPECT_EQ(Box(again, 1)->text(), "7");  // the dropped edit is gone
    Type(1, "12");
    Type(15, "250");
    ClickButton(again, "CommandOK");
    EXPECT_EQ(again.result(), QDialog::Accepted);
    TestBytes expected = before;
    expected[1] = 12;
    expected[15] = 250;
    // OK writes every box back, and only the two edited bytes change: byte 1 becomes 12 and byte
    // 15 becomes 250.
    EXPECT_EQ(ctx->Doc.Factory.TestData, expected);
}

TEST_F(TestDataDialog, OnlyDigitsAndEditingKeysReachABox)
{
    FrmTestData& d = Open();
    QLineEdit* box = Box(d, 3);
    // The clipboard holds "99", so a paste that got through would change the text.
    QApplication::clipboard()->setText(QStringLiteral("99"));

    // Only the digits 1 and 2 of "1a-. 2" reach the box.
    Type(3, "1a-. 2");
    EXPECT_EQ(box->text(), "12");
    QTest::keyClick(box, Qt::Key_E, Qt::NoModifier);          // no letters
    QTest::sendKeyEvent(QTest::Click, box, Qt::Key_unknown, QStringLiteral("é"), Qt::NoModifier);  // nothing above 127
    // Ctrl+V and Shift+Insert are both paste keys in QLineEdit, and both are blocked.
    QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);      // no pasting
    QTest::keyClick(box, Qt::Key_Insert, Qt::ShiftModifier);
    EXPECT_EQ(box->text(), "12");
    QTest::keyClick(box, Qt::Key_Backspace);                   // editing keys pass
    EXPECT_EQ(box->text(), "1");
    // With maxLength 3, "1" plus "234" stops at "123".
    QTest::keyClicks(box, "234");                              // three digits at most
    EXPECT_EQ(box->text(), "123");

    // Enter walks on to the next box instead of pressing OK.
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_TRUE(Box(d, 4)->hasFocus());
    EXPECT_TRUE(d.isVisible());
    // A result of 0 means the dialog was neither accepted nor rejected.
    EXPECT_EQ(d.result(), 0);
    // Keypad Enter walks on in the same way as Return.
    QTest::keyClick(Box(d, 4), Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_TRUE(Box(d, 5)->hasFocus());
}

TEST_F(TestDataDialog, EveryChangeIsCorrectedAtOnce)
{
    FrmTestData& d = Open();
    QLineEdit* box = Box(d, 0);
    // Typed: each key's result is corrected before the next key.
    const struct {
        const char* keys;
        const char* shown;
    } typed[] = {{"300", "255"}, {"256", "255"}, {"255", "255"}, {"007", "7"}, {"0", "0"}, {"42", "42"}};
    // Each typed key is corrected at once. "300" goes "3", "30", "300" and ends at 255. "007" goes
    // "0", "00" to "0", then "07" to "7".
    for (const auto& c : typed) {
        Type(0, c.keys);
        EXPECT_EQ(box->text(), c.shown) << c.keys;
    }
    // Emptied: "0" at once.
    Type(0, "42");
    // The first Backspace leaves "4". The second empties the box, which turns into "0".
    QTest::keyClick(box, Qt::Key_Backspace);
    QTest::keyClick(box, Qt::Key_Backspace);
    EXPECT_EQ(box->text(), "0");
    // The cursor sits after the 0, so typing gives "09", which is corrected to "9".
    QTest::keyClicks(box, "9");  // after the 0, which goes
    EXPECT_EQ(box->text(), "9");

    // Texts that arrive whole (dropped, or by the input method).
    const struct {
        const char* text;
        const char* shown;
    } set[] = {{"", "0"}, {"abc", "0"}, {"-5", "0"}, {"1.5", "0"}, {"+12", "12"}, {"999", "255"}, {"010", "10"}};
    for (const auto& c : set) {
        box->setText(QString::fromUtf8(c.text));
        EXPECT_EQ(box->text(), c.shown) << c.text;
    }
}

TEST_F(TestDataDialog, FocusSelectsTheWholeText)
{
    ctx->Doc.Factory.TestData[6] = 123;
    FrmTestData& d = Open();
    QLineEdit* box = Box(d, 6);
    // Clicks near the left edge of the box. The select-all can arrive after the click, so the wait
    // polls for up to 2000 ms.
    QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, QPoint(3, box->height() / 2));
    ASSERT_TRUE(QTest::qWaitFor([&] { return box->selectedText() == "123"; }, 2000));
    // The whole selection is replaced, leaving "8".
    QTest::keyClicks(box, "8");
    EXPECT_EQ(box->text(), "8");
}

TEST_F(TestDataDialog, LoadTakesTheFirstSixteenBytesAndIgnoresWhatItCannotRead)
{
    std::vector<std::uint8_t> longFile;
    // Twenty bytes, 200 to 219. Only the first sixteen, 200 to 215, can reach the boxes.
    for (int i = 0; i < 20; ++i) longFile.push_back(static_cast<std::uint8_t>(200 + i));
    WriteBytes(dir.File("long.ted"), longFile);
    WriteBytes(dir.File("short.ted"), {1, 2, 3});
    ctx->Doc.Factory.TestData.fill(9);
    FrmTestData& d = Open();

    prompt.files = {dir.File("long.ted")};
    ClickButton(d, "CommandLoad");
    EXPECT_EQ(BoxTexts(d), QStringList({"200", "201", "202", "203", "204", "205", "206", "207", "208", "209", "210",
                                        "211", "212", "213", "214", "215"}));
    // A shorter file replaces the bytes it has.
    prompt.files = {dir.File("short.ted")};
    ClickButton(d, "CommandLoad");
    // The 3-byte file overwrites boxes 0 to 2. Box 3 keeps 203 from the previous load.
    EXPECT_EQ(BoxTexts(d).mid(0, 4), QStringList({"1", "2", "3", "203"}));
    // A missing file, a folder and a cancelled box change nothing and say nothing.
    for (const std::optional<std::string>& answer :
         {std::optional<std::string>(dir.File("missing.ted")), std::optional<std::string>(dir.Path()),
          std::optional<std::string>()}) {
        // A missing file, the folder itself and a cancelled box each leave the boxes as they were
        // and show no message.
        prompt.files = {answer};
        ClickButton(d, "CommandLoad");
        EXPECT_EQ(BoxTexts(d).mid(0, 4), QStringList({"1", "2", "3", "203"}));
    }
    EXPECT_EQ(prompt.ids, Ids{});
    TestBytes nines;
    nines.fill(9);
    // Load fills only the boxes. The document keeps its 9s until OK takes the boxes.
    EXPECT_EQ(ctx->Doc.Factory.TestData, nines);  // until OK
    ClickButton(d, "CommandOK");
    EXPECT_EQ(ctx->Doc.Factory.TestData[0], 1);
    EXPECT_EQ(ctx->Doc.Factory.TestData[15], 215);
}

TEST_F(TestDataDialog, SaveOffersTheCompanionFileAndNeverTheDataFile)
{
    const std::string plan = dir.File("plan.dat");
    // A full-size data file of 0x5A bytes, so any overwrite of it shows.
    WriteBytes(plan, std::vector<std::uint8_t>(kv::kRadioDataRecSize, 0x5A));
    ctx->Doc.FileName = plan;
    ctx->Doc.Untitled = false;
    FrmTestData& d = Open();
    // Box i gets i*17, from 0 up to 15*17 = 255, so every value fits without correction.
    for (int i = 0; i < 16; ++i) Type(i, QString::number(i * 17));

    // Cancelled: nothing is written anywhere.
    prompt.files = {std::nullopt};
    ClickButton(d, "CommandSave");
    ASSERT_EQ(prompt.fileRequests.size(), 1u);
    // The offered name is the data file's name with .ted in place of .dat.
    EXPECT_EQ(prompt.fileRequests[0].initialPath, dir.File("plan.ted"));
    EXPECT_EQ(ReadBytes(plan), std::vector<std::uint8_t>(kv::kRadioDataRecSize, 0x5A));
    EXPECT_FALSE(fs::exists(dir.File("plan.ted")));

    // Confirmed: the boxes as they stand, sixteen bytes; the extension is added when missing.
    std::vector<std::uint8_t> expected;
    for (int i = 0; i < 16; ++i) expected.push_back(static_cast<std::uint8_t>(i * 17));
    // Even the data file's own name, typed in, leaves the data file alone.
    prompt.files = {dir.File("plan.ted"), dir.File("other"), plan};
    // The three answers are used one per Save, in order. "plan.ted" is kept as given, "other"
    // becomes "other.ted", and the data file's own path becomes "plan.dat.ted". The data file
    // itself is never written.
    for (int i = 0; i < 3; ++i) ClickButton(d, "CommandSave");
    EXPECT_EQ(ReadBytes(dir.File("plan.ted")), expected);
    EXPECT_EQ(ReadBytes(dir.File("other.ted")), expected);
    EXPECT_EQ(ReadBytes(plan + ".ted"), expected);
    EXPECT_FALSE(fs::exists(dir.File("other")));
    EXPECT_EQ(ReadBytes(plan), std::vector<std::uint8_t>(kv::kRadioDataRecSize, 0x5A));
    EXPECT_EQ(prompt.ids, Ids{});
    // The fixture left the bytes at zero. Save writes the file but does not copy the boxes into
    // the document.
    EXPECT_EQ(ctx->Doc.Factory.TestData, TestBytes{});  // Save is no OK
}

TEST_F(TestDataDialog, SaveOfAnUntitledDocumentOffersNoFileName)
{
    ctx->Doc.Untitled = true;
    for (const std::string& name : {std::string("new.dat"), dir.File("new.dat")}) {
        ctx->Doc.FileName = name;
        FrmTestData& d = Open();
        prompt.fileRequests.clear();
        ClickButton(d, "CommandSave");
        ASSERT_EQ(prompt.fileRequests.size(), 1u);
        // A bare name offers an empty path. A full path offers only its folder, with a trailing
        // slash.
        EXPECT_EQ(prompt.fileRequests[0].initialPath, name == "new.dat" ? std::string() : dir.Path() + "/");
    }
}

TEST_F(TestDataDialog, FailedSaveIsReportedAndTheDialogStaysOpen)
{
    FailingWrites failing;
    // Writes go through ctx->Files, so every save here fails.
    ctx->Files = &failing;
    FrmTestData& d = Open();
    prompt.files = {dir.File("x.ted")};
    ClickButton(d, "CommandSave");
    // The failure shows the file error message with an error icon, and the dialog stays open for
    // another try.
    EXPECT_EQ(prompt.ids, Ids{kv::kMsgFileError});
    EXPECT_EQ(prompt.messages.at(0).icon, kv::PromptIcon::Error);
    EXPECT_TRUE(d.isVisible());
    EXPECT_FALSE(fs::exists(dir.File("x.ted")));
}

// ---- the whole mode ------------------------------------------------------------

// An installation, with or without the marker file, started up; its port 1
// is a kvradiosim process.
struct FactoryRig {
    explicit FactoryRig(bool marker)
    {
        // The marker file's presence at start-up sets TestMode: the two whole-mode tests assert it
        // follows the marker.
        fs::create_directories(dir.File("V200"));
        if (marker) dir.Write("V200/TestData.ini", std::string(kv::kTestMarkerText));
        ctx = kvtest::StartInstallation(dir, prompt, views, {"V200/Init", "Version.ini"});
        // The simulator keeps its memory in radio.mem. Its first output line is read as the device
        // path for port 1.
        sim = std::make_unique<kvtest::Sim>(std::vector<std::string>{"--fast", "--memory", dir.File("radio.mem")},
                                            dir.File("sim.log"));
        device = sim->FirstLine();
        // Appends the port to mysetup.ini before the port object is built from that file, so port
        // 1 opens the simulator's device.
        std::ofstream(dir.File("language/mysetup.ini"), std::ios::app) << "[Ports]\n1=" << device << "\n";
        port = std::make_unique<kv::QtSerialPort>(dir.File("language/mysetup.ini"));
    }

    kv::ui::frmMain& Show()
    {
        w = std::make_unique<kv::ui::frmMain>(*ctx, *port, timer);
        w->show();
        w->Start();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(w.get()));
        // Drops any messages raised during start-up, so each test sees only its own.
        prompt.ids.clear();
        return *w;
    }
    QTreeWidgetItem* Node(const QString& key) const
    {
        // Walks every tree item and matches the key held in column 0's UserRole. Returns null when
        // no item has it.
        for (QTreeWidgetItemIterator it(w->Pane()->Tree()); *it; ++it)
            if ((*it)->data(0, Qt::UserRole).toString() == key) return *it;
        return nullptr;
    }
    void ClickNode(const QString& key)
    {
        QTreeWidget* tree = w->Pane()->Tree();
        QTreeWidgetItem* item = Node(key);
        // ASSERT_NE in a void function returns early, so no click happens on a missing node.
        ASSERT_NE(item, nullptr);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, tree->visualItemRect(item).center());
    }

    kvtest::TempDir dir;
    kvtest::ScriptedPrompt prompt;
    kv::ViewNotifier views;
    std::unique_ptr<kv::AppContext> ctx;
    std::unique_ptr<kvtest::Sim> sim;
    std::string device;
    std::unique_ptr<kv::QtSerialPort> port;
    kv::QtOneShotTimer timer;
    // Destroyed in reverse order: window first, then port, then the simulator process.
    std::unique_ptr<kv::ui::frmMain> w;
};

TEST(FactoryMode, TestDataTravelWithTheFileAndThroughTheRadio)
{
    FactoryRig rig(true);
    ASSERT_TRUE(rig.ctx->Doc.Factory.TestMode);
    ASSERT_FALSE(rig.device.empty());
    kv::ui::frmMain& w = rig.Show();
    ASSERT_TRUE(w.Action("mnuTestData")->isVisible());
    // With the marker present, the test data node N11 exists and is enabled.
    ASSERT_NE(rig.Node("N11"), nullptr);
    ASSERT_FALSE(rig.Node("N11")->isDisabled());

    // The tree node opens the dialog: the bytes are typed and taken with OK.
    const TestBytes typed = {11, 22, 33, 44, 55, 66, 77, 88, 99, 111, 122, 133, 144, 155, 166, 7};
    kvtest::WhenModal setValues("FrmTestData", [&](QDialog& d) {
        for (int i = 0; i < 16; ++i) {
            Box(d, i)->setFocus();
            Box(d, i)->selectAll();
            QTest::keyClicks(Box(d, i), QString::number(typed[static_cast<std::size_t>(i)]));
        }
        ClickButton(d, "CommandOK");
    });
    rig.ClickNode("N11");
    // Waits until the handler has run and no modal dialog remains, because the node click may open
    // the dialog after this call returns.
    ASSERT_TRUE(QTest::qWaitFor([&] { return setValues.seen == 1 && !QApplication::activeModalWidget(); }));
    EXPECT_EQ(rig.ctx->Doc.Factory.TestData, typed);
    // Taking the bytes with OK marks the document modified.
    EXPECT_TRUE(w.Commands().IsModified());

    // The menu item opens it too; Cancel keeps the bytes.
    kvtest::WhenModal cancel("FrmTestData", [&](QDialog& d) {
        Box(d, 0)->setText("1");
        ClickButton(d, "CommandCancel");
    });
    w.Action("mnuTestData")->trigger();
    EXPECT_EQ(cancel.seen, 1);
    EXPECT_EQ(rig.ctx->Doc.Factory.TestData, typed);

    // Save As writes the data file and its companion, both byte for byte.
    const std::string plan = rig.dir.File("plan.dat");
    rig.prompt.files = {plan};
    w.Action("mnuFileSaveAs")->trigger();
    EXPECT_EQ(rig.prompt.ids, Ids{});
    EXPECT_EQ(ReadBytes(plan), kv::PackRecord(rig.ctx->Doc.RadioData));
    // The companion file is plan.ted, holding the sixteen typed bytes byte for byte. Saving clears
    // the modified mark.
    EXPECT_EQ(ReadBytes(rig.dir.File("plan.ted")), std::vector<std::uint8_t>(typed.begin(), typed.end()));
    EXPECT_FALSE(w.Commands().IsModified());

    // The write sends them first, with the last byte marked A5.
    w.Action("mnuWriteToRadio")->trigger();
    // Waits up to 30 s for the write to finish with its two messages.
    ASSERT_TRUE(QTest::qWaitFor([&] { return rig.prompt.ids.size() == 2; }, 30000));
    EXPECT_EQ(rig.prompt.ids, (Ids{9005, 9010}));
    TestBytes marked = typed;
    marked[15] = 0xA5;
    // The write sets byte 15 to 0xA5 in the document as well.
    EXPECT_EQ(rig.ctx->Doc.Factory.TestData, marked);
    // The memory file is polled until it reaches its full 0x2000 bytes.
    ASSERT_TRUE(QTest::qWaitFor([&] { return ReadBytes(rig.dir.File("radio.mem")).size() == 0x2000; }));
    const auto memory = ReadBytes(rig.dir.File("radio.mem"));
    // The test bytes fill the last sixteen bytes of the radio's memory, from 0x2000 - 0x10 =
    // 0x1FF0 to the end.
    EXPECT_EQ(std::vector<std::uint8_t>(memory.begin() + 0x1FF0, memory.end()),
              std::vector<std::uint8_t>(marked.begin(), marked.end()));

    // A read brings them back from the radio.
    rig.ctx->Doc.Factory.TestData.fill(0);
    rig.prompt.ids.clear();
    w.Action("mnuReadFromRadio")->trigger();
    EXPECT_EQ(rig.prompt.ids, (Ids{9004, 9009}));
    EXPECT_EQ(rig.ctx->Doc.Factory.TestData, marked);
    // The read leaves the document untitled as "new.dat". The test bytes survive that step too.
    ASSERT_TRUE(QTest::qWaitFor([&] { return rig.ctx->Doc.Untitled && rig.ctx->Doc.FileName == "new.dat"; }));
    EXPECT_EQ(rig.ctx->Doc.Factory.TestData, marked);
    QString shownLast;
    kvtest::WhenModal look("FrmTestData", [&](QDialog& d) {
        shownLast = Box(d, 15)->text();
        ClickButton(d, "CommandCancel");
    });
    w.Action("mnuTestData")->trigger();
    // Box 15 shows 0xA5 in decimal.
    EXPECT_EQ(shownLast, "165");
}

TEST(FactoryMode, WithoutTheMarkerThereIsNoTestDataItemOrNode)
{
    FactoryRig rig(false);
    ASSERT_FALSE(rig.ctx->Doc.Factory.TestMode);
    kv::ui::frmMain& w = rig.Show();
    EXPECT_FALSE(w.Action("mnuTestData")->isVisible());
    // Without the marker there is no N11 node, though other nodes such as N1 are present.
    EXPECT_EQ(rig.Node("N11"), nullptr);
    EXPECT_NE(rig.Node("N1"), nullptr);
    // Saving writes the data file alone.
    rig.prompt.files = {rig.dir.File("plan.dat")};
    w.Action("mnuFileSaveAs")->trigger();
    EXPECT_TRUE(fs::exists(rig.dir.File("plan.dat")));
    // Save As writes the data file only, with no companion.
    EXPECT_FALSE(fs::exists(rig.dir.File("plan.ted")));
}

// Pictures of the dialog in both languages, saved to $KVCPS_SCREENSHOTS.
TEST_F(TestDataDialog, Screenshots)
{
    const char* folder = std::getenv("KVCPS_SCREENSHOTS");
    // The test is skipped when the variable is unset or empty.
    if (!folder || !*folder) GTEST_SKIP() << "KVCPS_SCREENSHOTS not set";
    QDir().mkpath(QString::fromLocal8Bit(folder));
    ctx->Doc.Factory.TestData = {0, 7, 10, 99, 100, 200, 254, 255, 1, 2, 3, 4, 5, 6, 165, 42};
    for (const auto& [language, name] : {std::pair{kv::kEnglish, "testdata-en.png"}, std::pair{kv::kChinese, "testdata-zh.png"}}) {
        // The language is set before each Open, so each picture shows its own captions.
        ctx->Lang = kvtest::StagedLanguage(language);
        FrmTestData& d = Open();
        // Gives the dialog 100 ms to lay out before grab() renders it.
        QTest::qWait(100);
        EXPECT_TRUE(d.grab().save(QString::fromLocal8Bit(folder) + "/" + name)) << name;
    }
}

}  // namespace
