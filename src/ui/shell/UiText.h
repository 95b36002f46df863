#pragma once
// Language texts for widgets, and the shared button captions.
#include <QString>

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

// Twips (1/1440 inch) to pixels at the widget's screen resolution.
int TwipsToPixels(const QWidget* widget, int twips);

}  // namespace kv::ui
