#pragma once
// The question before Paste (insert rather than overwrite?) and Delete (close
// the gap?), with a box to stop asking. The answer becomes the habit itself,
// so the next command without the question behaves the same way.
#include <QDialog>

#include "session/AppContext.h"

class QCheckBox;
class QLabel;
class QPushButton;

namespace kv::ui {

enum ConfirmMode : int { kConfirmPaste = 1, kConfirmDelete = 2 };

class FrmMsgConfirm : public QDialog {
    Q_OBJECT
public:
    FrmMsgConfirm(kv::AppContext& ctx, int confirmMode, QWidget* parent = nullptr);

    // 0 closed otherwise, 1 Yes, 2 No.
    int Answer() const { return answer_; }
    void done(int r) override;

private:
    kv::AppContext& ctx_;
    int mode_;
    int answer_ = 0;
    QLabel* Label1 = nullptr;
    QCheckBox* Check1 = nullptr;
    QPushButton* CommandOK = nullptr;
    QPushButton* CommandCancel = nullptr;
};

}  // namespace kv::ui
