#pragma once
// Message boxes and file dialogs of the graphical program.
#include <QPointer>
#include <QWidget>

#include "platform/UserPrompt.h"

namespace kv::ui {

class QtUserPrompt : public kv::UserPrompt {
public:
    void SetParent(QWidget* parent) { parent_ = parent; }
    kv::PromptAnswer Show(const kv::PromptMessage& message) override;
    std::optional<std::string> AskFile(const kv::FileDialogRequest& request) override;

private:
    QPointer<QWidget> parent_;
};

}  // namespace kv::ui
