#pragma once
// Language texts for widgets, and the shared button captions.
#include <QString>
#include <QStringList>
#include <string_view>

#include "settings/Language.h"

class QWidget;

namespace kv::ui {

QString LangQ(const kv::Language& language, int id);
QString ToQ(const std::string& text);   // UTF-8 text of the core
std::string FromQ(const QString& text);

// Buttons found by their object names CommandOK/CommandCancel/CommandClose/CommandHelp.
void SetOkCancelCaptions(QWidget* view, const kv::Language& language);
void SetCloseHelpCaptions(QWidget* view, const kv::Language& language);
void SetCloseCaption(QWidget* view, const kv::Language& language);
void SetHelpCaption(QWidget* view, const kv::Language& language);

// A stored record text as shown: cut at its first NUL, trailing blanks removed.
std::string ShownText(std::string_view stored);

// Every tone the radio knows, in index order; entry 0 is the language's "none".
QStringList ToneTexts(const QString& noneEntry);

// Twips (1/1440 inch) to pixels and back at the widget's screen resolution.
int TwipsToPixels(const QWidget* widget, int twips);
int PixelsToTwips(const QWidget* widget, int pixels);

}  // namespace kv::ui
