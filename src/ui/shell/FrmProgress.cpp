#include "ui/shell/FrmProgress.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "link/LinkEngine.h"
#include "session/AppContext.h"
#include "ui/shell/DialogParts.h"
#include "ui/shell/UiText.h"

namespace kv::ui {

namespace {

constexpr int kCaptionTextBase = 9026;   // + CommOpKind: 9027 reading, 9028 writing

}  // namespace

FrmProgress::FrmProgress(kv::AppContext& ctx, kv::LinkEngine& engine, QWidget* parent)
    : QDialog(parent), ctx_(ctx), engine_(engine)
{
    setObjectName(QStringLiteral("FrmProgress"));
    const kv::Language& lang = ctx_.Lang;
    const int kind = ctx_.Link.CommOpKind;
    if (kind == kv::kCommRead || kind == kv::kCommWrite) setWindowTitle(LangQ(lang, kCaptionTextBase + kind));
    // No help button: the window only reports.
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    Label1 = new QLabel(LangQ(lang, 9029), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label2 = new QLabel(QStringLiteral("0%"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    // Room for "100%" so the label does not jump while it counts.
    Label2->setMinimumWidth(Label2->fontMetrics().horizontalAdvance(QStringLiteral("100%")));
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
    ProgressBar1->setTextVisible(false);
    ProgressBar1->setMinimumWidth(TwipsToPixels(this, 4800));
    CommandCancel = new QPushButton(LangQ(lang, 9018), this);
    CommandCancel->setObjectName(QStringLiteral("CommandCancel"));
    CommandCancel->setAutoDefault(false);

    auto* text = new QHBoxLayout;
    text->addStretch(1);
    text->addWidget(Label1);
    text->addWidget(Label2);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(text);
    layout->addWidget(ProgressBar1);
    AddButtonRow(layout, {CommandCancel});
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(CommandCancel, &QPushButton::clicked, this, &FrmProgress::reject);
}

void FrmProgress::SetProgressValue(int percent)
{
    ProgressBar1->setValue(percent);
    Label2->setText(QStringLiteral("%1%").arg(percent));
}

std::string FrmProgress::Caption() const { return FromQ(windowTitle()); }

void FrmProgress::SetCaption(const std::string& caption) { setWindowTitle(ToQ(caption)); }

void FrmProgress::CloseFromSession()
{
    closedBySession_ = true;
    done(0);
}

void FrmProgress::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (started_) return;
    started_ = true;
    // Started from the event loop, so the caller's exec() is already running
    // when the session closes the window.
    QTimer::singleShot(0, this, [this] { engine_.StartTransfer(); });
}

void FrmProgress::reject()
{
    // Cancelling ends the session as a failure; the session then closes the window.
    if (!closedBySession_) engine_.Cancel();
    if (isVisible()) QDialog::reject();
}

}  // namespace kv::ui
