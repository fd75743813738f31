// Whole text files: a write never touches a file of the user's other than the one written, keeps
// its permissions, goes through links to the file they point to, and a failure leaves the file
// as it was and says why.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "host/file/textfile.h"
#include "tests/support/files.h"
#include "tests/support/scratchdirectory.h"

namespace {

using finalehost::FileCalls;
using finalehost::ReadTextFile;
using finalehost::WriteTextFileAtomically;
using testsupport::ReadText;
namespace fs = std::filesystem;

// A fresh directory of its own in the system's temporary folder, removed afterwards.
class TextFile : public ::testing::Test {
 protected:
  void SetUp() override {
    directory_ = testsupport::FreshTestDirectory("textfile");
  }
  void TearDown() override {
    std::error_code ignored;
    fs::permissions(directory_, fs::perms::owner_all, fs::perm_options::add, ignored);
    fs::remove_all(directory_, ignored);
  }

  fs::path Path(const std::string& name) const { return directory_ / name; }
  static void Put(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
  }
  // The names in a directory, to show that a write left nothing behind.
  static std::set<std::string> NamesIn(const fs::path& directory) {
    std::set<std::string> names;
    for (const auto& file : fs::directory_iterator(directory)) {
      names.insert(file.path().filename().string());
    }
    return names;
  }
  static fs::perms PermissionsOf(const fs::path& path) {
    return fs::status(path).permissions() & fs::perms::mask;
  }

  fs::path directory_;
};

// The file calls of a write as they reach the system, each one a line ("open NAME", "write D",
// "sync D", ...), with a step of the test's own before any call it names.
class RecordedCalls final : public FileCalls {
 public:
  std::vector<std::string> calls;
  std::vector<int> openFlags;
  std::vector<std::string> opened;  // the names asked for, in order
  std::function<void(const std::string& call, const std::string& name)> before;

  int Open(const std::string& name, int flags, int mode, int& failure) override {
    Step("open", name);
    openFlags.push_back(flags);
    opened.push_back(name);
    const int descriptor = system_.Open(name, flags, mode, failure);
    Record("open " + fs::path(name).filename().string() + " -> " +
           (descriptor < 0 ? "failed" : std::to_string(descriptor)));
    return descriptor;
  }
  std::string Write(int descriptor, const char* data, size_t size) override {
    Step("write", {});
    Record("write " + std::to_string(descriptor));
    return system_.Write(descriptor, data, size);
  }
  std::string Sync(int descriptor) override {
    Step("sync", {});
    Record("sync " + std::to_string(descriptor));
    return system_.Sync(descriptor);
  }
  std::string Close(int descriptor) override {
    Record("close " + std::to_string(descriptor));
    return system_.Close(descriptor);
  }
  std::string Rename(const std::string& from, const std::string& to) override {
    Record("rename " + fs::path(from).filename().string() + " " + fs::path(to).filename().string());
    return system_.Rename(from, to);
  }
  std::string Remove(const std::string& name) override {
    Record("remove " + fs::path(name).filename().string());
    return system_.Remove(name);
  }
  std::string KeepPermissionsOf(const std::string& real, int descriptor) override {
    Record("permissions " + std::to_string(descriptor));
    return system_.KeepPermissionsOf(real, descriptor);
  }
  void SyncDirectoryOf(const std::string& real) override {
    Record("sync directory");
    system_.SyncDirectoryOf(real);
  }

