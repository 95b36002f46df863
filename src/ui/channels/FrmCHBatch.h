#pragma once
// The batch channel editor: a modal window whose inputs describe how to fill
// a range of channels; Apply runs the core's batch generator with them and
// leaves the window open, so the same inputs can go to another range. Which
// of the 21 items it changes is kept in BatchFun.ini.
#include <QDialog>
#include <array>
#include <functional>
#include <vector>

#include "document/Batch.h"
#include "session/AppContext.h"
#include "ui/channels/ChannelViews.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QWidget;

namespace kv::ui {

class FrmCHBatch : public QDialog {
    Q_OBJECT
public:
    static constexpr int kHelpContext = 3700;

    // help: shows the help page at a context number (may be empty).
    FrmCHBatch(kv::AppContext& ctx, ChannelHub& hub, std::function<void(int)> help, QWidget* parent = nullptr);

    // The inputs as the generator takes them.
    kv::BatchInput ReadInputs() const;
    // True while the item selection panel is shown.
    bool SelectionPanelShown() const { return selectionShown_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void BuildControls();
    void BuildLayout();
    void InitShowList();
    void ChangShowByLanguage();
    void ShowBatchFun();
    void SetShowData();

    void CommandApply_Click();
    void CommandFun_Click();
    void Check2_Click(int item);
    void SelectAll(bool on);
    void UpdateEnabling();
    void ShowInputs(const kv::BatchInput& in);

    void NormalizeText2(int i);
    void CorrectWhileTyping(QLineEdit* box);
    bool FilterKey(int kind, QKeyEvent* event);
    int KindOf(const QObject* o) const;

    kv::AppContext& ctx_;
    ChannelHub& hub_;
    std::function<void(int)> help_;
    const kv::CoreServices services_;
    bool selectionShown_ = false;
    bool correcting_ = false;
    std::array<std::vector<QWidget*>, kv::kBatchItemCount> rows_;

    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    std::array<QRadioButton*, 2> Option1{};
    std::array<QLineEdit*, 2> Text1{};
    QCheckBox* Check4 = nullptr;

    QStackedWidget* panels_ = nullptr;
    QWidget* Frame1 = nullptr;
    QWidget* Frame2 = nullptr;
    std::array<QLabel*, 14> Label3{};
    std::array<QLabel*, 10> Label4{};
    std::array<QLineEdit*, 12> Text2{};
    std::array<QComboBox*, 10> Combo1{};
    std::array<QCheckBox*, 7> Check1{};
    std::array<QCheckBox*, kv::kBatchItemCount> Check2{};
    std::array<QCheckBox*, 3> Check3{};
    std::array<QRadioButton*, 2> Option2{}, Option4{}, Option5{}, Option6{}, Option7{}, Option8{}, Option9{},
        Option10{};
    std::array<QRadioButton*, 3> Option3{};
    std::vector<QButtonGroup*> groups_;

    QPushButton* CommandApply = nullptr;
    QPushButton* CommandClose = nullptr;
    QPushButton* CommandFun = nullptr;
    QPushButton* CommandSelAll = nullptr;
    QPushButton* CommandSelNone = nullptr;
};

}  // namespace kv::ui
