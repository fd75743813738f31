// A score document larger than the memory: whichever allocation of a read or a write fails,
// the host answers one error that names the file, leaves the document and the file as they
// were, and goes on. Every allocation of this program goes through the operator new below,
// which can be told to fail the n-th one; each test counts the allocations of one read or
// write and then fails each of them in turn.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <new>
#include <string>

#include "boundary/tags.h"
#include "host/documentfile.h"
#include "host/file/scorefile.h"
#include "tests/support/files.h"
#include "tests/support/scratchdirectory.h"

namespace {

// Allocations from now on until the one that fails (0: the next one); -1: none fails.
std::atomic<long> allocationsBeforeFailure{-1};
std::atomic<long> allocationsMade{0};

void* Allocate(std::size_t size) {
  allocationsMade.fetch_add(1, std::memory_order_relaxed);
  if (allocationsBeforeFailure.load(std::memory_order_relaxed) >= 0 &&
      allocationsBeforeFailure.fetch_sub(1, std::memory_order_relaxed) == 0) {
    throw std::bad_alloc();
  }
  if (void* block = std::malloc(size == 0 ? 1 : size)) return block;
  throw std::bad_alloc();
}

}  // namespace

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void operator delete(void* block) noexcept { std::free(block); }
void operator delete[](void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }
void operator delete[](void* block, std::size_t) noexcept { std::free(block); }

