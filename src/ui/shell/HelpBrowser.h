#pragma once
// The in-application help viewer: the help page of the current language,
// opened at the section of a help context number (anchor "ctxN").
#include <QUrl>
#include <QWidget>

class QTextBrowser;
class QToolButton;

namespace kv {
struct AppContext;
}

namespace kv::ui {

class HelpBrowser : public QWidget {
    Q_OBJECT
public:
    // Opens the one help window, or reuses it when it is already open, at the
    // section of contextNumber in ctx.HelpFile; 0 opens the default topic.
    static void ShowHelp(const kv::AppContext& ctx, int contextNumber, QWidget* parent);
    // The open help window, or nullptr.
    static HelpBrowser* Instance();

    void ShowTopic(const QString& helpFile, int contextNumber);
    QTextBrowser* Browser() const { return browser_; }

private:
    HelpBrowser(int languageNumber, QWidget* parent);
    void GoHome();
    void UpdateButtons();

    int languageNumber_;
    QTextBrowser* browser_;
    QToolButton* back_;
    QToolButton* forward_;
    QToolButton* home_;
    QUrl homeUrl_;
};

}  // namespace kv::ui
