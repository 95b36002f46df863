#pragma once
// The radio information view: what a radio-information read found (serial
// number, dates, dealer data) with the document's model and band. Display only.
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QWidget>
#include <array>

#include "session/AppContext.h"

namespace kv::ui {

class FrmRadioInfo : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHelpContext = 3600;

    explicit FrmRadioInfo(const kv::AppContext& ctx, std::function<void(int)> showHelp, QWidget* parent = nullptr);
    // Fills the controls from the radio information record.
    void ShowByData();

private:
    const kv::AppContext& ctx_;
    std::array<QLineEdit*, 12> text1_{};   // Text1(0..11); Text1(4) is the repair reason box below
    QPlainTextEdit* repairReason_ = nullptr;
    std::array<QComboBox*, 2> combo1_{};
};

}  // namespace kv::ui
