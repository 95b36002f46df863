#pragma once
// Qt's own texts (standard buttons, file dialogs, context menus) in the
// program's language, from the translations installed with Qt.
class QCoreApplication;

namespace kv::ui {

// Replaces the Qt translation of the application with the one of the
// language number (2 = Chinese); English needs none. The default locale
// (dates, times) follows. True when the language has Qt's texts installed
// (or needs none).
bool LoadQtTranslations(QCoreApplication& app, int languageNumber);

}  // namespace kv::ui
