// The whole MusicXML job as a musician runs it, `finalehost run TestExtension.so SCORE.musicxml
// -c 0 -o OUT.musicxml` (the reset to the Default Tuplet Definition), against its floor
// (musicxml_floor: one read, a parse in place with the same pugixml, the same tuplets
// restated, the document saved and flushed), on generated scores of growing size. Each program
// is a process of its own, timed from its start to its end, with its peak resident memory as
// the system counts it; the sizes and the two programs take turns over several rounds, so that
// a slower phase of the machine meets them alike, and the best of each counts. Before timing,
// one run of each on every size checks that both restate the same tuplets to the same
// attributes, the ones the generator wrote otherwise than the definition.
//
// musicxml_run_benchmark [--sizes 1000,10000,...] [--rounds N] [--work DIR]
// musicxml_run_benchmark generate NOTES FILE     (a score as the benchmark runs it)
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "bench/musicxmlscore.h"
#include "bench/tupletchanges.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr double kTimeGoal = 1.0;    // the run against the floor, from 10k notes up
constexpr double kMemoryGoal = 1.2;  // peak memory against the floor's, from 10k notes up
constexpr double kFlatGoal = 1.10;   // time per note, slowest size against fastest
constexpr uint32_t kGoalsFrom = 10000;

struct Measured {
  bool done = false;  // exit code 0
  double seconds = 0;
  double peakMegabytes = 0;
};

// Runs `arguments` with standard output and error into the files named ("/dev/null" to drop
// them); the time from before the fork to the end of the wait.
Measured RunProgram(const std::vector<std::string>& arguments, const std::string& outPath,
                    const std::string& errPath) {
  std::vector<char*> argv;
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  const auto start = Clock::now();
  const pid_t child = fork();
  if (child == 0) {
    const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int in = open("/dev/null", O_RDONLY);
    if (out < 0 || err < 0 || in < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0 || dup2(in, 0) < 0) {
      _exit(127);
    }
    execv(argv[0], argv.data());
    _exit(127);
  }
  Measured measured;
  int status = 0;
  rusage usage{};
  if (child < 0 || wait4(child, &status, 0, &usage) != child) return measured;
  measured.seconds = std::chrono::duration<double>(Clock::now() - start).count();
  measured.done = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  measured.peakMegabytes = static_cast<double>(usage.ru_maxrss) / 1024.0;  // KiB on Linux
  return measured;
}

// Work that takes a lot of memory, done in a child process so that this one stays small: a
// forked child starts with this process's resident pages, which would count in the peaks of
// the programs measured. `work` writes its `Result` (a plain struct) back through a pipe.
template <typename Result>
bool InChild(const std::function<bool(Result&)>& work, Result& result) {
  int pipeEnds[2];
  if (pipe(pipeEnds) != 0) return false;
  const pid_t child = fork();
  if (child == 0) {
    close(pipeEnds[0]);
    Result made{};
    const bool done = work(made);
    const bool sent = write(pipeEnds[1], &made, sizeof made) == static_cast<ssize_t>(sizeof made);
    std::fflush(stderr);
    _exit(done && sent ? 0 : 1);
  }
  close(pipeEnds[1]);
  const bool received =
      child > 0 && read(pipeEnds[0], &result, sizeof result) == static_cast<ssize_t>(sizeof result);
  close(pipeEnds[0]);
  int status = 0;
  return received && waitpid(child, &status, 0) == child && WIFEXITED(status) &&
         WEXITSTATUS(status) == 0;
}

struct ScoreCounts {
  uint32_t notes;
  uint32_t tuplets;
  uint32_t tupletsNotAsDefined;
  double megabytes;
};

bool WriteScore(uint32_t notes, const std::string& path, ScoreCounts& counts) {
  const bench::GeneratedScore score = bench::GenerateMusicXmlScore(notes);
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr ||
      std::fwrite(score.text.data(), 1, score.text.size(), file) != score.text.size() ||
      std::fclose(file) != 0) {
    std::fprintf(stderr, "%s: cannot write\n", path.c_str());
    return false;
  }
  counts = {score.notes, score.tuplets, score.tupletsNotAsDefined,
            static_cast<double>(score.text.size()) / 1e6};
  return true;
}

std::string Described(const bench::TupletChange& change) {
  return "note " + std::to_string(change.note) + ", tuplet " + std::to_string(change.order) + ": " +
         change.attributes;
}

