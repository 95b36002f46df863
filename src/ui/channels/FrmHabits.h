#pragma once
// The five channel edit habits as check boxes; OK keeps and saves them.
#include <QDialog>
#include <array>
#include <functional>

#include "session/AppContext.h"

class QCheckBox;
class QPushButton;

namespace kv::ui {

class FrmHabits : public QDialog {
    Q_OBJECT
public:
    static constexpr int kHelpContext = 504;

    FrmHabits(kv::AppContext& ctx, std::function<void(int)> showHelp = {}, QWidget* parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void CommandOK_Click();

    kv::AppContext& ctx_;
    std::function<void(int)> showHelp_;
    std::array<QCheckBox*, 5> Check1{};
    QPushButton* CommandOK = nullptr;
    QPushButton* CommandCancel = nullptr;
};

}  // namespace kv::ui
