// Compressed MusicXML files whose archive is damaged: each says what is wrong with it, naming
// the file and the score in it, never libzip's "No error" of a read that came up short.
#include <gtest/gtest.h>
#include <zip.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "host/file/mxlcontainer.h"

namespace {

using finalehost::ReadMxlScore;

// An archive that holds `score` as score.xml, compressed.
std::string OneScoreArchive(const std::string& score) {
  zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, nullptr);
  zip_t* archive = zip_open_from_source(buffer, ZIP_TRUNCATE, nullptr);
  zip_source_keep(buffer);
  zip_file_add(archive, "score.xml", zip_source_buffer(archive, score.data(), score.size(), 0), 0);
  zip_close(archive);
  zip_stat_t stat;
  zip_source_stat(buffer, &stat);
  std::string bytes(stat.size, '\0');
  zip_source_open(buffer);
  zip_source_read(buffer, bytes.data(), stat.size);
  zip_source_close(buffer);
  zip_source_free(buffer);
  return bytes;
}

// The little-endian 32-bit field at `at`, changed by `change`.
void Change(std::string& bytes, size_t at, int64_t change) {
  uint32_t value = 0;
  std::memcpy(&value, bytes.data() + at, sizeof value);
  value = static_cast<uint32_t>(value + change);
  std::memcpy(bytes.data() + at, &value, sizeof value);
}

// Where the fields of the one file are: its local header opens the archive, its entry in the
// central directory follows the data.
constexpr size_t kLocalChecksum = 14;
constexpr size_t kLocalData = 30 + 9;  // the header, then the name "score.xml"
constexpr size_t kCentralChecksum = 16;
constexpr size_t kCentralSize = 24;  // uncompressed

TEST(CompressedScore, ADamagedArchiveSaysWhatIsWrongWithIt) {
  std::string score = "<?xml version=\"1.0\"?>\n<score-partwise>";
  for (int part = 0; part < 50; ++part) score += "<part id=\"P" + std::to_string(part) + "\"/>";
  score += "</score-partwise>\n";
  const std::string whole = OneScoreArchive(score);
  const size_t central = whole.rfind("PK\x01\x02");
  ASSERT_NE(central, std::string::npos);
  std::string scoreName;
  std::string text;
  std::string error;
  ASSERT_TRUE(ReadMxlScore(whole, "case.mxl", scoreName, text, error)) << error;
  ASSERT_EQ(text, score);

  struct Case {
    const char* what;
    std::string bytes;
    std::string said;
  };
  Case cases[] = {
      {"the score shorter than the archive says", whole,
       "it holds " + std::to_string(score.size()) + " bytes, not the " +
           std::to_string(score.size() + 50) + " the archive says: the archive is damaged"},
      {"the score longer than the archive says", whole,
       "it holds more than the " + std::to_string(score.size() - 50) +
           " bytes the archive says: the archive is damaged"},
      {"a wrong checksum", whole, "CRC error"},
      {"damaged compressed data", whole, "Zlib error"},
  };
  Change(cases[0].bytes, central + kCentralSize, 50);
  Change(cases[1].bytes, central + kCentralSize, -50);
  Change(cases[2].bytes, kLocalChecksum, 1);
  Change(cases[2].bytes, central + kCentralChecksum, 1);
  for (size_t i = kLocalData + 4; i < kLocalData + 24; ++i) cases[3].bytes[i] ^= 0x55;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_FALSE(ReadMxlScore(c.bytes, "case.mxl", scoreName, text, error));
    EXPECT_EQ(error.rfind("case.mxl: score.xml: cannot be read: ", 0), 0u) << error;
    EXPECT_NE(error.find(c.said), std::string::npos) << error;
    EXPECT_EQ(error.find("No error"), std::string::npos) << error;
  }
}

}  // namespace

namespace {

// A new archive holds the score under the name its container gives, after the uncompressed
// type file that opens it, and the same score makes the same bytes.
TEST(CompressedScore, ANewArchiveHoldsTheScoreItsContainerNames) {
  const std::string score = "<?xml version=\"1.0\"?>\n<score-partwise version=\"4.0\"/>\n";
  std::string archive;
  std::string error;
  ASSERT_TRUE(finalehost::MakeMxlArchive(score, "new.mxl", archive, error)) << error;
  // The first local header (30 bytes) names "mimetype", stored as it is.
  ASSERT_GT(archive.size(), 38u + 34u);
  EXPECT_EQ(archive.substr(0, 4), std::string("PK\x03\x04"));
  EXPECT_EQ(archive[8], 0) << "stored";
  EXPECT_EQ(archive.substr(30, 8), "mimetype");
  EXPECT_EQ(archive.substr(38, 34), "application/vnd.recordare.musicxml");
  std::string scoreName;
  std::string text;
  ASSERT_TRUE(finalehost::ReadMxlScore(archive, "new.mxl", scoreName, text, error)) << error;
  EXPECT_EQ(scoreName, finalehost::kMxlScoreName);
  EXPECT_EQ(text, score);
  std::string again;
  ASSERT_TRUE(finalehost::MakeMxlArchive(score, "new.mxl", again, error)) << error;
  EXPECT_EQ(again, archive);
}

}  // namespace
