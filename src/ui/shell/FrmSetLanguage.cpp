#include "ui/shell/FrmSetLanguage.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "settings/AppContext.h"
#include "settings/SettingsFiles.h"
#include "settings/StartUp.h"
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

    CommandOK = new QPushButton(this);
    CommandOK->setObjectName(QStringLiteral("CommandOK"));
    CommandOK->setDefault(true);
    CommandCancel = new QPushButton(this);
    CommandCancel->setObjectName(QStringLiteral("CommandCancel"));
    SetOkCancelCaptions(this, lang);

    auto* row = new QHBoxLayout;
    row->addWidget(Label1);
    row->addWidget(Combo1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(CommandOK);
    buttons->addWidget(CommandCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addSpacing(TwipsToPixels(this, 180));
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(CommandOK, &QPushButton::clicked, this, &FrmSetLanguage::CommandOK_Click);
    connect(CommandCancel, &QPushButton::clicked, this, &QDialog::reject);
}

bool FrmSetLanguage::eventFilter(QObject* watched, QEvent* event)
{
    // Enter in the list moves on like Tab instead of pressing the default button.
    if (watched == Combo1 && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            focusNextChild();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void FrmSetLanguage::CommandOK_Click()
{
    const int chosen = Combo1->currentIndex() + 1;
    if (chosen >= 1 && chosen != ctx_.Lang.Number) {
        kv::SetLanguageNumber(ctx_.Lang, chosen);
        ctx_.HelpFile = kv::HelpFileFor(ctx_.Paths.AppFolder, chosen);
    }
    ctx_.Setup.CurrentLanguage = ctx_.Lang.Number;
    // Written also when unchanged, so the file always names the language in use.
    kv::WriteSetupInt(kv::MySetupPath(ctx_.Paths.RootFolder), "CurrentLanguage", ctx_.Lang.Number);
    accept();
}

}  // namespace kv::ui
