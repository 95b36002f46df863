#include "ui/editors/FrmEmbMsg.h"

#include <QFontDatabase>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>
#include <algorithm>

#include "document/EmbMsgStore.h"
#include "ui/shell/UiText.h"

namespace kv::ui {

FrmEmbMsg::FrmEmbMsg(kv::AppContext& ctx, HelpFn showHelp, QWidget* parent)
    : EditorView("FrmEmbMsg", kHelpContext, std::move(showHelp), parent), ctx_(ctx)
{
    const kv::Language& l = ctx_.Lang;
    setWindowTitle(LangQ(l, 20000));
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(TwipsToPixels(this, 100));
    std::vector<QWidget*> chain;
    for (int i = 0; i < kv::kEmbMsgLineCount; ++i) {
        auto* box = new QLineEdit(this);
        box->setObjectName(QStringLiteral("Text1_%1").arg(i));
        box->setMaxLength(kv::kEmbMsgLineLength);
        // Room for sixteen of the widest characters.
        // The radio shows the lines in a fixed pitch; so do the boxes, with
        // room for all sixteen characters and for the window's title above.
        box->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
        box->setMinimumWidth(std::max(box->fontMetrics().horizontalAdvance(QString(kv::kEmbMsgLineLength + 2, QLatin1Char('W'))),
                                      TwipsToPixels(this, 4000)));
        Text1[i] = box;
        Watch(box, kHelpContext);
        chain.push_back(box);
        grid->addWidget(RightLabel(QString::number(i + 1), QStringLiteral("Label1_%1").arg(i)), i, 0);
        grid->addWidget(box, i, 1);
    }
    QHBoxLayout* buttons = ButtonRow();
    SetCloseHelpCaptions(this, l);
    for (const char* name : {"CommandClose", "CommandHelp"}) chain.push_back(findChild<QWidget*>(QString::fromLatin1(name)));
    SetFocusChain(chain);

    auto* column = new QVBoxLayout(this);
    column->addLayout(grid);
    column->addSpacing(TwipsToPixels(this, 120));
    column->addLayout(buttons);
    column->setSizeConstraint(QLayout::SetFixedSize);

    // The boxes start empty, so a non-empty line is stored back in its stored form.
    for (int i = 0; i < kv::kEmbMsgLineCount; ++i) {
        Text1[i]->setText(BytesToQ(kv::EmbMsgLineShown(ctx_.Doc.RadioData.EmbMsg.Line[i])));
        connect(Text1[i], &QLineEdit::textChanged, this, [this, i] { StoreLine(i); });
        // Text that came by other ways than single keys (an input method, the
        // context menu) loses what a key could not type.
        connect(Text1[i], &QLineEdit::textEdited, this, [this, i](const QString& text) {
            QString kept;
            for (const QChar c : text)
                if (kv::IsEmbMsgChar(c.unicode())) kept += c;
            if (kept != text) Text1[i]->setText(kept);
        });
        if (!Text1[i]->text().isEmpty()) StoreLine(i);
    }
}

void FrmEmbMsg::ReshowDocument()
{
    for (int i = 0; i < kv::kEmbMsgLineCount; ++i) {
        // Shown only: the restored line keeps its bytes.
        const QSignalBlocker block(Text1[i]);
        Text1[i]->setText(BytesToQ(kv::EmbMsgLineShown(ctx_.Doc.RadioData.EmbMsg.Line[i])));
    }
}

void FrmEmbMsg::StoreLine(int i)
{
    ctx_.Doc.RadioData.EmbMsg.Line[i] = kv::EmbMsgLineStored(QToBytes(Text1[i]->text()));
}

bool FrmEmbMsg::FilterKey(QWidget*, QKeyEvent* event)
{
    if (IsClipboardKey(event)) return true;
    const QString text = event->text();
    for (const QChar c : text)
        if (!kv::IsEmbMsgChar(c.unicode())) return true;
    return false;
}

}  // namespace kv::ui
