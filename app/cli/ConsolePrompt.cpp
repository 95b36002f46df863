/*
 * Answers the program's messages on the command line without asking anyone. Each text goes to
 * stderr, and the answer follows from the message's buttons and from acceptIds.
 */
#include "cli/ConsolePrompt.h"

#include <algorithm>

namespace kvcli {

kv::PromptAnswer ConsolePrompt::Show(const kv::PromptMessage& message)
{
    // An empty text means the language file is missing: name the message at least.
    std::string text = message.text.empty() ? "message " + std::to_string(message.textId) : message.text;
    std::replace(text.begin(), text.end(), '\r', ' ');
    std::cerr << "kvcps-cli: " << text << "\n";
    if (message.icon == kv::PromptIcon::Error || message.icon == kv::PromptIcon::Warning) errorShown = true;
    // A listed id turns OK/Cancel into Ok and Yes/No into Yes. RetryCancel is always answered
    // Cancel, so nothing is retried.
    const bool accepted = std::find(acceptIds.begin(), acceptIds.end(), message.textId) != acceptIds.end();
    switch (message.buttons) {
    case kv::PromptButtons::Ok: return kv::PromptAnswer::Ok;
    case kv::PromptButtons::OkCancel: return accepted ? kv::PromptAnswer::Ok : kv::PromptAnswer::Cancel;
    case kv::PromptButtons::YesNo:
    case kv::PromptButtons::YesNoCancel: return accepted ? kv::PromptAnswer::Yes : kv::PromptAnswer::No;
    case kv::PromptButtons::RetryCancel: return kv::PromptAnswer::Cancel;
    }
    return kv::PromptAnswer::Cancel;
}

}  // namespace kvcli
