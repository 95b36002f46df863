/*
 * Compares two documents read from data files or from their JSON form and prints the differences
 * as text or JSON. The exit code tells whether they are equal, different or unreadable. Each file
 * goes through kv::ReadComparedFile, and only the two documents it yields are passed to
 * kv::DiffDocuments.
 */
#include "cli/DiffCommand.h"

#include <iostream>

#include "document/DocumentDiff.h"

namespace kvcli {

namespace {

constexpr int kExitEqual = 0;
constexpr int kExitDiffer = 1;
constexpr int kExitTrouble = 2;

}  // namespace

const char* const kDiffHelp =
    "Usage: kvcps-cli diff A B [--json]\n"
    "\n"
    "Lists what changes from document A to document B, field by field: channels\n"
    "by number (added, removed, each changed field), FM presets, test frequencies,\n"
    "optional features, DTMF settings and codes, the embedded message, model and\n"
    "band. A and B are data files (.dat) or their JSON form (.json). Texts are\n"
    "compared without their padding.\n"
    "  --json   one JSON object: {\"equal\": ..., \"differences\": [{\"section\",\n"
    "           \"number\", \"field\", \"change\", \"before\", \"after\", \"text\"}, ...]}\n"
    "Exit status: 0 the documents are equal, 1 they differ, 2 usage error or an\n"
    "input that cannot be read as a document.\n";

int Diff(kv::AppContext& ctx, const std::vector<std::string>& args)
{
    std::vector<std::string> files;
    bool json = false;
    for (const auto& a : args) {
        if (a == "--json") {
            json = true;
        } else if (a.size() > 1 && a[0] == '-') {
            std::cerr << "kvcps-cli: unknown option " << a << "\n\n" << kDiffHelp;
            return kExitTrouble;
        } else {
            files.push_back(a);
        }
    }
    // Any count of names other than two, including zero, is a usage error.
    if (files.size() != 2) {
        std::cerr << "kvcps-cli: diff needs two documents\n\n" << kDiffHelp;
        return kExitTrouble;
    }

    kv::RadioDataRec docs[2];
    for (int i = 0; i < 2; ++i) {
        const kv::ComparedFile file = kv::ReadComparedFile(*ctx.Files, files[i]);
        if (!file.doc) {
            // The first unreadable file prints its name and any detail, shows the message the
            // reader chose, and exits 2 before the next file is read.
            std::cerr << "kvcps-cli: " << files[i] << (file.detail.empty() ? "" : ": " + file.detail) << "\n";
            kv::ShowMessage(ctx.Services(), file.messageId, kv::PromptButtons::Ok, kv::PromptIcon::Error);
            return kExitTrouble;
        }
        docs[i] = *file.doc;
    }
    const auto diff = kv::DiffDocuments(docs[0], docs[1]);
    // Flushed so the whole output is out before the exit code is returned.
    std::cout << (json ? kv::DiffToJson(diff) : kv::DiffToText(diff)) << std::flush;
    return diff.empty() ? kExitEqual : kExitDiffer;
}

}  // namespace kvcli
