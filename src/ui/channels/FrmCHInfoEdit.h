#pragma once
// The channel detail editor: every field of one channel, including those the
// table has no column for. It follows the table's edit channel (EditRow) and
// stores each change at once through StoreCellValue, so table and editor
// always show the same document.
#include <QStringList>
#include <QWidget>
#include <array>

#include "session/AppContext.h"
#include "ui/channels/ChannelViews.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace kv::ui {

class FrmCHInfoEdit : public QWidget, public ChannelDetailView {
    Q_OBJECT
public:
    static constexpr int kHelpContext = 3100;

    FrmCHInfoEdit(kv::AppContext& ctx, ChannelHub& hub, QWidget* parent = nullptr);
    ~FrmCHInfoEdit() override;

    // mode non-zero: show channel EditRow; zero: the selector's channel
    // becomes EditRow. Either way the fields are loaded afresh, the
    // call-memory list from the current DTMF memories.
    void SetGridEditData(int mode) override;
    // Switches the transmit field between frequency and offset; stores nothing.
    void ReShowEditTxFre(bool useOffset) override;
    int ShownChannel() const override;
    void RebuildBusyLockList() override;
    // Stores the text field that holds the focus, when it was changed.
    void CommitPendingEdit() override;

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void BuildControls();
    void BuildLayout();
    void FillChannelLists();
    void ApplyEditLanguage();
    void LoadChannel(kv::ChInfoRec& ch);
    void LoadEmpty();
    void ApplyKeyMode();
    void SetFieldState(QWidget* field, bool enabled);
    void SetList(QComboBox* combo, const QStringList& items, int index);

    void Store(int fieldId, const std::string& value);
    void StoreText(QLineEdit* box);
    void Combo2_Click(int k);
    void StoreCombo(int k);
    int ComboIndex(const QObject* o) const;   // k of Combo2(k), -1 for any other
    void Check1_Click(int k);
    void Combo1_Click(int index);

    bool FilterKey(QLineEdit* box, QKeyEvent* event);
    bool IsNameBox(const QObject* o) const;
    bool IsTextField(const QObject* o) const;
    void FocusNext(QWidget* from);
    void ShowHelp(int context);

    kv::AppContext& ctx_;
    ChannelHub& hub_;
    const kv::CoreServices services_;
    bool wandToSave_ = false;   // off while the program fills the fields
    bool storing_ = false;
    bool closing_ = false;
    QColor normalBase_;
    int idLimit_ = 10;                     // the ID code length typing may reach
    QLineEdit* clickSelected_ = nullptr;   // the field a click gave the focus, until the button is released

    // List texts of the language in use; the window closes when it changes.
    QStringList toneList_, powerList_, optSignalList_, pttIdList_, bandwidthList_, revTalkList_, busyLockMaster_,
        sigRelationList_;

    QLabel* Label1 = nullptr;
    QComboBox* Combo1 = nullptr;
    std::array<QLabel*, 4> Label2{};
    QLineEdit* Text1 = nullptr;
    QLineEdit* Text2 = nullptr;
    std::array<QLineEdit*, 5> Text3{};
    QLineEdit* Text4 = nullptr;
    std::array<QLabel*, 10> Label3{};
    std::array<QComboBox*, 10> Combo2{};
    QComboBox* Combo3 = nullptr;   // hidden master list of the busy lockout choices
    std::array<QCheckBox*, 7> Check1{};
    QGroupBox* Frame1 = nullptr;
    QWidget* nameBoxes_ = nullptr;
    QPushButton* CommandClose = nullptr;
    QPushButton* CommandHelp = nullptr;
    std::vector<QWidget*> tabOrder_;
};

}  // namespace kv::ui