 private:
  void Step(const std::string& call, const std::string& name) {
    if (before) before(call, name);
  }
  void Record(const std::string& call) { calls.push_back(call); }
  FileCalls& system_ = finalehost::SystemFileCalls();
};

TEST_F(TextFile, ReplacesTheFileAndLeavesNothingBesideIt) {
  const fs::path score = Path("score.json");
  std::string error;
  ASSERT_TRUE(WriteTextFileAtomically(score.string(), "first", error)) << error;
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

// The temporary file's data is on the disk before it replaces the file: a crash between the two
// leaves the old file or the new one, never an empty one.
TEST_F(TextFile, TheTemporaryFileIsOnTheDiskBeforeItIsRenamedOverTheFile) {
  const fs::path score = Path("score.json");
  Put(score, "old score");
  RecordedCalls recorded;
  std::string error;
  ASSERT_TRUE(WriteTextFileAtomically(score.string(), "new score", error, recorded)) << error;
  ASSERT_EQ(recorded.opened.size(), 1u);
  const std::string temporary = fs::path(recorded.opened[0]).filename().string();
  ASSERT_FALSE(recorded.calls.empty());
  const std::string descriptor =
      recorded.calls[0].substr(recorded.calls[0].rfind(' ') + 1);  // "open NAME -> D"
  const std::vector<std::string> expected = {
      "open " + temporary + " -> " + descriptor, "permissions " + descriptor,
      "write " + descriptor, "sync " + descriptor, "close " + descriptor,
      "rename " + temporary + " score.json", "sync directory"};
  EXPECT_EQ(recorded.calls, expected);
  EXPECT_EQ(ReadText(score), "new score");
}

// Whatever is at the name drawn for the temporary file, a file of the user's or a link, is
// neither truncated nor followed: the writer draws another name.
TEST_F(TextFile, TheTemporaryFileIsCreatedNewNeverOverWhatIsThere) {
  const fs::path score = Path("score.json");
  const fs::path target = Path("target.json");
  Put(score, "old score");
  Put(target, "the file a link points to");
  RecordedCalls recorded;
  int planted = 0;
  recorded.before = [&](const std::string& call, const std::string& name) {
    if (call != "open") return;
    // The first name drawn is a file of the user's by then, the second a link.
    if (planted == 0) Put(name, "the user's own file");
    if (planted == 1) fs::create_symlink(target, name);
    ++planted;
  };
  std::string error;
  ASSERT_TRUE(WriteTextFileAtomically(score.string(), "new score", error, recorded)) << error;
  ASSERT_EQ(recorded.opened.size(), 3u);
  for (const int flags : recorded.openFlags) {
    EXPECT_EQ(flags & (O_CREAT | O_EXCL | O_NOFOLLOW), O_CREAT | O_EXCL | O_NOFOLLOW);
    EXPECT_EQ(flags & O_TRUNC, 0);
  }
  EXPECT_EQ(ReadText(recorded.opened[0]), "the user's own file");
  EXPECT_TRUE(fs::is_symlink(recorded.opened[1]));
  EXPECT_EQ(ReadText(target), "the file a link points to");
  EXPECT_EQ(ReadText(score), "new score");
  EXPECT_EQ(NamesIn(directory_),
            (std::set<std::string>{"score.json", "target.json",
                                   fs::path(recorded.opened[0]).filename().string(),
                                   fs::path(recorded.opened[1]).filename().string()}));
}

// The temporary name once was the file's own with 14 bytes more: a name near the system's limit
// could not be written at all.
TEST_F(TextFile, ANameAtTheSystemsLimitIsWritten) {
  const long longest = pathconf(directory_.c_str(), _PC_NAME_MAX);
  ASSERT_GT(longest, 20);
  for (const long length : {longest - 13, longest}) {
    SCOPED_TRACE(length);
    const std::string name = std::string(static_cast<size_t>(length) - 5, 's') + ".json";
    std::string error;
    ASSERT_TRUE(WriteTextFileAtomically(Path(name).string(), "a score", error)) << error;
    EXPECT_EQ(ReadText(Path(name)), "a score");
    EXPECT_EQ(NamesIn(directory_), std::set<std::string>{name});
    fs::remove(Path(name));
  }
}

// A write in a child process that the system stops at its write call: killed (its temporary
// file stays behind, as after a run killed mid-write), or only stopped (its write still to
// come). Answers the child's id.
pid_t WriteInAChild(const fs::path& file, int signal) {
  const pid_t child = fork();
  if (child == 0) {
    RecordedCalls stopping;
    stopping.before = [signal](const std::string& call, const std::string&) {
      if (call == "write") raise(signal);
    };
    std::string error;
    WriteTextFileAtomically(file.string(), "the child's score", error, stopping);
    _exit(0);
  }
  int status = 0;
  waitpid(child, &status, WUNTRACED);
  return child;
}

// A write removes the temporary files that writes of the same file left when their process was
// killed; those of a write still going on, and those of other files, stay.
TEST_F(TextFile, AWriteRemovesOnlyTheStaleTemporariesOfItsOwnFile) {
  const fs::path score = Path("score.json");
  const fs::path other = Path("other.json");
  Put(score, "old score");
  Put(other, "other score");
  // Stopped first: a write that starts after a killed one removes what that one left.
  const pid_t stopped = WriteInAChild(score, SIGSTOP);
  struct Reaper {
    pid_t child;
    ~Reaper() {
      if (child <= 0) return;
      kill(child, SIGKILL);
      waitpid(child, nullptr, 0);
    }
  } reaper{stopped};
  WriteInAChild(score, SIGKILL);
  WriteInAChild(other, SIGKILL);
  const std::set<std::string> withTemporaries = NamesIn(directory_);
  ASSERT_EQ(withTemporaries.size(), 5u) << "each child left its temporary file";

  std::string error;
  ASSERT_TRUE(WriteTextFileAtomically(score.string(), "new score", error)) << error;
  std::set<std::string> left = NamesIn(directory_);
  EXPECT_EQ(left.size(), 4u) << "the killed write's temporary file is gone";
  for (const std::string& name : left) EXPECT_EQ(withTemporaries.count(name), 1u) << name;

  // Once the stopped write's process is gone, its temporary file goes too; other.json's stays.
  ASSERT_EQ(kill(stopped, SIGKILL), 0);
  ASSERT_EQ(waitpid(stopped, nullptr, 0), stopped);
  reaper.child = 0;
  ASSERT_TRUE(WriteTextFileAtomically(score.string(), "newer score", error)) << error;
  left = NamesIn(directory_);
  EXPECT_EQ(left.size(), 3u);
  EXPECT_EQ(left.count("score.json") + left.count("other.json"), 2u);
  EXPECT_EQ(ReadText(score), "newer score");
  EXPECT_EQ(ReadText(other), "other score");
  ASSERT_TRUE(WriteTextFileAtomically(other.string(), "other's new score", error)) << error;
  EXPECT_EQ(NamesIn(directory_), (std::set<std::string>{"score.json", "other.json"}));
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
    const std::string text = std::string("written through ") + c.what;
    std::string error;
    ASSERT_TRUE(WriteTextFileAtomically(link.string(), text, error)) << error;
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(fs::read_symlink(link), c.pointsTo);
    EXPECT_EQ(ReadText(c.written), text);
  }
  EXPECT_EQ(NamesIn(Path("real")), (std::set<std::string>{"score.json", "new.json"}));
}

TEST_F(TextFile, KeepsThePermissionsOfTheFileReplaced) {
  using fs::perms;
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
  const Case cases[] = {
      {022, perms::owner_read | perms::owner_write | perms::group_read | perms::others_read},
      {002, perms::owner_read | perms::owner_write | perms::group_read | perms::group_write |
                perms::others_read},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.umask);
    const fs::path score = Path("new.json");
    const mode_t before = umask(c.umask);
    std::string error;
    const bool written = WriteTextFileAtomically(score.string(), "new", error);
    umask(before);
    ASSERT_TRUE(written) << error;
    EXPECT_EQ(PermissionsOf(score), c.expected);
    fs::remove(score);
  }
}

