/*
 * Builds the about dialog from language texts: selectable labels beside the application icon, a
 * rule, the disclaimer and an OK button that accepts. Spacing and width are set in twips and
 * turned into pixels at the dialog's resolution, and the dialog is sized to the height its wrapped
 * labels need at that width.
 */
#include "ui/shell/frmAbout.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "settings/Language.h"
#include "ui/shell/DialogParts.h"
#include "ui/shell/UiText.h"

namespace kv::ui {

namespace {

QLabel* MakeLabel(QWidget* parent, const char* name, const QString& text, bool wrap)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setWordWrap(wrap);
    // Mouse selection lets the texts be selected and copied from the dialog.
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

}  // namespace

frmAbout::frmAbout(const kv::Language& language, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmAbout"));
    setWindowTitle(LangQ(language, 24000));

    lblTitle = MakeLabel(this, "lblTitle", LangQ(language, 24001), true);
    QFont titleFont = lblTitle->font();
    titleFont.setBold(true);
    // The title is 1.4 times the default point size, e.g. 9 points become 12.6.
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.4);
    lblTitle->setFont(titleFont);
    lblVersion = MakeLabel(this, "lblVersion", LangQ(language, 24002), false);
    lblDescription = MakeLabel(this, "lblDescription", LangQ(language, 24003), true);
    lblDisclaimer = MakeLabel(this, "lblDisclaimer", LangQ(language, 24004), true);
    auto* rule = new QFrame(this);
    rule->setFrameShape(QFrame::HLine);
    rule->setFrameShadow(QFrame::Sunken);

    cmdOK = new QPushButton(LangQ(language, 24005), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setDefault(true);
    connect(cmdOK, &QPushButton::clicked, this, &QDialog::accept);

    auto* texts = new QVBoxLayout;
    texts->addWidget(lblTitle);
    texts->addWidget(lblVersion);
    texts->addSpacing(TwipsToPixels(this, 120));
    texts->addWidget(lblDescription);

    auto* top = new QHBoxLayout;
    const QIcon icon = QApplication::windowIcon();
    // Without an application window icon no icon label is made and picIcon stays null.
    if (!icon.isNull()) {
        // 720 twips are half an inch, 48 pixels at 96 dpi.
        const int side = TwipsToPixels(this, 720);
        picIcon = new QLabel(this);
        picIcon->setObjectName(QStringLiteral("picIcon"));
        picIcon->setPixmap(icon.pixmap(side, side));
        picIcon->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
        top->addWidget(picIcon, 0, Qt::AlignTop);
        top->addSpacing(TwipsToPixels(this, 180));
    }
    top->addLayout(texts, 1);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(rule);
    layout->addWidget(lblDisclaimer);
    AddButtonRow(layout, {cmdOK});
    // Wrapped labels need a width to wrap to; the height follows from it.
    const int width = TwipsToPixels(this, 6600);
    setMinimumWidth(width);
    // Activated now so heightForWidth reflects the finished layout.
    layout->activate();
    // At 96 dpi the width is 6600*96/1440 = 440 pixels.
    resize(width, heightForWidth(width));
}

}  // namespace kv::ui