namespace {

using namespace finalehost;
namespace fs = std::filesystem;
using testsupport::ReadText;

// Runs `step` (a read or a write, which answers whether it succeeded) once with no allocation
// failing, then once for each of its allocations with that one failing, each time after
// `prepare`; `check` looks at what the step left, told which allocation failed and whether the
// step succeeded all the same.
void FailEachAllocation(const std::function<void()>& prepare, const std::function<bool()>& step,
                        const std::function<void(long, bool)>& check) {
  prepare();
  const long before = allocationsMade.load();
  ASSERT_TRUE(step()) << "the step fails with all the memory it asks for";
  const long allocations = allocationsMade.load() - before;
  ASSERT_GT(allocations, 0);
  for (long failing = 0; failing < allocations; ++failing) {
    prepare();
    allocationsBeforeFailure = failing;
    const bool succeeded = step();
    const bool failed = allocationsBeforeFailure.load() < 0;
    allocationsBeforeFailure = -1;
    ASSERT_TRUE(failed) << "allocation " << failing << " of " << allocations << " was not made";
    check(failing, succeeded);
    if (::testing::Test::HasFailure()) return;  // one failing allocation says it
  }
}

// A small document with something of every part of the format: staves, an instrument list,
// measures, the selection, the window, parts, the definition, cells with entries, notes and
// tuplets, and records by name and as bytes.
Document SmallDocument() {
  Document document;
  document.score.InstrumentList(kGlobalInstrumentList) = {1, 2};
  document.score.InstrumentList(3) = {2};
  document.score.AddMeasure(4096);
  document.score.AddMeasure(2048);
  document.selection = SlotRegion(1, 2, 1, 2);
  document.window = {true, 150, 2};
  document.parts = {{0, "Score"}, {1, "Flute"}};
  const EDTTuplet2005 tuplet{{}, 0x000A, 0, 0, 96, 0, 0x2111, 0, 0, 0, 0, 0};
  const auto* bytes = reinterpret_cast<const uint8_t*>(&tuplet);
  const RecordBytes tupletBytes(bytes, bytes + sizeof tuplet);
  document.records.Put(tags::kTupletPrefs, ItemKey(0), tupletBytes);
  auto& entries = document.score.Layer(1, 1, 0);
  entries.push_back(SingleNoteEntry(document.score.TakeEntryNumber(), 0, 1024, kEntryTuplet));
  entries.push_back(SingleNoteEntry(document.score.TakeEntryNumber(), 1024, 1024));
  document.records.Put(tags::kTuplet, EntryKey(1), tupletBytes);
  document.records.Put(tags::kArticulation, EntryKey(2), RecordBytes(10, 3));
  document.records.Put(tags::kMeasure, ItemKey(1), RecordBytes(12, 0x5A));
  return document;
}

std::string SmallText() { return FormatScore(SmallDocument()); }

// The same with its staves moved behind the records, which the reader takes whole.
std::string SmallTextInAnotherOrder() {
  std::string text = SmallText();
  const size_t start = text.find(" \"staves\":");
  const size_t end = text.find(" \"instrumentLists\":");
  const std::string staves = text.substr(start, end - start);
  text.erase(start, end - start);
  const size_t last = text.rfind("\n}");
  return text.substr(0, last) + ",\n" + staves.substr(0, staves.rfind(',')) + "\n}\n";
}

TEST(ScoreMemory, EveryFailedAllocationOfAReadIsAnErrorNamingTheFile) {
  struct Case {
    const char* name;
    std::string text;
  };
  const Case cases[] = {
      {"a document read as it comes", SmallText()},
      {"a document in another order, read whole", SmallTextInAnotherOrder()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Document untouched;
    untouched.score.AddMeasure(7);
    Document document;
    std::string error;
    FailEachAllocation(
        [&] {
          document = untouched;
          error.clear();
        },
        [&] { return ParseScore(c.text, "score.json", document, error); },
        [&](long failing, bool succeeded) {
          EXPECT_FALSE(succeeded) << "allocation " << failing << " failed unnoticed";
          EXPECT_EQ(error, "score.json: not enough memory to read it") << "allocation " << failing;
          EXPECT_TRUE(document.SameContent(untouched)) << "allocation " << failing;
        });
  }
}

// The document path of run: the file read, and written back, through the one reader and
// writer of user documents.
class ScoreFileMemory : public ::testing::Test {
 protected:
  void SetUp() override {
    directory_ = testsupport::FreshTestDirectory("scorememory");
    path_ = (directory_ / "score.json").string();
    std::ofstream(path_, std::ios::binary) << SmallText();
  }
  void TearDown() override { fs::remove_all(directory_); }

  size_t FilesInDirectory() const {
    return static_cast<size_t>(
        std::distance(fs::directory_iterator(directory_), fs::directory_iterator()));
  }

  fs::path directory_;
  std::string path_;
};

TEST_F(ScoreFileMemory, EveryFailedAllocationOfReadingTheFileIsAnErrorNamingIt) {
  DocumentFile file;
  Document document;
  std::string error;
  const auto noMemory = [&](long failing, bool succeeded) {
    EXPECT_FALSE(succeeded) << "allocation " << failing << " failed unnoticed";
    EXPECT_EQ(error, path_ + ": not enough memory to read it") << "allocation " << failing;
  };
  FailEachAllocation([] {}, [&] { return ReadDocumentFile(path_, file, error); }, noMemory);
  FailEachAllocation([] {}, [&] { return ReadScoreFile(path_, document, error); }, noMemory);
}

TEST_F(ScoreFileMemory, EveryFailedAllocationOfWritingTheFileLeavesItAsItWas) {
  DocumentFile file;
  std::string error;
  ASSERT_TRUE(ReadDocumentFile(path_, file, error)) << error;
  // A document that writes another text than the file holds.
  file.document.score.AddMeasure(2048);
  const std::string original = ReadText(path_);
  const std::string written = FormatScore(file.document);
  ASSERT_NE(written, original);
  struct Writer {
    const char* name;
    std::function<bool()> write;
  };
  const Writer writers[] = {
      {"WriteDocumentFile", [&] { return WriteDocumentFile(path_, file, file.document, error); }},
      {"WriteScoreFile", [&] { return WriteScoreFile(path_, file.document, error); }},
  };
  for (const Writer& writer : writers) {
    SCOPED_TRACE(writer.name);
    FailEachAllocation([&] { std::ofstream(path_, std::ios::binary) << original; }, writer.write,
                       [&](long failing, bool succeeded) {
                         // Once the file is replaced, what is left to do may fail unsaid (the
                         // flush of the directory).
                         if (succeeded) {
                           EXPECT_TRUE(ReadText(path_) == written)
                               << "written in part after allocation " << failing;
                         } else {
                           EXPECT_EQ(error, path_ + ": not enough memory to write it")
                               << "allocation " << failing;
                           EXPECT_TRUE(ReadText(path_) == original)
                               << "the file changed after allocation " << failing;
                         }
                         EXPECT_EQ(FilesInDirectory(), 1u)
                             << "a temporary file is left after allocation " << failing;
                       });
  }
}

}  // namespace