TEST_F(TextFile, AFailedWriteSaysWhyAndLeavesTheFileAsItWas) {
  const fs::path score = Path("score.json");
  Put(score, "old score");
  fs::create_directory(Path("folder"));
  fs::create_symlink("loop-b", Path("loop-a"));
  fs::create_symlink("loop-a", Path("loop-b"));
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
  limit.rlim_cur = 1024;
  const auto signalBefore = std::signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
  std::string error;
  const bool written = WriteTextFileAtomically(score.string(), std::string(4096, 'x'), error);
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

// A file larger than the most a read takes is refused with its name: a plain file by its size
// (a sparse one here, which costs no disk), a device or a stream once that much has come.
TEST_F(TextFile, AReadTakesNoMoreThanTheLargestFile) {
  constexpr uint64_t kLargest = 1 << 20;
  struct Case {
    std::string path;
    uint64_t size;  // of the plain file made at `path`; 0: none made
    bool refused;
  };
  const Case cases[] = {
      {Path("at-the-limit.json").string(), kLargest, false},
      {Path("beyond-the-limit.json").string(), kLargest + 1, true},
      {"/dev/zero", 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    if (c.size != 0) {
      Put(c.path, "");
      fs::resize_file(c.path, c.size);
    }
    std::string text;
    std::string error;
    const bool read = ReadTextFile(c.path, text, error, kLargest);
    EXPECT_EQ(read, !c.refused) << error;
    if (c.refused) {
      EXPECT_EQ(error, c.path + ": cannot read: larger than 1048576 bytes, the most a document "
                                "may have");
    } else {
      EXPECT_EQ(text.size(), c.size);
    }
  }
  // Standard input likewise: /dev/zero put in its place for the read.
  {
    const int kept = dup(STDIN_FILENO);
    const int zero = open("/dev/zero", O_RDONLY | O_CLOEXEC);
    ASSERT_GE(zero, 0);
    dup2(zero, STDIN_FILENO);
    close(zero);
    clearerr(stdin);
    std::string text;
    std::string error;
    const bool read = finalehost::ReadStandardInput(text, error, kLargest);
    dup2(kept, STDIN_FILENO);
    close(kept);
    clearerr(stdin);
    EXPECT_FALSE(read);
    EXPECT_EQ(error, "standard input: cannot read: larger than 1048576 bytes, the most a "
                     "document may have");
  }
  // The host's own limit holds a score of a million tuplets and no endless stream.
  EXPECT_EQ(finalehost::kLargestReadFile, uint64_t{1} << 30);
  const fs::path huge = Path("huge.json");
  Put(huge, "");
  fs::resize_file(huge, finalehost::kLargestReadFile + 1);
  std::string text;
  std::string error;
  EXPECT_FALSE(ReadTextFile(huge.string(), text, error));
  EXPECT_EQ(error.rfind(huge.string() + ": cannot read: larger than 1073741824 bytes", 0), 0u)
      << error;
}

TEST_F(TextFile, AnUnreadableFileSaysWhy) {
  if (geteuid() == 0) {
    GTEST_SKIP() << "running as root: permissions do not stop root's reads";
  }
  const fs::path score = Path("score.json");
  Put(score, "a score");
  fs::permissions(score, fs::perms::none);
  std::string text;
  std::string error;
  EXPECT_FALSE(ReadTextFile(score.string(), text, error));
  EXPECT_EQ(error.rfind(score.string() + ":", 0), 0u) << error;
  EXPECT_NE(error.find("Permission denied"), std::string::npos) << error;
}

}  // namespace
