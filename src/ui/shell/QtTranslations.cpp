#include "ui/shell/QtTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <QVariant>

#include "settings/Language.h"

namespace kv::ui {

namespace {

const char* const kTranslatorName = "kvcpsQtTranslation";

}  // namespace

bool LoadQtTranslations(QCoreApplication& app, int languageNumber)
{
    // Dates and times (status bar, file dialogs) follow the language too; in
    // English the system's own conventions stay unless they are Chinese.
    const QLocale system = QLocale::system();
    if (languageNumber == kv::kChinese)
        QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    else
        QLocale::setDefault(system.language() == QLocale::Chinese ? QLocale(QLocale::English, QLocale::UnitedStates)
                                                                  : system);

    // The translator lives with the application, so each language change
    // swaps the one installed before.
    auto* translator = app.findChild<QTranslator*>(QString::fromLatin1(kTranslatorName), Qt::FindDirectChildrenOnly);
    if (translator && translator->property("language").toInt() == languageNumber) return true;
    if (translator) {
        QCoreApplication::removeTranslator(translator);
        delete translator;
    }
    if (languageNumber != kv::kChinese) return true;
    translator = new QTranslator(&app);
    translator->setObjectName(QString::fromLatin1(kTranslatorName));
    translator->setProperty("language", languageNumber);
    if (!translator->load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    QCoreApplication::installTranslator(translator);
    return true;
}

}  // namespace kv::ui
