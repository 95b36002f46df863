#pragma once
// The optional features view: the radio-wide options as lists, check boxes
// and the twelve boxes of the power-on text. Every change is stored into the
// document at once; opening the view stores every shown value back, which
// puts values outside a list to its first entry.
#include <array>

#include "document/OptFeaturesStore.h"
#include "session/AppContext.h"
#include "ui/editors/EditorView.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;

namespace kv::ui {

class GuiViewNotifier;

class FrmOptFeatures : public EditorView {
    Q_OBJECT
public:
    FrmOptFeatures(kv::AppContext& ctx, HelpFn showHelp, QWidget* parent = nullptr);

    // Refreshes the priority, work channel and FM preset lists after channels
    // or presets changed, storing a replacement for a number no longer listed.
    void ReshowByCh();
    bool IsOpen() const { return !closing_; }
    void ReshowDocument() override;

protected:
    bool FilterKey(QWidget* watched, QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void BuildControls();
    void BuildLayout();
    void FillChannelLists();
    void ShowValues();

    // Selects a position (or an entry by text) as the program, then stores it
    // as a user's choice would be stored.
    void ShowIndex(int combo, int index);
    void ShowText(int combo, const std::string& text);
    void ComboChanged(int combo);
    void CheckChanged(int check);
    void StorePowerOnText();

    void DisplayModeRule();
    void WorkChannelRule();
    void FmPresetRule(bool reshow);
    void UpdateWorkModeEnabled();

    kv::AppContext& ctx_;
    bool closing_ = false;
    std::array<QComboBox*, kv::kOptComboCount> Combo1{};
    std::array<QLabel*, kv::kOptComboCount> Label1{};
    std::array<QCheckBox*, kv::kOptCheckCount> Check1{};
    std::array<QLineEdit*, kv::kPowerOnBoxCount> Text1{};
    QLabel* powerOnLabel_ = nullptr;
};

// Lets the core's ReconcileChannelRefs reach view while it is open.
void ConnectOptFeatures(GuiViewNotifier& notifier, FrmOptFeatures* view);

}  // namespace kv::ui
