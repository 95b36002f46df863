#pragma once
// What core operations need from their surroundings: the prompt, the view
// hooks and the current language for message texts.
#include <string>

#include "platform/UserPrompt.h"
#include "platform/ViewNotifier.h"
#include "settings/Language.h"

namespace kv {

struct CoreServices {
    UserPrompt& prompt;
    ViewNotifier& views;
    const Language& language;
};

constexpr int kAppTitleText = 12000;

// Shows language text textId with the application title.
PromptAnswer ShowMessage(const CoreServices& s, int textId, PromptButtons buttons = PromptButtons::Ok,
                         PromptIcon icon = PromptIcon::Information);
// Shows a text that is not a language text (fixed texts, composed questions);
// textId records which message it is (0 for a fixed text).
PromptAnswer ShowText(const CoreServices& s, int textId, const std::string& text,
                      PromptButtons buttons = PromptButtons::Ok, PromptIcon icon = PromptIcon::Information);

}  // namespace kv
