// How long start-up spends on Version.ini: a shipped table, and a damaged
// 60 KB file whose counts say 32767 (each entry once cost a full re-read).
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "settings/VersionTable.h"

namespace {

// Returns the mean milliseconds per call over runs calls. It times the whole loop once on the
// steady clock, which never jumps backwards.
template <class F>
double MillisecondsPerRun(int runs, F&& work)
{
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < runs; ++i) work();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() / runs;
}

void WriteFile(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

}  // namespace

int main()
{
    // The process id keeps runs that happen at the same time from sharing or deleting each other's
    // files.
    const auto folder = std::filesystem::temp_directory_path() / ("kvcps-versionbench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const std::string shipped = (folder / "shipped.ini").string();
    const std::string large = (folder / "large.ini").string();
    // A consistent table: its counts match the one soft entry and two firm entries written.
    WriteFile(shipped, "[Version]\nCurrentVersion=V200\nSoftVersionCount=1\nFirmVersionCount=2\n"
                       "[Soft]\nVersion0=V200\n[Firm]\nFirm0=V200V200\nFirm1=V2000595\n");
    std::string text = "[Version]\nCurrentVersion=V200\nSoftVersionCount=32767\nFirmVersionCount=32767\n[Firm]\n";
    // Firm lines are added until the text reaches 61440 bytes. j % 9000 keeps each suffix at four
    // digits, so j = 9000 gives Firm9000=V2001000.
    for (int j = 0; text.size() < 60 * 1024; ++j)
        text += "Firm" + std::to_string(j) + "=V200" + std::to_string(1000 + j % 9000) + "\n";
    WriteFile(large, text);

    std::size_t entries = 0;
    const auto load = [&](const std::string& path) {
        // entries keeps the firm count of the latest load, so each printf reports what its own
        // loop parsed.
        entries = kv::LoadVersionTable(kv::RealFileSystem(), path).Firm.size();
    };
    const double small = MillisecondsPerRun(200, [&] { load(shipped); });
    std::printf("Version.ini shipped (%zu entries): %.3f ms per load\n", entries, small);
    const double big = MillisecondsPerRun(20, [&] { load(large); });
    std::printf("Version.ini of %zu bytes, counts 32767 (%zu entries): %.3f ms per load\n", text.size(), entries, big);
    std::filesystem::remove_all(folder);
    return 0;
}
