/*
 * Tests of the help window. It opens the help page at the anchor ctxN for a context number and
 * scrolls there, and it reuses one window for repeated requests, with a Back button that walks the
 * topics shown. A missing help file gives a message, and the Chinese page is read as UTF-8. Both
 * staged pages must carry one section for every context number the program asks for. Each fixture
 * test points the context at a language and a help file, and TearDown deletes the single window so
 * the next test builds its own.
 */
#include "ui/shell/HelpBrowser.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QScrollBar>
#include <QSet>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QToolButton>
#include <functional>
#include <vector>

#include "session/AppContext.h"
#include "unit/TestSupport.h"

namespace {

using kv::ui::HelpBrowser;

// Every help context number the program opens: menus, views, and the fields
// that carry their own F1 topic.
std::vector<int> RequiredContexts()
{
    // Single numbers come first and the ranges are appended below, so the order of the list
    // carries no meaning.
    std::vector<int> numbers{100, 101, 102, 103, 104, 105, 200, 201, 300, 400, 401, 402, 403,
                             500, 501, 502, 503, 504, 600, 601, 602, 603, 700, 701, 702, 800, 801, 802,
                             3100, 3200, 3300, 3302, 3400, 3500, 3600, 3700, 106, 107, 908};
    for (int n = 900; n <= 907; ++n) numbers.push_back(n);
    for (int n = 3102; n <= 3117; ++n) numbers.push_back(n);
    for (int n = 3201; n <= 3233; ++n) numbers.push_back(n);
    for (int n = 3401; n <= 3416; ++n) numbers.push_back(n);
    return numbers;
}

// A help page inside the staged application folder's help directory.
QString StagedHelp(const char* name) { return QString::fromStdString(kvtest::StagedAppFolder()) + "/help/" + name; }

bool WaitFor(const std::function<bool()>& condition)
{
    // Polls up to 100 times, 10 ms apart, about one second. The final check is returned, so a
    // condition that is already true costs no wait.
    for (int i = 0; i < 100 && !condition(); ++i) QTest::qWait(10);
    return condition();
}

class HelpBrowserTest : public ::testing::Test {
protected:
    void SetUp() override { Use(kv::kEnglish, StagedHelp("KV_720_E.html")); }
    // Instance is the single help window. Deleting it makes each test begin with none.
    void TearDown() override { delete HelpBrowser::Instance(); }

    void Use(int language, const QString& helpFile)
    {
        ctx.Lang = kvtest::StagedLanguage(language);
        ctx.HelpFile = helpFile.toStdString();
    }
    QTextBrowser* Open(int contextNumber)
    {
        HelpBrowser::ShowHelp(ctx, contextNumber, nullptr);
        // Gives null when ShowHelp made no window, so the tests can ASSERT on it.
        return HelpBrowser::Instance() ? HelpBrowser::Instance()->Browser() : nullptr;
    }

