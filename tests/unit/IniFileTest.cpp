/*
 * Exercises the profile-file reader and writer. Lookups go by section and key with
 * case-insensitive names and trimmed values, and values are cut to whole UTF-8 characters. A write
 * changes a single key and keeps the rest of the file byte for byte, while a failed write leaves
 * the old file and no temporary file behind. Reads and writes both take a file system object, so a
 * test can supply content from memory or make single file operations fail.
 */
#include "platform/IniFile.h"

#include <gtest/gtest.h>

#include "unit/FaultyFileOps.h"
#include "unit/TestSupport.h"

namespace {

using namespace std::string_literals;
using kv::ReadProfileText;
using kv::WriteProfileText;

TEST(IniFileRead, FindsKeysWithProfileSemantics)
{
    kvtest::TempDir dir;
    // The file opens with a UTF-8 byte order mark that the reader must skip. [  Main ] is found as
    // Main, and the later [main] header continues that same section for lookups.
    dir.Write("a.ini",
              "\xEF\xBB\xBF"
              "top=outside\r\n"
              "[  Main ]\r\n"
              "; Title=commented\r\n"
              "Title =  Hello world  \r\n"
              "title=second\r\n"
              "Empty=\r\n"
              "NoEquals\r\n"
              "[Other]\r\n"
              "Title=other\r\n"
              "[main]\r\n"
              "Late=found in a repeated section\r\n");
    const std::string path = dir.File("a.ini");

    struct Case { const char* section; const char* key; const char* expected; };
    const Case cases[] = {
        {"Main", "Title", "Hello world"},   // blanks around '=' and the value go, first occurrence wins
        {"MAIN", "TITLE", "Hello world"},   // names compare without case
        {"Other", "title", "other"},
        {"main", "Late", "found in a repeated section"},
        {"Main", "Empty", ""},
        {"Main", "NoEquals", "dflt"},
        {"Main", "; Title", "dflt"},
        {"Main", "top", "dflt"},            // lines before any section belong to none
        {"Missing", "Title", "dflt"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReadProfileText(path, c.section, c.key, "dflt"), c.expected) << c.section << "/" << c.key;

    EXPECT_EQ(ReadProfileText(dir.File("none.ini"), "Main", "Title", "dflt"), "dflt");

    // The whole section at once gives the same values, keyed in lower case.
    const std::map<std::string, std::string> main{
        {"title", "Hello world"}, {"empty", ""}, {"late", "found in a repeated section"}};
    // title=second is not in the map, because the first occurrence wins here as it does for single
    // lookups. Lines without '=' and lines before the first header are left out too.
    EXPECT_EQ(kv::ReadProfileSection(path, "MAIN"), main);
    EXPECT_TRUE(kv::ReadProfileSection(path, "Missing").empty());
    EXPECT_TRUE(kv::ReadProfileSection(dir.File("none.ini"), "Main").empty());
}

TEST(IniFileRead, CutsToWholeUtf8Characters)
{
    kvtest::TempDir dir;
    // The literal is split right after \x00 so that the hex escape does not swallow the cd that
    // follows, and the s suffix keeps the bytes past the NUL in the string.
    dir.Write("a.ini", "[s]\nascii=abcdef\ncjk=\xE4\xB8\xAD\xE6\x96\x87\xE5\xAD\x97\nnul=ab\x00" "cd\nblank=ab  cd\n"s);
    // The fifth argument is a limit in characters, not bytes: 4 gives abcd, and 2 on the
    // three-byte CJK text gives six bytes.
    EXPECT_EQ(ReadProfileText(dir.File("a.ini"), "s", "ascii", {}, 4), "abcd");
    // A cut that ends in blanks gives no trailing blank: written back, the value would change.
    EXPECT_EQ(ReadProfileText(dir.File("a.ini"), "s", "blank", {}, 4), "ab");
    EXPECT_EQ(ReadProfileText(dir.File("a.ini"), "s", "cjk", {}, 2), "\xE4\xB8\xAD\xE6\x96\x87");
    EXPECT_EQ(ReadProfileText(dir.File("a.ini"), "s", "cjk", {}, 0), "");
    EXPECT_EQ(ReadProfileText(dir.File("a.ini"), "s", "nul"), "ab");
}

// One write scenario: the file content before (empty means no file is created), the key to set,
// and the exact content expected afterwards.
struct WriteCase {
    const char* name;
    std::string before;
    const char* section;
    const char* key;
    const char* value;
    std::string after;
};

class IniFileWrite : public testing::TestWithParam<WriteCase> {};

TEST_P(IniFileWrite, ChangesOneKeyAndKeepsTheRest)
{
    const auto& c = GetParam();
    kvtest::TempDir dir;
    if (!c.before.empty()) dir.Write("a.ini", c.before);
    ASSERT_TRUE(WriteProfileText(kv::RealFileSystem(), dir.File("a.ini"), c.section, c.key, c.value));
    EXPECT_EQ(dir.Read("a.ini"), c.after);
    EXPECT_EQ(ReadProfileText(dir.File("a.ini"), c.section, c.key), c.value);
}

// ReplaceInPlaceCrlf keeps the BOM, the comment, the spacing around '=' and the CRLF endings, and
// changes only the first matching key. An append goes in before the blank line that ends a section
// and supplies a missing final line end in the file's own style, and a new file gets LF endings.
// The lambda names each instance after its case.
INSTANTIATE_TEST_SUITE_P(
    Cases, IniFileWrite,
    testing::Values(
        WriteCase{"ReplaceInPlaceCrlf",
                  "\xEF\xBB\xBF; settings\r\n[Lang]\r\nKey = old\r\nkey=dup\r\nNext=1\r\n", "lang", "KEY", "new",
                  "\xEF\xBB\xBF; settings\r\n[Lang]\r\nKey = new\r\nkey=dup\r\nNext=1\r\n"},
        WriteCase{"AppendToSectionBeforeBlankLine",
                  "[a]\nx=1\n\n[b]\ny=2\n", "A", "z", "3",
                  "[a]\nx=1\nz=3\n\n[b]\ny=2\n"},
        WriteCase{"AppendToLastSectionWithoutFinalNewline",
                  "[a]\r\nx=1", "a", "z", "3",
                  "[a]\r\nx=1\r\nz=3\r\n"},
        WriteCase{"NewSectionAtEnd",
                  "[a]\r\nx=1", "b", "k", "v",
                  "[a]\r\nx=1\r\n[b]\r\nk=v\r\n"},
        WriteCase{"NewFile", "", "language", "comPort", "2", "[language]\ncomPort=2\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// Found by fuzzing: a file ending in a lone carriage return changed its last
// value when another key was added after it.
TEST(IniFileWrite, AddingAKeyLeavesTheOtherValuesAsTheyRead)
{
    // Each input ends in a lone CR. erase returning 1 shows that the new key is present exactly
    // once, and what remains must equal the section as it read before.
    for (const std::string& before : {"[a]\nk=v\r"s, "[]\n\r=\r"s, "[a]\r\nk=\r"s}) {
        SCOPED_TRACE(before);
        kvtest::TempDir dir;
        dir.Write("a.ini", before);
        const auto was = kv::ReadProfileSection(dir.File("a.ini"), "a");
        ASSERT_TRUE(WriteProfileText(kv::RealFileSystem(), dir.File("a.ini"), "a", "new", "1"));
        auto now = kv::ReadProfileSection(dir.File("a.ini"), "a");
        EXPECT_EQ(now.erase("new"), 1u);
        EXPECT_EQ(now, was);
    }
}

TEST(IniFileWriteFailure, ReportsFalseAndLeavesNoTemporaryFile)
{
    kvtest::TempDir dir;
    EXPECT_FALSE(WriteProfileText(kv::RealFileSystem(), dir.File("no/such/folder/a.ini"), "s", "k", "v"));

    // A folder in the way of the file: the rename fails after the temporary file was written.
    dir.Write("blocked/keep.txt", "x");
    EXPECT_FALSE(WriteProfileText(kv::RealFileSystem(), dir.File("blocked"), "s", "k", "v"));
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir.Path())) names.push_back(e.path().filename());
    // Only the blocking folder is left, so the temporary file that was written before the failed
    // rename has been removed.
    EXPECT_EQ(names, std::vector<std::string>{"blocked"});
    EXPECT_EQ(dir.Read("blocked/keep.txt"), "x");

    dir.Write("a.ini", "[s]\nk=old\n");
    // Each entry of kEveryFileFault makes one file operation fail. The write must report false,
    // keep the old content, and leave no new name beside a.ini and the folder from above.
    for (const auto& c : kvtest::kEveryFileFault) {
        SCOPED_TRACE(c.name);
        kvtest::FaultyFileOps ops;
        ops.fault = c.fault;
        kv::FileSystem files(ops);
        EXPECT_FALSE(WriteProfileText(files, dir.File("a.ini"), "s", "k", "new"));
        EXPECT_EQ(dir.Read("a.ini"), "[s]\nk=old\n");
        EXPECT_EQ(kvtest::FileNamesIn(dir.Path()), (std::set<std::string>{"a.ini", "blocked"}));
    }
}

// Reads come through the given file system too, so a test can hand over any content.
TEST(IniFileRead, GoesThroughTheFileSystem)
{
    // Only /virtual.ini exists and it has fixed content; any other path reads as absent, so
    // /other.ini gives the default.
    class OneFile : public kv::FileSystem {
    public:
        bool Exists(const std::string& path) const override { return path == "/virtual.ini"; }
        std::optional<kv::Bytes> Read(const std::string& path, std::size_t) const override
        {
            if (path != "/virtual.ini") return std::nullopt;
            const std::string text = "[Main]\nTitle = from memory \n";
            return kv::Bytes(text.begin(), text.end());
        }
    } files;
    EXPECT_EQ(ReadProfileText(files, "/virtual.ini", "main", "title"), "from memory");
    EXPECT_EQ(kv::ReadProfileSection(files, "/virtual.ini", "Main").at("title"), "from memory");
    EXPECT_EQ(ReadProfileText(files, "/other.ini", "main", "title", "dflt"), "dflt");
}

}  // namespace
