/*
 * Lets the user pick one of two languages from a list. On OK it switches the shared Language,
 * points the help file at the chosen language and writes the number to the setup file. The list
 * index is the language number minus one. Enter in the list moves the focus on instead of closing
 * the dialog.
 */
#include "ui/shell/FrmSetLanguage.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <tuple>

#include "session/AppContext.h"
#include "session/StartUp.h"
#include "settings/SettingsFiles.h"
#include "ui/shell/DialogParts.h"
#include "ui/shell/UiText.h"

namespace kv::ui {

FrmSetLanguage::FrmSetLanguage(kv::AppContext& ctx, QWidget* parent) : QDialog(parent), ctx_(ctx)
{
    setObjectName(QStringLiteral("FrmSetLanguage"));
    const kv::Language& lang = ctx_.Lang;
    setWindowTitle(LangQ(lang, 23000));

    Label1 = new QLabel(LangQ(lang, 23001), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Combo1 = new QComboBox(this);
    Combo1->setObjectName(QStringLiteral("Combo1"));
    Combo1->addItem(LangQ(lang, 23002));
    Combo1->addItem(LangQ(lang, 23003));
    Combo1->setMinimumWidth(TwipsToPixels(this, 2400));
    Combo1->setCurrentIndex(lang.Number - 1);   // stays unselected for a language number kept from the file
    Combo1->installEventFilter(this);
    Label1->setBuddy(Combo1);

    std::tie(CommandOK, CommandCancel) = MakeOkCancelButtons(this, lang);

    auto* row = new QHBoxLayout;
    row->addWidget(Label1);
    row->addWidget(Combo1, 1);
    LayOutOverButtons(this, row, {CommandOK, CommandCancel});

    connect(CommandOK, &QPushButton::clicked, this, &FrmSetLanguage::CommandOK_Click);
}

bool FrmSetLanguage::eventFilter(QObject* watched, QEvent* event)
{
    // Enter in the list moves on like Tab instead of pressing the default button.
    if (watched == Combo1 && IsEnterPress(event)) {
        focusNextChild();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void FrmSetLanguage::CommandOK_Click()
{
    // Index 0 gives language 1 and index 1 gives 2. With no selection the index is -1, so chosen
    // is 0 and fails the test, and the current language stays.
    const int chosen = Combo1->currentIndex() + 1;
    if (chosen >= 1 && chosen != ctx_.Lang.Number) {
        kv::SetLanguageNumber(ctx_.Lang, chosen);
        // The help path is rebuilt from the application folder only when the language actually
        // changes.
        ctx_.HelpFile = kv::HelpFileFor(ctx_.Paths.AppFolder, chosen);
    }
    ctx_.Setup.CurrentLanguage = ctx_.Lang.Number;
    // Written also when unchanged, so the file always names the language in use.
    kv::WriteSetupInt(*ctx_.Files, ctx_.Paths.MySetup(), "CurrentLanguage", ctx_.Lang.Number);
    accept();
}

}  // namespace kv::ui
