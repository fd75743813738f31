// Whole text files: a write never touches a file of the user's other than the one written, keeps
// its permissions, goes through links to the file they point to, and a failure leaves the file
// as it was and says why.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "host/file/textfile.h"
#include "tests/support/files.h"
#include "tests/support/scratchdirectory.h"

namespace {

using finalehost::ReadTextFile;
using finalehost::WriteTextFileAtomically;
using testsupport::ReadText;
namespace fs = std::filesystem;

// A fresh directory of its own in the system's temporary folder, removed afterwards.
class TextFile : public ::testing::Test {
 protected:
  // GoogleTest builds a new fixture object for each test and runs SetUp before its body, so every
  // path made with Path belongs to that test's own directory.
  void SetUp() override {
    directory_ = testsupport::FreshTestDirectory("textfile");
  }
  void TearDown() override {
    // The error_code overloads report a failure without throwing, so a cleanup that fails does not
    // turn into a test failure.
    std::error_code ignored;
    // Removing entries needs write and search rights on the directory, and one test takes the
    // write right away. They are added back first, or remove_all could not empty the directory.
    fs::permissions(directory_, fs::perms::owner_all, fs::perm_options::add, ignored);
    fs::remove_all(directory_, ignored);
  }

  // The name must be relative, with subfolders allowed as in "real/score.json": operator/ drops
  // the left side when the right one is absolute, which would lead out of the scratch directory.
  fs::path Path(const std::string& name) const { return directory_ / name; }
  // Replaces what the file held. The stream is a temporary, so it is flushed and closed at the end
  // of the statement and the text is on file before the test's next step.
  static void Put(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
  }
  // The names in a directory, to show that a write left nothing behind.
  static std::set<std::string> NamesIn(const fs::path& directory) {
    // Directory iteration has no fixed order; a set makes the comparison independent of it. A link
    // is listed under its own name, and subfolders are not entered.
    std::set<std::string> names;
    for (const auto& file : fs::directory_iterator(directory)) {
      names.insert(file.path().filename().string());
    }
    return names;
  }
  // Follows links, so for a link this gives the mode of the file it points to. The mask drops
  // everything but the permission bits.
  static fs::perms PermissionsOf(const fs::path& path) {
    return fs::status(path).permissions() & fs::perms::mask;
  }

