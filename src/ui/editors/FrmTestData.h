#pragma once
// The factory test-data dialog: the sixteen test-data bytes in decimal, with
// Load and Save of ".ted" files. OK hands the bytes to the link, which sends
// them with the next write.
#include <QDialog>
#include <QString>
#include <array>
#include <string>

#include "session/AppContext.h"

class QLineEdit;
class QPushButton;

namespace kv::ui {

class FrmTestData : public QDialog {
    Q_OBJECT
public:
    explicit FrmTestData(kv::AppContext& ctx, QWidget* parent = nullptr);

    // A box's text after a change: not a whole number or negative -> "0",
    // above 255 -> "255", otherwise the number in plain decimal.
    static QString CorrectedText(const QString& text);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CommandLoad_Click();
    void CommandSave_Click();
    void CommandOK_Click();
    void ShowLocalCopy();
    void TakeBoxes();
    void Correct(QLineEdit* box);
    kv::FileDialogRequest TedRequest(bool save) const;

    kv::AppContext& ctx_;
    std::array<std::uint8_t, kv::kTestDataSize> local_{};
    std::array<QLineEdit*, kv::kTestDataSize> Text1{};
    QPushButton* CommandLoad = nullptr;
    QPushButton* CommandSave = nullptr;
    QPushButton* CommandOK = nullptr;
    QPushButton* CommandCancel = nullptr;
};

}  // namespace kv::ui
