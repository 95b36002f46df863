/*
 * Shows the radio information record read-only: model and band in two combo boxes that cannot be
 * changed, texts in read-only line edits, one multi-line box and four fields in a titled frame.
 * The constructor builds and lays out the widgets, wires Close and Help, then calls ShowByData,
 * which copies the record's texts into them. The context is held const, so nothing is written back
 * to the document.
 */
#include "ui/editors/FrmRadioInfo.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QVBoxLayout>
#include <QWheelEvent>

#include "document/Bands.h"
#include "document/Codecs.h"
#include "ui/editors/EditorView.h"
#include "ui/shell/UiText.h"
#include "ui/shell/ViewRegistry.h"

namespace kv::ui {

namespace {

// Takes an explicit parent, since this view is a plain QWidget.
QLabel* RightLabel(const QString& text, const QString& name, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(name);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return l;
}

// A NUL ends a stored text; what follows it is not shown.
QString Shown(const std::string& text) { return BytesToQ(text.substr(0, text.find('\0'))); }
// Stripped passes the text through kv::StripText before the byte conversion; ShowByData uses it
// for the fields read through Str().
QString Stripped(const std::string& text) { return BytesToQ(kv::StripText(text)); }

// Shows one entry like a read-only text: legible and selectable, but no key,
// wheel or drop-down chooses another entry.
class ShownCombo : public QComboBox {
public:
    explicit ShownCombo(QWidget* parent) : QComboBox(parent)
    {
        // Editable with a read-only line edit, so the entry's text can be selected and copied but
        // not typed over.
        setEditable(true);
        lineEdit()->setReadOnly(true);
        setContextMenuPolicy(Qt::NoContextMenu);
    }
    // The drop-down never opens.
    void showPopup() override {}

protected:
    void keyPressEvent(QKeyEvent* e) override
    {
        switch (e->key()) {
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
        case Qt::Key_Home:
        case Qt::Key_End:
        // Keys that would step to another entry are accepted and dropped; all others, such as Tab,
        // go to the base class.
        case Qt::Key_F4: e->accept(); return;
        default: QComboBox::keyPressEvent(e);
        }
    }
    // Ignored, so the wheel goes on to the parent instead of changing the entry.
    void wheelEvent(QWheelEvent* e) override { e->ignore(); }
};

}  // namespace

FrmRadioInfo::FrmRadioInfo(const kv::AppContext& ctx, std::function<void(int)> showHelp, QWidget* parent)
    : QWidget(parent), ctx_(ctx)
{
    setObjectName(QStringLiteral("FrmRadioInfo"));
    const kv::Language& l = ctx_.Lang;
    setWindowTitle(LangQ(l, 21000));

    for (int i = 0; i < 12; ++i) {
        // Slot 4 is taken by the multi-line repairReason_ below, which carries the name Text1_4.
        if (i == 4) continue;
        text1_[i] = new QLineEdit(this);
        text1_[i]->setObjectName(QStringLiteral("Text1_%1").arg(i));
        text1_[i]->setReadOnly(true);
    }
    repairReason_ = new QPlainTextEdit(this);
    repairReason_->setObjectName(QStringLiteral("Text1_4"));
    repairReason_->setReadOnly(true);
    // Four text lines high plus a margin for frame and padding.
    repairReason_->setFixedHeight(repairReason_->fontMetrics().lineSpacing() * 4 + 12);
    for (int i = 0; i < 2; ++i) {
        combo1_[i] = new ShownCombo(this);
        combo1_[i]->setObjectName(QStringLiteral("Combo1_%1").arg(i));
    }
    // Every band text is listed once; ShowByData only selects among them.
    for (const auto& band : kv::kBands) combo1_[1]->addItem(ToQ(std::string(band.Text)));

    auto* form = new QFormLayout;
    form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Rows follow the window's order, not the index order of text1_.
    form->addRow(RightLabel(LangQ(l, 21002), QStringLiteral("Label2"), this), text1_[0]);
    form->addRow(RightLabel(LangQ(l, 21003), QStringLiteral("Label1_8"), this), text1_[6]);
    form->addRow(RightLabel(LangQ(l, 21004), QStringLiteral("Label1_9"), this), text1_[7]);
    form->addRow(RightLabel(LangQ(l, 21005), QStringLiteral("Label1_0"), this), combo1_[0]);
    form->addRow(RightLabel(LangQ(l, 21006), QStringLiteral("Label1_1"), this), combo1_[1]);
    form->addRow(RightLabel(LangQ(l, 21007), QStringLiteral("Label1_2"), this), text1_[1]);
    form->addRow(RightLabel(LangQ(l, 21008), QStringLiteral("Label1_3"), this), text1_[2]);
    form->addRow(RightLabel(LangQ(l, 21009), QStringLiteral("Label1_4"), this), text1_[3]);
    form->addRow(RightLabel(LangQ(l, 21010), QStringLiteral("Label1_6"), this), text1_[5]);
    // Two labels stacked in one column sit beside the tall multi-line box.
    auto* reasonLabels = new QWidget(this);
    auto* reasonColumn = new QVBoxLayout(reasonLabels);
    reasonColumn->setContentsMargins(0, 0, 0, 0);
    reasonColumn->addWidget(RightLabel(LangQ(l, 21011), QStringLiteral("Label1_5"), reasonLabels));
    reasonColumn->addWidget(RightLabel(LangQ(l, 21012), QStringLiteral("Label1_7"), reasonLabels));
    reasonColumn->addStretch();
    form->addRow(reasonLabels, repairReason_);

    auto* frame = new QGroupBox(LangQ(l, 21001), this);
    frame->setObjectName(QStringLiteral("Frame1"));
    auto* dealer = new QFormLayout(frame);
    dealer->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    dealer->addRow(RightLabel(LangQ(l, 21013), QStringLiteral("Label1_10"), frame), text1_[8]);
    dealer->addRow(RightLabel(LangQ(l, 21014), QStringLiteral("Label1_11"), frame), text1_[9]);
    dealer->addRow(RightLabel(LangQ(l, 21015), QStringLiteral("Label1_12"), frame), text1_[10]);
    dealer->addRow(RightLabel(LangQ(l, 21016), QStringLiteral("Label1_13"), frame), text1_[11]);

    auto* closeButton = new QPushButton(this);
    closeButton->setObjectName(QStringLiteral("CommandClose"));
    auto* help = new QPushButton(this);
    help->setObjectName(QStringLiteral("CommandHelp"));
    SetCloseHelpCaptions(this, l);
    connect(closeButton, &QPushButton::clicked, this, [this] { CloseView(this); });
    // showHelp is copied into the lambda and may be empty; Help then does nothing.
    connect(help, &QPushButton::clicked, this, [showHelp] {
        if (showHelp) showHelp(kHelpContext);
    });
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(closeButton);
    buttons->addWidget(help);

    auto* column = new QVBoxLayout(this);
    column->addLayout(form);
    column->addWidget(frame);
    column->addLayout(buttons);
    // Filled once, at construction.
    ShowByData();
}

void FrmRadioInfo::ShowByData()
{
    const kv::RadioInfoRec& r = ctx_.Doc.RadioInfo;
    // The model list is rebuilt with only the record's model each time, so it shows exactly that
    // name.
    combo1_[0]->clear();
    combo1_[0]->addItem(ToQ(kv::ModelNameOf(r.ModelCode)));
    combo1_[0]->setCurrentIndex(0);
    // A band code whose text is not listed gives index -1, which leaves the box empty.
    combo1_[1]->setCurrentIndex(combo1_[1]->findText(ToQ(kv::BandTextOf(r.BandCode))));
    // InfoText00 and VersionText are cut at the first NUL: "AB\0CD" shows "AB", and with no NUL
    // find gives npos and the whole text shows.
    text1_[0]->setText(Shown(r.InfoText00));
    text1_[5]->setText(Shown(r.VersionText));
    text1_[6]->setText(Stripped(r.InfoText10.Str()));
    text1_[7]->setText(Stripped(r.InfoText20.Str()));
    text1_[1]->setText(Stripped(r.InfoText30.Str()));
    text1_[2]->setText(Stripped(r.InfoText40.Str()));
    text1_[3]->setText(Stripped(r.InfoText50.Str()));
    repairReason_->setPlainText(Stripped(r.InfoText60.Str()));
    text1_[8]->setText(Stripped(r.InfoText1C0.Str()));
    text1_[9]->setText(Stripped(r.InfoText1D0.Str()));
    text1_[10]->setText(Stripped(r.InfoText1E0.Str()));
    text1_[11]->setText(Stripped(r.InfoText1F0.Str()));
}

}  // namespace kv::ui