// Both outputs name the same tuplet changes, as many as the generator wrote tuplets otherwise
// than the definition, and keep every note.
bool SameChanges(const std::string& score, const std::string& hostOut, const std::string& floorOut,
                 const ScoreCounts& counts) {
  bench::TupletChanges host;
  bench::TupletChanges floor;
  std::string error;
  if (!bench::ReadTupletChanges(score, hostOut, host, error) ||
      !bench::ReadTupletChanges(score, floorOut, floor, error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return false;
  }
  bool same = true;
  const auto fail = [&](const std::string& what) {
    std::fprintf(stderr, "%s: %s\n", score.c_str(), what.c_str());
    same = false;
  };
  if (host.notesBefore != counts.notes || host.notesAfter != counts.notes ||
      floor.notesAfter != counts.notes) {
    fail(std::to_string(counts.notes) + " notes generated, " + std::to_string(host.notesBefore) +
         " in the score, " + std::to_string(host.notesAfter) + " in the host's file, " +
         std::to_string(floor.notesAfter) + " in the floor's");
  }
  if (host.changes.size() != counts.tupletsNotAsDefined) {
    fail("the host changed " + std::to_string(host.changes.size()) + " tuplets, not " +
         std::to_string(counts.tupletsNotAsDefined));
  }
  if (host.changes != floor.changes) {
    const auto [atHost, atFloor] = std::mismatch(host.changes.begin(), host.changes.end(),
                                                 floor.changes.begin(), floor.changes.end());
    fail("the host and the floor change different tuplets; first: host " +
         (atHost == host.changes.end() ? std::string("nothing") : Described(*atHost)) + ", floor " +
         (atFloor == floor.changes.end() ? std::string("nothing") : Described(*atFloor)));
  }
  return same;
}

// The number of the report's "Tuplets changed: N" line, or -1.
long ReportedChanges(const std::string& reportPath) {
  std::FILE* file = std::fopen(reportPath.c_str(), "r");
  if (file == nullptr) return -1;
  long changed = -1;
  char line[512];
  while (changed < 0 && std::fgets(line, sizeof line, file) != nullptr) {
    if (std::sscanf(line, "Tuplets changed: %ld", &changed) != 1) changed = -1;
  }
  std::fclose(file);
  return changed;
}

bool EmptyFile(const std::string& path) {
  std::error_code error;
  return std::filesystem::file_size(path, error) == 0 && !error;
}

struct Size {
  uint32_t asked = 0;
  ScoreCounts counts{};
  std::string score, hostOut, floorOut;
  Measured host{false, 1e300, 1e300};
  Measured floor{false, 1e300, 1e300};
};

void KeepBest(Measured& best, const Measured& run) {
  best.seconds = std::min(best.seconds, run.seconds);
  best.peakMegabytes = std::min(best.peakMegabytes, run.peakMegabytes);
}

std::vector<uint32_t> ParseSizes(const char* text) {
  std::vector<uint32_t> sizes;
  for (const char* at = text; *at != '\0';) {
    char* end = nullptr;
    const unsigned long size = std::strtoul(at, &end, 10);
    if (end == at || size == 0 || size > 5000000 || (*end != ',' && *end != '\0')) return {};
    sizes.push_back(static_cast<uint32_t>(size));
    at = *end == ',' ? end + 1 : end;
  }
  return sizes;
}

int Usage() {
  std::fprintf(stderr,
               "usage: musicxml_run_benchmark [--sizes N,N,...] [--rounds N] [--work DIR]\n"
               "       musicxml_run_benchmark generate NOTES FILE\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], "generate") == 0) {
    const std::vector<uint32_t> notes = ParseSizes(argv[2]);
    ScoreCounts counts{};
    if (notes.size() != 1 || !WriteScore(notes[0], argv[3], counts)) return Usage();
    std::printf("%s: %u notes, %u tuplets, %u of them not as the definition says, %.1f MB\n",
                argv[3], counts.notes, counts.tuplets, counts.tupletsNotAsDefined,
                counts.megabytes);
    return 0;
  }
  std::vector<uint32_t> asked = {1000, 10000, 100000, 500000};
  int rounds = 5;
  std::string work = BENCH_WORK_DIR;
  for (int i = 1; i < argc; ++i) {
    const std::string option = argv[i];
    if (i + 1 == argc) return Usage();
    const char* value = argv[++i];
    if (option == "--sizes") {
      asked = ParseSizes(value);
      if (asked.empty()) return Usage();
    } else if (option == "--rounds") {
      rounds = std::atoi(value);
      if (rounds < 1 || rounds > 100) return Usage();
    } else if (option == "--work") {
      work = value;
    } else {
      return Usage();
    }
  }
  std::error_code made;
  std::filesystem::create_directories(work, made);
  if (made) {
    std::fprintf(stderr, "%s: %s\n", work.c_str(), made.message().c_str());
    return 1;
  }
  const std::string host = HOST_PATH;
  const std::string plugin = PLUGIN_PATH;
  const std::string floorProgram = FLOOR_PATH;

  std::vector<Size> sizes;
  for (uint32_t notes : asked) {
    Size size;
    size.asked = notes;
    const std::string stem = work + "/" + std::to_string(notes);
    size.score = stem + "-score.musicxml";
    size.hostOut = stem + "-host.musicxml";
    size.floorOut = stem + "-floor.musicxml";
    if (!InChild<ScoreCounts>(
            [&](ScoreCounts& counts) { return WriteScore(notes, size.score, counts); },
            size.counts)) {
      return 1;
    }
    sizes.push_back(size);
  }
  const auto runHost = [&](const Size& size, const std::string& out, const std::string& err) {
    std::filesystem::remove(size.hostOut);
    return RunProgram({host, "run", plugin, size.score, "-c", "0", "-o", size.hostOut}, out, err);
  };
  const auto runFloor = [&](const Size& size) {
    std::filesystem::remove(size.floorOut);
    return RunProgram({floorProgram, size.score, size.floorOut}, "/dev/null", "/dev/null");
  };

  // One run of each, checked: the host warns of nothing and reports the changes the files show.
  for (Size& size : sizes) {
    const std::string report = size.hostOut + ".report";
    const std::string warnings = size.hostOut + ".warnings";
    if (!runHost(size, report, warnings).done || !EmptyFile(warnings)) {
      std::fprintf(stderr, "%s: the host's run failed or warned (%s)\n", size.score.c_str(),
                   warnings.c_str());
      return 1;
    }
    if (ReportedChanges(report) != static_cast<long>(size.counts.tupletsNotAsDefined)) {
      std::fprintf(stderr, "%s: the host reports %ld tuplets changed, not %u (%s)\n",
                   size.score.c_str(), ReportedChanges(report), size.counts.tupletsNotAsDefined,
                   report.c_str());
      return 1;
    }
    if (!runFloor(size).done) {
      std::fprintf(stderr, "%s: the floor failed\n", size.score.c_str());
      return 1;
    }
    int unused = 0;
    if (!InChild<int>(
            [&](int&) { return SameChanges(size.score, size.hostOut, size.floorOut, size.counts); },
            unused)) {
      return 1;
    }
  }

  for (int round = 0; round < rounds; ++round) {
    for (Size& size : sizes) {
      for (int turn = 0; turn < 2; ++turn) {
        const bool hostsTurn = (turn == 0) == (round % 2 == 0);
        const Measured run = hostsTurn ? runHost(size, "/dev/null", "/dev/null") : runFloor(size);
        if (!run.done) {
          std::fprintf(stderr, "%s: the %s failed\n", size.score.c_str(),
                       hostsTurn ? "host" : "floor");
          return 1;
        }
        KeepBest(hostsTurn ? size.host : size.floor, run);
      }
    }
  }

  // The scores stay, for a profile of the host on them; the written files go.
  for (const Size& size : sizes) {
    std::filesystem::remove(size.hostOut);
    std::filesystem::remove(size.floorOut);
  }
  rusage self{};
  getrusage(RUSAGE_SELF, &self);
  std::printf(
      "finalehost run TestExtension.so SCORE.musicxml -c 0 -o OUT.musicxml (the reset)\n"
      "against the floor (bench/musicxml_floor.cpp); each a process of its own, %d rounds\n"
      "taking turns, the best time and the lowest peak of each (the benchmark itself held\n"
      "%.1f MB when it started them).\n\n",
      rounds, static_cast<double>(self.ru_maxrss) / 1024.0);
  std::printf(
      "   notes tuplets restated     MB |   host s  floor s  ratio | host MB floor MB  ratio "
      "host/file | host us/note\n");
  double worstTime = 0;
  double worstMemory = 0;
  std::vector<double> perNote;
  for (const Size& size : sizes) {
    const double timeRatio = size.host.seconds / size.floor.seconds;
    const double memoryRatio = size.host.peakMegabytes / size.floor.peakMegabytes;
    const double microPerNote = size.host.seconds * 1e6 / size.counts.notes;
    std::printf("%8u %7u %8u %6.1f | %8.3f %8.3f %6.2f | %7.1f %8.1f %6.2f %9.2f | %12.2f\n",
                size.counts.notes, size.counts.tuplets, size.counts.tupletsNotAsDefined,
                size.counts.megabytes, size.host.seconds, size.floor.seconds, timeRatio,
                size.host.peakMegabytes, size.floor.peakMegabytes, memoryRatio,
                size.host.peakMegabytes / size.counts.megabytes, microPerNote);
    if (size.asked >= kGoalsFrom) {
      worstTime = std::max(worstTime, timeRatio);
      worstMemory = std::max(worstMemory, memoryRatio);
      perNote.push_back(microPerNote);
    }
  }
  std::printf(
      "\nChecked on every size: the host and the floor restate the same tuplets to the same\n"
      "attributes, the ones the score writes otherwise than the definition.\n");
  if (perNote.empty()) return 0;
  const auto met = [](bool within) { return within ? "met" : "NOT met"; };
  const double flat = *std::max_element(perNote.begin(), perNote.end()) /
                      *std::min_element(perNote.begin(), perNote.end());
  std::printf(
      "Goals from %u notes up: time at most %.2f times the floor's: %.3f, %s; peak memory at\n"
      "most %.2f times the floor's: %.3f, %s; ",
      kGoalsFrom, kTimeGoal, worstTime, met(worstTime <= kTimeGoal), kMemoryGoal, worstMemory,
      met(worstMemory <= kMemoryGoal));
  if (perNote.size() < 2) {
    std::printf("time per note: one size only.\n");
  } else {
    std::printf("time per note, slowest size against fastest,\nwithin %.2f: %.3f, %s.\n", kFlatGoal,
                flat, met(flat <= kFlatGoal));
  }
  return 0;
}
