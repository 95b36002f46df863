#pragma once
// The DTMF view: digit timing and side tone, the PTT ID codes, the decoding
// options with the stun and kill codes, and sixteen auto-dial memories, on
// three pages. Every change is stored into the document at once.
#include <array>

#include "document/DtmfStore.h"
#include "session/AppContext.h"
#include "ui/editors/EditorView.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QTabWidget;

namespace kv::ui {

class FrmDTMF : public EditorView {
    Q_OBJECT
public:
    static constexpr int kHelpContext = 3400;
    FrmDTMF(kv::AppContext& ctx, HelpFn showHelp, QWidget* parent = nullptr);
    void ReshowDocument() override;

protected:
    bool FilterKey(QWidget* watched, QKeyEvent* event) override;
    // Enter on the last control of a page goes on to the next page.
    void FocusNext(QWidget* from) override;

private:
    QComboBox* ListOf(kv::DtmfList list) const;
    void ShowValues(bool storeBack);
    kv::DTMFCodeRec& CodeOf(int box);   // Text1[box]: BOT, EOT, stun, kill
    void ListChanged(kv::DtmfList list);
    void ApplyListRules();
    QLineEdit* MakeCodeBox(const QString& name, int help);
    void CodeChanged(QLineEdit* box, kv::DTMFCodeRec& code, bool memory);

    kv::AppContext& ctx_;
    QTabWidget* SSTab1 = nullptr;
    std::array<QComboBox*, 5> Combo1{};
    std::array<QComboBox*, 6> Combo2{};
    QCheckBox* Check1 = nullptr;
    std::array<QLineEdit*, 4> Text1{};
    std::array<QLineEdit*, kv::kDtmfMemoryCount> Text2{};
};

}  // namespace kv::ui
