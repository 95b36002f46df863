/*
 * Lets the user pick the radio model and band of the document from two lists. Opening the dialog
 * selects the document's current model and fills the band list for it, and changing the model
 * refills the bands. OK with an unchanged pair just closes. A changed pair first asks for
 * confirmation; if confirmed, it closes the other views, stores the new model and band in the
 * document, updates the band code and limits, and loads a new document through the callback. Enter
 * in either list moves the focus on instead of pressing OK.
 */
#include "ui/shell/FrmModelInfo.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <tuple>

#include "document/Bands.h"
#include "session/AppContext.h"
#include "ui/shell/DialogParts.h"
#include "ui/shell/UiText.h"

namespace kv::ui {

namespace {

constexpr int kMsgChangeModel = 9016;
constexpr int kTitleChangeModel = 9019;

}  // namespace

FrmModelInfo::FrmModelInfo(kv::AppContext& ctx, std::function<void()> closeOtherViews,
                           std::function<void()> loadNewDoc, QWidget* parent)
    : QDialog(parent), ctx_(ctx), closeOtherViews_(std::move(closeOtherViews)), loadNewDoc_(std::move(loadNewDoc))
{
    setObjectName(QStringLiteral("FrmModelInfo"));
    const kv::Language& lang = ctx_.Lang;
    setWindowTitle(LangQ(lang, 13000));

    Label1 = new QLabel(LangQ(lang, 13001), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label2 = new QLabel(LangQ(lang, 13002), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Combo1 = new QComboBox(this);
    Combo1->setObjectName(QStringLiteral("Combo1"));
    Combo2 = new QComboBox(this);
    Combo2->setObjectName(QStringLiteral("Combo2"));
    Combo1->setMinimumWidth(TwipsToPixels(this, 2400));
    Label1->setBuddy(Combo1);
    Label2->setBuddy(Combo2);

    std::tie(CommandOK, CommandCancel) = MakeOkCancelButtons(this, lang);

    auto* grid = new QGridLayout;
    grid->addWidget(Label1, 0, 0);
    grid->addWidget(Combo1, 0, 1);
    grid->addWidget(Label2, 1, 0);
    grid->addWidget(Combo2, 1, 1);
    grid->setColumnStretch(1, 1);
    LayOutOverButtons(this, grid, {CommandOK, CommandCancel});

    Combo1->addItem(ToQ(kv::ModelNameOf(kv::kModelRV450M)));
    Combo1->addItem(ToQ(kv::ModelNameOf(kv::kModelRV450)));
    // A model the list does not hold selects the first entry.
    const int current = Combo1->findText(ToQ(kv::ModelNameOf(ctx_.Doc.Model.ModelCode)));
    Combo1->setCurrentIndex(current < 0 ? 0 : current);
    // Filled once before the connect, so the initial selection also gets its bands.
    FillBands();
    connect(Combo1, &QComboBox::currentIndexChanged, this, &FrmModelInfo::FillBands);

    Combo1->installEventFilter(this);
    Combo2->installEventFilter(this);
    connect(CommandOK, &QPushButton::clicked, this, &FrmModelInfo::CommandOK_Click);
}

// Only the two listed models have bands; any other text leaves the band list empty. The document's
// band is selected if present, otherwise the first band.
void FrmModelInfo::FillBands()
{
    Combo2->clear();
    const std::string code = kv::ModelCodeOf(FromQ(Combo1->currentText()));
    if (code != kv::kModelRV450 && code != kv::kModelRV450M) return;
    for (const auto& band : kv::kBands) Combo2->addItem(ToQ(std::string(band.Text)));
    Combo2->setCurrentIndex(0);
    const int current = Combo2->findText(ToQ(ctx_.Doc.Model.BandText));
    if (current >= 0) Combo2->setCurrentIndex(current);
}

bool FrmModelInfo::eventFilter(QObject* watched, QEvent* event)
{
    // Enter in a list moves on like Tab instead of pressing the default button.
    if ((watched == Combo1 || watched == Combo2) && IsEnterPress(event)) {
        // Consuming the event keeps the Enter key from reaching the default button.
        focusNextChild();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void FrmModelInfo::CommandOK_Click()
{
    const std::string code = kv::ModelCodeOf(FromQ(Combo1->currentText()));
    const std::string band = FromQ(Combo2->currentText());
    kv::ModelState& model = ctx_.Doc.Model;
    // An unchanged model and band skip the prompt and write nothing.
    if (code != model.ModelCode || band != model.BandText) {
        kv::PromptMessage m;
        m.textId = kMsgChangeModel;
        m.text = kv::LangText(ctx_.Lang, kMsgChangeModel);
        m.title = kv::LangText(ctx_.Lang, kTitleChangeModel);
        m.buttons = kv::PromptButtons::OkCancel;
        m.icon = kv::PromptIcon::Warning;
        if (ctx_.Prompt->Show(m) == kv::PromptAnswer::Ok) {
            // Other views are closed before the model changes, so none of them runs on the old
            // model afterwards.
            if (closeOtherViews_) closeOtherViews_();
            model.ModelCode = code;
            model.BandText = band;
            // The model is written into the radio data before the band code and limits are derived
            // from it.
            kv::StoreModel(model, ctx_.Doc.RadioData);
            ctx_.Doc.RadioInfo.BandCode = kv::BandCodeOf(band);
            kv::SetBandLimits(model);
            if (loadNewDoc_) loadNewDoc_();
        }
    }
    // Reached on Cancel in the prompt too: the dialog closes with the document unchanged.
    accept();
}

}  // namespace kv::ui
