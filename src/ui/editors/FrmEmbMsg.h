#pragma once
// The embedded message view: the four 16-character lines of the radio's
// message, stored into the document while the user types.
#include <array>

#include "session/AppContext.h"
#include "ui/editors/EditorView.h"

class QLineEdit;

namespace kv::ui {

class FrmEmbMsg : public EditorView {
    Q_OBJECT
public:
    static constexpr int kHelpContext = 3500;
    FrmEmbMsg(kv::AppContext& ctx, HelpFn showHelp, QWidget* parent = nullptr);
    void ReshowDocument() override;

protected:
    bool FilterKey(QWidget* watched, QKeyEvent* event) override;

private:
    void StoreLine(int i);
    kv::AppContext& ctx_;
    std::array<QLineEdit*, 4> Text1{};
};

}  // namespace kv::ui
