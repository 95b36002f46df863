/*
 * Tests kv::FileSystem::WriteReplacing, which replaces a file's whole content. One test runs it
 * through FaultyFileOps once for each fault in kEveryFileFault and requires a false result, an
 * untouched old file and no leftover temporary file. The others use RealFileSystem against file
 * modes, special files, a second user and symbolic links. Most cases end by comparing the folder's
 * full name set, which exposes any temporary file left behind.
 */
#include "platform/FileSystem.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "unit/FaultyFileOps.h"
#include "unit/TestSupport.h"

namespace {

namespace fs = std::filesystem;

// Nine bytes that spell "new bytes", so dir.Read can compare them as text.
const kv::Bytes kNew{'n', 'e', 'w', ' ', 'b', 'y', 't', 'e', 's'};

// Keeps the permission bits together with setuid, setgid and sticky. A failed stat counts as a
// test failure and yields 0.
unsigned ModeOf(const std::string& path)
{
    struct stat st{};
    EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
    return st.st_mode & 07777;
}

TEST(WriteReplacing, EveryFailingStepLeavesTheOldFileAndNoTemporaryFile)
{
    // Each fault gets a fresh folder, so a leftover from one case cannot hide or fake a leftover
    // in another.
    for (const auto& c : kvtest::kEveryFileFault) {
        SCOPED_TRACE(c.name);
        kvtest::TempDir dir;
        dir.Write("a.dat", "old bytes");
        kvtest::FaultyFileOps ops;
        ops.fault = c.fault;
        kv::FileSystem files(ops);
        EXPECT_FALSE(files.WriteReplacing(dir.File("a.dat"), kNew));
        // A positive count shows that the injected fault really triggered, so the false result did
        // not come from some other cause.
        EXPECT_GT(ops.faultsHit, 0);
        EXPECT_EQ(dir.Read("a.dat"), "old bytes");
        // Comparing the whole set catches any temporary file left next to the target.
        EXPECT_EQ(kvtest::FileNamesIn(dir.Path()), std::set<std::string>{"a.dat"});

        // A new file is not created half-written either.
        EXPECT_FALSE(files.WriteReplacing(dir.File("b.dat"), kNew));
        // b.dat must not exist at all after a failed first write.
        EXPECT_EQ(kvtest::FileNamesIn(dir.Path()), std::set<std::string>{"a.dat"});
    }
}

TEST(WriteReplacing, ReplacesWholeAndKeepsThePermissions)
{
    kvtest::TempDir dir;
    dir.Write("a.dat", "a much longer old content");
    ::chmod(dir.File("a.dat").c_str(), 0640);
    // The old content is longer than the new, so reading back exactly "new bytes" shows no old
    // tail survives. The 0640 mode must carry over to the replacement.
    ASSERT_TRUE(kv::RealFileSystem().WriteReplacing(dir.File("a.dat"), kNew));
    EXPECT_EQ(dir.Read("a.dat"), "new bytes");
    EXPECT_EQ(ModeOf(dir.File("a.dat")), 0640u);
    EXPECT_EQ(kvtest::FileNamesIn(dir.Path()), std::set<std::string>{"a.dat"});

    // Empty data still creates the file.
    ASSERT_TRUE(kv::RealFileSystem().WriteReplacing(dir.File("empty.dat"), {}));
    EXPECT_EQ(dir.Read("empty.dat"), "");
}

TEST(WriteReplacing, RefusesWhatIsNoWritableFile)
{
    kvtest::TempDir dir;
    dir.Write("ro.dat", "old bytes");
    ::chmod(dir.File("ro.dat").c_str(), 0444);
    fs::create_directory(dir.File("folder.dat"));
    ASSERT_EQ(::mkfifo(dir.File("fifo.dat").c_str(), 0666), 0);

    // The cases are a read-only file, a folder, a FIFO and a path whose parent folder is missing;
    // each must be refused.
    for (const char* name : {"ro.dat", "folder.dat", "fifo.dat", "missing/a.dat"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(kv::RealFileSystem().WriteReplacing(dir.File(name), kNew));
    }
    EXPECT_EQ(dir.Read("ro.dat"), "old bytes");
    // The refusal must not touch the mode either.
    EXPECT_EQ(ModeOf(dir.File("ro.dat")), 0444u);
    EXPECT_TRUE(fs::is_directory(dir.File("folder.dat")));
    EXPECT_EQ(kvtest::FileNamesIn(dir.Path()), (std::set<std::string>{"ro.dat", "folder.dat", "fifo.dat"}));
}

// Another user's file in a folder the user may write, and a file the user may
// write in a folder the user may not (no temporary file can go there).
TEST(WriteReplacing, PermissionsOfTheUserAreHonoured)
{
    // Switching to another uid and gid needs root.
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
    kvtest::TempDir dir;
    ::chmod(dir.Path().c_str(), 0777);
    // The file is owned by root with mode 0644, so another user may not write it even though the
    // folder is 0777.
    dir.Write("root.dat", "root's bytes");
    ::chmod(dir.File("root.dat").c_str(), 0644);
    // The file is writable by anyone, but its folder is 0755 and owned by root, so no other user
    // can create a file beside it.
    dir.Write("locked/open.dat", "old bytes");
    ::chmod(dir.File("locked/open.dat").c_str(), 0666);
    ::chmod(dir.File("locked").c_str(), 0755);
    // The test forks so the parent keeps root and can inspect the results. The gid is set before
    // the uid because after setuid to a non-root user setgid is no longer allowed.
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // Exit code 3 marks a failed user switch, apart from the 1 for a wrong result.
        if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(3);
        // _exit is used so the child leaves without running exit handlers or flushing the copied
        // state of the test runner.
        const bool refused = !kv::RealFileSystem().WriteReplacing(dir.File("root.dat"), kNew);
        const bool lockedRefused = !kv::RealFileSystem().WriteReplacing(dir.File("locked/open.dat"), kNew);
        const bool ownWorks = kv::RealFileSystem().WriteReplacing(dir.File("own.dat"), kNew);
        ::_exit(refused && lockedRefused && ownWorks ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(dir.Read("root.dat"), "root's bytes");
    EXPECT_EQ(dir.Read("locked/open.dat"), "old bytes");
    // Only open.dat may be in the locked folder, so the refused write left no temporary file
    // there.
    EXPECT_EQ(kvtest::FileNamesIn(dir.File("locked")), std::set<std::string>{"open.dat"});
    // The user's own new file in the 0777 folder must work.
    EXPECT_EQ(dir.Read("own.dat"), "new bytes");
}

TEST(WriteReplacing, WritesThroughSymbolicLinksWhichStayLinks)
{
    kvtest::TempDir dir;
    fs::create_directory(dir.File("real"));
    dir.Write("real/plan.dat", "old bytes");
    // The chain is link.dat (absolute) → hop.dat (relative) → real/plan.dat.
    fs::create_symlink("real/plan.dat", dir.File("hop.dat"));       // relative
    fs::create_symlink(dir.File("hop.dat"), dir.File("link.dat"));  // absolute, to another link
    fs::create_symlink("real/later.dat", dir.File("dangling.dat"));

    // Writing through the chain must change the final target and leave both links as links.
    ASSERT_TRUE(kv::RealFileSystem().WriteReplacing(dir.File("link.dat"), kNew));
    EXPECT_TRUE(fs::is_symlink(dir.File("link.dat")));
    EXPECT_TRUE(fs::is_symlink(dir.File("hop.dat")));
    EXPECT_EQ(dir.Read("real/plan.dat"), "new bytes");

    // A dangling link gets its target created at real/later.dat, and the link stays a link.
    ASSERT_TRUE(kv::RealFileSystem().WriteReplacing(dir.File("dangling.dat"), kNew));
    EXPECT_TRUE(fs::is_symlink(dir.File("dangling.dat")));
    EXPECT_EQ(dir.Read("real/later.dat"), "new bytes");
    // No temporary file is left in the target's folder.
    EXPECT_EQ(kvtest::FileNamesIn(dir.File("real")), (std::set<std::string>{"plan.dat", "later.dat"}));

    // A failure through a link leaves the target as it was.
    kvtest::FaultyFileOps ops;
    // ending is empty, so the refusal applies to every rename target.
    ops.fault = kvtest::FileFault::RenameRefused;
    kv::FileSystem files(ops);
    EXPECT_FALSE(files.WriteReplacing(dir.File("link.dat"), kv::Bytes{'x'}));
    EXPECT_EQ(dir.Read("real/plan.dat"), "new bytes");
    // The content written before stays, and no temporary file remains in real.
    EXPECT_EQ(kvtest::FileNamesIn(dir.File("real")), (std::set<std::string>{"plan.dat", "later.dat"}));
}

}  // namespace
