// Compressed MusicXML files (.mxl): a zip archive whose META-INF/container.xml names the score
// inside. Read and rewritten in memory through libzip.
#pragma once

#include <string>
#include <vector>

namespace finalehost {

// The score of the archive `archive` (named `source` in messages): its name in the archive and
// its text. The score is the first <rootfile> of META-INF/container.xml, else the first .xml or
// .musicxml file outside META-INF. False, with a message naming `source`, for an archive that
// does not open, holds no score or one larger than kLargestMxlScore.
// With `otherScores`, lists there the archive's other MusicXML files: the .xml and .musicxml
// files outside META-INF besides the score (the parts of a score, say), in archive order.
inline constexpr size_t kLargestMxlScore = 256u << 20;
bool ReadMxlScore(const std::string& archive, const std::string& source, std::string& scoreName,
                  std::string& score, std::string& error,
                  std::vector<std::string>* otherScores = nullptr);

// `archive` with the file `scoreName` replaced by `score` (compressed, its time stamp kept);
// every other file is copied as it was stored.
bool ReplaceMxlScore(const std::string& archive, const std::string& source,
                     const std::string& scoreName, const std::string& score, std::string& rewritten,
                     std::string& error);

// A new archive (named `source` in messages) that holds `score` as kMxlScoreName, with the
// META-INF/container.xml that names it and the "mimetype" file first. Its bytes depend on
// the score alone: every file is dated the same.
inline constexpr const char* kMxlScoreName = "score.musicxml";
bool MakeMxlArchive(const std::string& score, const std::string& source, std::string& archive,
                    std::string& error);

}  // namespace finalehost
