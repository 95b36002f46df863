/*
 * Asks for the programming password in a masked field, prefilled with the caller's current value
 * and fully selected so that typing replaces it. The dialog holds a reference to the caller's
 * string and writes into it only when OK is pressed, after stripping the text; Cancel or closing
 * the window leaves the string as it was.
 */
#include "ui/shell/FrmPassWord.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <tuple>

#include "document/Codecs.h"
#include "settings/Language.h"
#include "ui/shell/DialogParts.h"
#include "ui/shell/UiText.h"

namespace kv::ui {

namespace {

constexpr int kPasswordLength = 4;   // the radio keeps four characters

}  // namespace

FrmPassWord::FrmPassWord(const kv::Language& language, std::string& password, QWidget* parent)
    : QDialog(parent), password_(password)
{
    setObjectName(QStringLiteral("FrmPassWord"));
    setWindowTitle(LangQ(language, 23100));

    Label1 = new QLabel(LangQ(language, 23101), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Text1 = new QLineEdit(this);
    Text1->setObjectName(QStringLiteral("Text1"));
    // Set before the text, so typing stops at four characters and a longer prefilled password is
    // cut to four by the field.
    Text1->setMaxLength(kPasswordLength);
    Text1->setEchoMode(QLineEdit::Password);
    Text1->setText(ToQ(password));
    Text1->setMinimumWidth(TwipsToPixels(this, 1500));
    Label1->setBuddy(Text1);

    std::tie(CommandOK, CommandCancel) = MakeOkCancelButtons(this, language);

    auto* row = new QHBoxLayout;
    row->addWidget(Label1);
    row->addSpacing(TwipsToPixels(this, 50));
    row->addWidget(Text1, 1);
    LayOutOverButtons(this, row, {CommandOK, CommandCancel});

    Text1->selectAll();
    connect(CommandOK, &QPushButton::clicked, this, &FrmPassWord::CommandOK_Click);
}

void FrmPassWord::CommandOK_Click()
{
    // This is the only place the caller's string changes; accept() then ends exec() with the
    // accepted result.
    password_ = kv::StripText(FromQ(Text1->text()));
    accept();
}

}  // namespace kv::ui
