/*
 * Builds a prompt message with the language's application title and passes it to the prompt
 * service, returning its answer.
 */
#include "settings/Services.h"

namespace kv {

PromptAnswer ShowMessage(const CoreServices& s, int textId, PromptButtons buttons, PromptIcon icon)
{
    // A missing text gives an empty message body.
    return ShowText(s, textId, LangText(s.language, textId), buttons, icon);
}

PromptAnswer ShowText(const CoreServices& s, int textId, const std::string& text, PromptButtons buttons,
                      PromptIcon icon)
{
    PromptMessage m;
    m.textId = textId;
    m.text = text;
    m.title = LangText(s.language, kAppTitleText);
    m.buttons = buttons;
    m.icon = icon;
    return s.prompt.Show(m);
}

}  // namespace kv
