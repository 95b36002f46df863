#include "FuzzSupport.h"

#include <algorithm>

namespace kvfuzz {

std::optional<kv::Bytes> MemoryFileSystem::Read(const std::string& path, std::size_t maxBytes) const
{
    const auto it = files.find(path);
    if (it == files.end()) return std::nullopt;
    // Only the first maxBytes bytes are returned. A missing path gives nullopt, not empty bytes.
    const std::size_t n = std::min(maxBytes, it->second.size());
    return kv::Bytes(it->second.begin(), it->second.begin() + static_cast<std::ptrdiff_t>(n));
}

bool MemoryFileSystem::WriteReplacing(const std::string& path, const kv::Bytes& bytes)
{
    files[path] = bytes;
    return true;
}

kv::PromptAnswer ScriptPrompt::Show(const kv::PromptMessage& message)
{
    ids.push_back(message.textId);
    if (!answers.empty()) {
        const kv::PromptAnswer a = answers.front();
        answers.pop_front();
        return a;
    }
    switch (message.buttons) {
    case kv::PromptButtons::Ok: return kv::PromptAnswer::Ok;
    case kv::PromptButtons::YesNo: return kv::PromptAnswer::No;
    default: return kv::PromptAnswer::Cancel;
    }
}

}  // namespace kvfuzz