    kv::AppContext ctx;
};

TEST_F(HelpBrowserTest, OpensAtTheSectionOfTheContextAndReusesTheWindow)
{
    QTextBrowser* browser = Open(3100);
    ASSERT_NE(browser, nullptr);
    HelpBrowser* window = HelpBrowser::Instance();
    EXPECT_EQ(browser->objectName(), "HelpBrowser");
    EXPECT_EQ(browser->source().fragment(), "ctx3100");
    // The scroll to the anchor happens after the page loads, so it is polled. A positive value
    // shows it has left the top.
    ASSERT_TRUE(WaitFor([&] { return browser->verticalScrollBar()->value() > 0; }));
    const int channelTable = browser->verticalScrollBar()->value();

    // A section further down the page scrolls further, in the same window.
    browser = Open(3416);
    EXPECT_EQ(HelpBrowser::Instance(), window);
    EXPECT_EQ(browser->source().fragment(), "ctx3416");
    EXPECT_TRUE(WaitFor([&] { return browser->verticalScrollBar()->value() > channelTable; }));

    // Context 0 is the default topic at the top of the page.
    Open(0);
    EXPECT_TRUE(browser->source().fragment().isEmpty());
    EXPECT_TRUE(WaitFor([&] { return browser->verticalScrollBar()->value() == 0; }));

    // Back returns through the topics shown.
    auto* back = window->findChild<QToolButton*>("HelpBack");
    ASSERT_NE(back, nullptr);
    ASSERT_TRUE(back->isEnabled());
    // History runs 3100, 3416, 0, so two steps Back give 3416 and then 3100.
    back->click();
    EXPECT_EQ(browser->source().fragment(), "ctx3416");
    back->click();
    EXPECT_EQ(browser->source().fragment(), "ctx3100");
}

TEST_F(HelpBrowserTest, MissingFileShowsAMessageAndAPresentFileShowsAgainAfterIt)
{
    kvtest::TempDir dir;
    const QString missing = QString::fromStdString(dir.File("help/KV_720_E.html"));
    Use(kv::kEnglish, missing);
    QTextBrowser* browser = Open(3200);
    ASSERT_NE(browser, nullptr);
    const QString text = browser->toPlainText();
    // The message names the full path of the missing file.
    EXPECT_TRUE(text.contains("The help file " + missing + " is missing")) << text.toStdString();

    Use(kv::kEnglish, StagedHelp("KV_720_E.html"));
    browser = Open(3200);
    EXPECT_EQ(browser->source().fragment(), "ctx3200");
    // The staged file then loads normally over the message page.
    EXPECT_FALSE(browser->toPlainText().contains("is missing"));
}

TEST_F(HelpBrowserTest, ChinesePageOpensInAChineseWindow)
{
    // An English window is opened first, so the Chinese request has to switch both the page and
    // the Back caption.
    Open(101);
    Use(kv::kChinese, StagedHelp("KV_720_C.html"));
    QTextBrowser* browser = Open(502);
    ASSERT_NE(browser, nullptr);
    EXPECT_EQ(browser->source().fileName(), "KV_720_C.html");
    EXPECT_TRUE(browser->toPlainText().contains(QString::fromUtf8("语言"))) << "page not read as UTF-8";
    auto* back = HelpBrowser::Instance()->findChild<QToolButton*>("HelpBack");
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->text(), QString::fromUtf8("后退"));
}

// The names QTextBrowser can scroll to: a malformed anchor is dropped by its
// HTML reader, so the page is parsed the way the browser parses it.
QSet<QString> AnchorNames(const QString& html)
{
    // QTextDocument reads the HTML with the reader QTextBrowser uses, so only anchors that survive
    // parsing are collected.
    QTextDocument document;
    document.setHtml(html);
    QSet<QString> names;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            // Anchors carried by each text fragment in the block.
            for (const QString& name : it.fragment().charFormat().anchorNames()) names.insert(name);
        }
        // The block's own format is read too, since an anchor on an empty block has no fragment to
        // carry it.
        for (const QString& name : block.charFormat().anchorNames()) names.insert(name);
    }
    return names;
}

TEST(StagedHelpPages, EveryContextNumberHasASection)
{
    for (const char* page : {"KV_720_E.html", "KV_720_C.html"}) {
        SCOPED_TRACE(page);
        QFile file(StagedHelp(page));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QString html = QString::fromUtf8(file.readAll());
        const QSet<QString> anchors = AnchorNames(html);
        for (int number : RequiredContexts()) {
            const QString name = QString("ctx%1").arg(number);
            // Each context number needs three things: an anchor that survives parsing, exactly one
            // name="ctxN", and an id="ctxN". For example, 3100 needs name="ctx3100" once and
            // id="ctx3100".
            EXPECT_TRUE(anchors.contains(name)) << "no anchor " << name.toStdString();
            EXPECT_EQ(html.count("name=\"" + name + "\""), 1) << name.toStdString();
            EXPECT_TRUE(html.contains("id=\"" + name + "\"")) << name.toStdString();
        }
    }
}

}  // namespace
