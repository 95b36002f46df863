/*
 * Keeps a single help window that shows a local help file in a text browser with back, forward and
 * contents buttons. ShowHelp holds the instance in a guarded pointer and deletes it first when its
 * language differs from the current one. It then sets the title and asks ShowTopic for the section
 * of a context number. ShowTopic either shows a missing-file message and clears the home link, or
 * loads the file at fragment ctxN. UpdateButtons then enables each button from the browser history
 * and the home link.
 */
#include "ui/shell/HelpBrowser.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QPointer>
#include <QScrollBar>
#include <QShortcut>
#include <QStyle>
#include <QTextBrowser>
#include <QToolButton>
#include <QVBoxLayout>

#include "session/AppContext.h"
#include "ui/shell/UiText.h"

namespace kv::ui {

namespace {

// Becomes null when the window is deleted, which includes closing it because of WA_DeleteOnClose,
// so the next ShowHelp builds a new window.
QPointer<HelpBrowser> openBrowser;

// The viewer's own controls have no language ids; they are the only fixed
// texts it shows, in the two languages the program ships.
struct ViewerTexts {
    const char* back;
    const char* forward;
    const char* home;
    const char* missing;   // %1 = the help file
};

const ViewerTexts& TextsFor(int languageNumber)
{
    static const ViewerTexts english{"Back", "Forward", "Contents",
                                     "The help file %1 is missing. Reinstall the program to restore it."};
    static const ViewerTexts chinese{"后退", "前进", "目录", "帮助文件 %1 不存在。请重新安装本软件。"};
    // Any number other than Chinese gets the English texts.
    return languageNumber == kv::kChinese ? chinese : english;
}

QToolButton* NavButton(QWidget* parent, QStyle::StandardPixmap icon, const char* text, const char* name)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setIcon(parent->style()->standardIcon(icon));
    b->setText(QString::fromUtf8(text));
    b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    b->setAutoRaise(true);
    return b;
}

}  // namespace

HelpBrowser::HelpBrowser(int languageNumber, QWidget* parent)
    : QWidget(parent, Qt::Window), languageNumber_(languageNumber)
{
    setObjectName("HelpBrowserWindow");
    setAttribute(Qt::WA_DeleteOnClose);
    const ViewerTexts& texts = TextsFor(languageNumber);

    back_ = NavButton(this, QStyle::SP_ArrowBack, texts.back, "HelpBack");
    forward_ = NavButton(this, QStyle::SP_ArrowForward, texts.forward, "HelpForward");
    home_ = NavButton(this, QStyle::SP_DirHomeIcon, texts.home, "HelpHome");

    browser_ = new QTextBrowser(this);
    browser_->setObjectName("HelpBrowser");
    // Links are followed inside the browser itself, and none is handed to an outside program.
    browser_->setOpenExternalLinks(false);
    browser_->setOpenLinks(true);

    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(4, 4, 4, 0);
    bar->addWidget(back_);
    bar->addWidget(forward_);
    bar->addWidget(home_);
    bar->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addLayout(bar);
    layout->addWidget(browser_, 1);

    connect(back_, &QToolButton::clicked, browser_, &QTextBrowser::backward);
    connect(forward_, &QToolButton::clicked, browser_, &QTextBrowser::forward);
    connect(home_, &QToolButton::clicked, this, &HelpBrowser::GoHome);
    connect(browser_, &QTextBrowser::backwardAvailable, this, &HelpBrowser::UpdateButtons);
    connect(browser_, &QTextBrowser::forwardAvailable, this, &HelpBrowser::UpdateButtons);
    new QShortcut(QKeySequence::Back, this, browser_, &QTextBrowser::backward);
    new QShortcut(QKeySequence::Forward, this, browser_, &QTextBrowser::forward);
    new QShortcut(QKeySequence(Qt::Key_Escape), this, this, &QWidget::close);

    resize(760, 580);
    UpdateButtons();
}

HelpBrowser* HelpBrowser::Instance() { return openBrowser.data(); }

void HelpBrowser::ShowHelp(const kv::AppContext& ctx, int contextNumber, QWidget* parent)
{
    // A language change closes the window, so that its own controls follow.
    if (openBrowser && openBrowser->languageNumber_ != ctx.Lang.Number) delete openBrowser.data();
    if (!openBrowser) openBrowser = new HelpBrowser(ctx.Lang.Number, parent);
    HelpBrowser* window = openBrowser.data();

    const QString title = LangQ(ctx.Lang, 12000);
    const QString help = LangQ(ctx.Lang, 9025);
    // With an empty program title the caption is only the help text; otherwise it reads "title -
    // help".
    window->setWindowTitle(title.isEmpty() ? help : title + " - " + help);
    window->ShowTopic(ToQ(ctx.HelpFile), contextNumber);
    window->show();
    window->raise();
    window->activateWindow();
}

void HelpBrowser::ShowTopic(const QString& helpFile, int contextNumber)
{
    const QFileInfo file(helpFile);
    if (helpFile.isEmpty() || !file.isFile()) {
        homeUrl_ = QUrl();
        // The history is cleared so that back and forward cannot reach pages of a file that is now
        // missing.
        browser_->clearHistory();
        browser_->setHtml(QString("<p>%1</p>").arg(
            QString::fromUtf8(TextsFor(languageNumber_).missing).arg(helpFile.toHtmlEscaped())));
        UpdateButtons();
        return;
    }
    homeUrl_ = QUrl::fromLocalFile(file.absoluteFilePath());
    QUrl target = homeUrl_;
    // Context 42 loads file#ctx42; 0 or a negative number loads the file from its start.
    if (contextNumber > 0) target.setFragment(QString("ctx%1").arg(contextNumber));
    // A different target is loaded; the same target is only scrolled, either to its anchor or to
    // the top.
    if (browser_->source() != target) {
        browser_->setSource(target);
    } else if (contextNumber > 0) {
        // The same topic again: bring its section back to the top.
        browser_->scrollToAnchor(target.fragment());
    } else {
        browser_->verticalScrollBar()->setValue(0);
    }
    UpdateButtons();
}

void HelpBrowser::GoHome()
{
    // The home link is valid only after an existing file was shown; before that the button does
    // nothing.
    if (homeUrl_.isValid()) browser_->setSource(homeUrl_);
}

void HelpBrowser::UpdateButtons()
{
    back_->setEnabled(browser_->isBackwardAvailable());
    forward_->setEnabled(browser_->isForwardAvailable());
    home_->setEnabled(homeUrl_.isValid());
}

}  // namespace kv::ui