  fs::path directory_;
};

TEST_F(TextFile, ReplacesTheFileAndLeavesNothingBesideIt) {
  const fs::path score = Path("score.json");
  std::string error;
  ASSERT_TRUE(WriteTextFileAtomically(score.string(), "first", error)) << error;
  // The first write creates the file, this one replaces it: two different starting points for the
  // same call.
  ASSERT_TRUE(WriteTextFileAtomically(score.string(), "second", error)) << error;
  EXPECT_EQ(ReadText(score), "second");
  EXPECT_EQ(NamesIn(directory_), std::set<std::string>{"score.json"});
}

// The temporary file once was FILE.tmp, opened whatever was there: the user's own file of that
// name was lost, and a link of that name was followed to the file it points to.
TEST_F(TextFile, NoFileOfTheUsersServesAsTheTemporaryFile) {
  const fs::path score = Path("score.json");
  const fs::path usersOwn = Path("score.json.tmp");
  const fs::path elsewhere = Path("elsewhere.json");
  const fs::path linked = Path("other.json.tmp");
  Put(score, "old score");
  Put(usersOwn, "the user's own file");
  Put(elsewhere, "a file the link points to");
  fs::create_symlink(elsewhere, linked);

  std::string error;
  ASSERT_TRUE(WriteTextFileAtomically(score.string(), "new score", error)) << error;
  // other.json does not exist yet, while other.json.tmp is a link to elsewhere.json. Text sent
  // through that link would show up in elsewhere.json, which is checked below.
  ASSERT_TRUE(WriteTextFileAtomically(Path("other.json").string(), "other score", error))
      << error;
  EXPECT_EQ(ReadText(score), "new score");
  EXPECT_EQ(ReadText(usersOwn), "the user's own file");
  EXPECT_EQ(ReadText(Path("other.json")), "other score");
  EXPECT_EQ(ReadText(elsewhere), "a file the link points to");
  EXPECT_TRUE(fs::is_symlink(linked));
  EXPECT_EQ(NamesIn(directory_),
            (std::set<std::string>{"score.json", "score.json.tmp", "elsewhere.json",
                                   "other.json", "other.json.tmp"}));
}

TEST_F(TextFile, WritingALinkWritesTheFileItPointsToAndKeepsTheLink) {
  fs::create_directory(Path("real"));
  Put(Path("real/score.json"), "old");
  struct Case {
    const char* what;
    std::string link;
    fs::path pointsTo;  // as stored in the link
    fs::path written;   // the file that must hold the text
  };
  // The order counts: chained.json points to absolute.json, which the first case creates. Relative
  // targets are resolved from the folder that holds the link, not from the working directory of
  // the test.
  const Case cases[] = {
      {"an absolute link", "absolute.json", Path("real/score.json"), Path("real/score.json")},
      {"a relative link", "relative.json", "real/score.json", Path("real/score.json")},
      {"a link to a link", "chained.json", "absolute.json", Path("real/score.json")},
      {"a link to no file yet", "dangling.json", "real/new.json", Path("real/new.json")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path link = Path(c.link);
    fs::create_symlink(c.pointsTo, link);
    // Three cases end in the same real/score.json, so each writes its own text; otherwise the text
    // left by an earlier case would pass for a successful write.
    const std::string text = std::string("written through ") + c.what;
    std::string error;
    ASSERT_TRUE(WriteTextFileAtomically(link.string(), text, error)) << error;
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(fs::read_symlink(link), c.pointsTo);
    EXPECT_EQ(ReadText(c.written), text);
  }
  // Looks in the folder of the target, where a leftover temporary file could lie just as well as
  // beside the link.
  EXPECT_EQ(NamesIn(Path("real")), (std::set<std::string>{"score.json", "new.json"}));
}

TEST_F(TextFile, KeepsThePermissionsOfTheFileReplaced) {
  using fs::perms;
  // The modes are 0640 and 0664. Under the common umask 022 a newly created file would get 0644,
  // so neither mode can come out right by default.
  for (const perms kept : {perms::owner_read | perms::owner_write | perms::group_read,
                           perms::owner_read | perms::owner_write | perms::others_read |
                               perms::group_write | perms::group_read}) {
    const fs::path score = Path("score.json");
    Put(score, "old");
    fs::permissions(score, kept);
    std::string error;
    ASSERT_TRUE(WriteTextFileAtomically(score.string(), "new", error)) << error;
    EXPECT_EQ(PermissionsOf(score), kept);
    EXPECT_EQ(ReadText(score), "new");
    fs::remove(score);
  }
}

TEST_F(TextFile, ANewFileGetsTheUsualPermissionsLessTheUmask) {
  struct Case {
    mode_t umask;
    fs::perms expected;
  };
  using fs::perms;
  // A new file starts from 0666 and loses the bits of the umask: 0666 less 022 is 0644, and 0666
  // less 002 is 0664.
  const Case cases[] = {
      {022, perms::owner_read | perms::owner_write | perms::group_read | perms::others_read},
      {002, perms::owner_read | perms::owner_write | perms::group_read | perms::group_write |
                perms::others_read},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.umask);
    const fs::path score = Path("new.json");
    // The umask belongs to the whole process. It is put back before the ASSERT, which leaves the
    // function on failure and would otherwise pass the changed umask on to later tests.
    const mode_t before = umask(c.umask);
    std::string error;
    const bool written = WriteTextFileAtomically(score.string(), "new", error);
    umask(before);
    ASSERT_TRUE(written) << error;
    EXPECT_EQ(PermissionsOf(score), c.expected);
    // The next case needs a new file again: a file left here would hand its 0644 on to the write
    // that expects 0664.
    fs::remove(score);
  }
}

TEST_F(TextFile, AFailedWriteSaysWhyAndLeavesTheFileAsItWas) {
  const fs::path score = Path("score.json");
  Put(score, "old score");
  fs::create_directory(Path("folder"));
  // Each link names the other, so resolving either one never reaches a file and the system answers
  // ELOOP.
  fs::create_symlink("loop-b", Path("loop-a"));
  fs::create_symlink("loop-a", Path("loop-b"));
  // Opening a pipe for writing normally waits for a reader. There is none here, so a write that
  // did not refuse the pipe beforehand could hang the test.
  ASSERT_EQ(mkfifo(Path("pipe").c_str(), 0600), 0);
  struct Case {
    std::string path;
    std::string reason;
  };
  const Case cases[] = {
      {Path("folder").string(), "it is a directory"},
      {Path("missing/score.json").string(), "No such file or directory"},
      {Path("loop-a").string(), "Too many levels of symbolic links"},
      {Path("pipe").string(), "it is not a regular file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    std::string error;
    EXPECT_FALSE(WriteTextFileAtomically(c.path, "new score", error));
    // rfind with position 0 tries only the start of the text, so this asks whether the error
    // begins with the path as the caller gave it.
    EXPECT_EQ(error.rfind(c.path + ":", 0), 0u) << error;
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
  }
  EXPECT_TRUE(fs::is_directory(Path("folder")));
  EXPECT_EQ(ReadText(score), "old score");
  EXPECT_EQ(NamesIn(directory_),
            (std::set<std::string>{"score.json", "folder", "loop-a", "loop-b", "pipe"}));
  EXPECT_EQ(fs::status(Path("pipe")).type(), fs::file_type::fifo);
}

// A write that fails after the temporary file exists: the system refuses to grow a file past
// the size limit of the process (with the signal ignored, write answers EFBIG).
TEST_F(TextFile, AWriteCutShortRemovesTheTemporaryFile) {
  const fs::path score = Path("score.json");
  Put(score, "old score");
  rlimit limit{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &limit), 0);
  const rlimit before = limit;
  // Only the soft limit is lowered. The hard limit stays, so the process may raise the soft one
  // again without privileges. The 4096 bytes written below are well past 1024.
  limit.rlim_cur = 1024;
  // SIGXFSZ ends the process by default, so it has to be ignored before the write reaches the
  // limit.
  const auto signalBefore = std::signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
  std::string error;
  const bool written = WriteTextFileAtomically(score.string(), std::string(4096, 'x'), error);
  // The limit holds for every file the process writes, a test report included, so it is lifted
  // before any expectation can print.
  setrlimit(RLIMIT_FSIZE, &before);
  std::signal(SIGXFSZ, signalBefore);

  EXPECT_FALSE(written);
  EXPECT_EQ(error.rfind(score.string() + ":", 0), 0u) << error;
  EXPECT_NE(error.find("File too large"), std::string::npos) << error;
  EXPECT_EQ(ReadText(score), "old score");
  EXPECT_EQ(NamesIn(directory_), std::set<std::string>{"score.json"});
}

TEST_F(TextFile, AWriteInAReadOnlyDirectorySaysWhy) {
  if (geteuid() == 0) {
    GTEST_SKIP() << "running as root: permissions do not stop root's writes";
  }
  const fs::path score = Path("score.json");
  Put(score, "old score");
  // Without the write right no name can be created or renamed in the directory, while read and
  // search still let score.json be found. The file itself stays writable, so a write that fell
  // back to changing it in place would succeed and fail this test.
  fs::permissions(directory_, fs::perms::owner_read | fs::perms::owner_exec);
  std::string error;
  EXPECT_FALSE(WriteTextFileAtomically(score.string(), "new score", error));
  fs::permissions(directory_, fs::perms::owner_all);
  EXPECT_EQ(error.rfind(score.string() + ":", 0), 0u) << error;
  EXPECT_NE(error.find("Permission denied"), std::string::npos) << error;
  EXPECT_EQ(ReadText(score), "old score");
  EXPECT_EQ(NamesIn(directory_), std::set<std::string>{"score.json"});
}

TEST_F(TextFile, AFailedReadSaysWhy) {
  Put(Path("score.json"), "a score");
  std::string text;
  std::string error;
  ASSERT_TRUE(ReadTextFile(Path("score.json").string(), text, error)) << error;
  EXPECT_EQ(text, "a score");

  struct Case {
    std::string path;
    std::string reason;
  };
  // The system's own text for the first case would be "Is a directory"; the wording expected here
  // is the reader's own. The second is the system's message.
  const Case cases[] = {
      {directory_.string(), "it is a directory"},
      {Path("missing.json").string(), "No such file or directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_FALSE(ReadTextFile(c.path, text, error));
    EXPECT_EQ(error.rfind(c.path + ":", 0), 0u) << error;
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
  }
}

TEST_F(TextFile, AnUnreadableFileSaysWhy) {
  if (geteuid() == 0) {
    GTEST_SKIP() << "running as root: permissions do not stop root's reads";
  }
  const fs::path score = Path("score.json");
  Put(score, "a score");
  // With no bits set even the owner cannot open the file. TearDown can still remove it, as that
  // takes rights on the directory, not on the file.
  fs::permissions(score, fs::perms::none);
  std::string text;
  std::string error;
  EXPECT_FALSE(ReadTextFile(score.string(), text, error));
  EXPECT_EQ(error.rfind(score.string() + ":", 0), 0u) << error;
  EXPECT_NE(error.find("Permission denied"), std::string::npos) << error;
}

}  // namespace
