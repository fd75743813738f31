// `finalehost run` on score documents of growing size, up to a million tuplets: the reset
// command, which changes every tuplet, so that the whole document is read, run and written
// again. Per size it prints the file's size, the run's time (and per tuplet) and the most
// memory the process held (its peak resident set, as the system counts it), against the file.
// A program that prints a report, not a test.
//
//   scorefile_benchmark [--host FINALEHOST] [--dir DIR] [TUPLETS...]
//   scorefile_benchmark generate TUPLETS FILE
//
// The documents are the validator's large ones (host/validate/testdocuments.h) without their
// articulations: 8 staves, 2 layers of 4 entries a cell, a tuplet on every other entry, so 32
// tuplets a measure and two one-note entries a tuplet. `--host` runs another build's host on the same documents; `--dir`
// says where the documents (two at a time, the input and the output) are written.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "boundary/tags.h"
#include "host/file/scorefile.h"
#include "host/validate/testdocuments.h"

namespace {

namespace fs = std::filesystem;

constexpr int kTupletsPerMeasure = 32;
constexpr int kDefaultSizes[] = {62'500, 125'000, 250'000, 500'000, 1'000'000};
// The reset command, which changes every tuplet of the large document.
constexpr const char* kResetCommand = "0";

// Writes the document of about `tuplets` tuplets (whole measures) to `path`, in pieces.
bool Generate(int tuplets, const std::string& path) {
  const int measures = std::max(1, tuplets / kTupletsPerMeasure);
  finalehost::Document document = finalehost::validate::LargeDocument(measures).document;
  // Two one-note entries a tuplet and nothing else: the articulations of the validator's
  // document would take a million tuplets past the largest file the host reads.
  std::vector<finalehost::RecordKey> articulations;
  document.records.ForEach([&](uint32_t tag, const finalehost::RecordKey& key,
                               const finalehost::RecordBytes&) {
    if (tag == tags::kArticulation) articulations.push_back(key);
  });
  for (const finalehost::RecordKey& key : articulations) {
    document.records.Delete(tags::kArticulation, key);
  }
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) {
    std::perror(path.c_str());
    return false;
  }
  bool written = true;
  finalehost::WriteScoreText(document, [&](std::string_view piece) {
    written = written && std::fwrite(piece.data(), 1, piece.size(), file) == piece.size();
  });
  written = std::fclose(file) == 0 && written;
  if (!written) std::fprintf(stderr, "%s: cannot be written\n", path.c_str());
  return written;
}

struct Measured {
  int exitCode = -1;
  double seconds = 0;
  uint64_t peakBytes = 0;  // the peak resident set
};

// Runs the host's reset on `input`, writing `output`, with its standard error in `log`.
Measured RunHost(const std::string& host, const std::string& input, const std::string& output,
                 const std::string& log) {
  Measured measured;
  std::fflush(nullptr);  // the child's streams start empty
  const auto start = std::chrono::steady_clock::now();
  const pid_t child = fork();
  if (child == 0) {
    std::FILE* quiet = std::freopen("/dev/null", "w", stdout);
    std::FILE* errors = std::freopen(log.c_str(), "w", stderr);
    if (quiet == nullptr || errors == nullptr) _exit(126);
    execl(host.c_str(), host.c_str(), "run", TEST_PLUGIN_PATH, input.c_str(), "-c", kResetCommand,
          "-o", output.c_str(), "--force", static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  if (child < 0 || wait4(child, &status, 0, &usage) != child) return measured;
  measured.seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  measured.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  measured.peakBytes = static_cast<uint64_t>(usage.ru_maxrss) * 1024;  // counted in KiB
  return measured;
}

std::string FirstLine(const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "r");
  if (file == nullptr) return {};
  char line[300] = {};
  const bool read = std::fgets(line, sizeof line, file) != nullptr;
  std::fclose(file);
  std::string text = read ? line : "";
  if (!text.empty() && text.back() == '\n') text.pop_back();
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::string(argv[1]) == "generate") {
    return Generate(std::atoi(argv[2]), argv[3]) ? 0 : 1;
  }
  std::string host = FINALEHOST_PATH;
  fs::path directory = fs::path(argv[0]).parent_path() / "scorefiles";
  std::vector<int> sizes;
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    if (argument == "--host" && i + 1 < argc) {
      host = argv[++i];
    } else if (argument == "--dir" && i + 1 < argc) {
      directory = argv[++i];
    } else if (std::atoi(argv[i]) > 0) {
      sizes.push_back(std::atoi(argv[i]));
    } else {
      std::fprintf(stderr,
                   "usage: scorefile_benchmark [--host FINALEHOST] [--dir DIR] [TUPLETS...]\n"
                   "       scorefile_benchmark generate TUPLETS FILE\n");
      return 2;
    }
  }
  if (sizes.empty()) sizes.assign(std::begin(kDefaultSizes), std::end(kDefaultSizes));
  fs::create_directories(directory);
  const std::string input = (directory / "score.json").string();
  const std::string output = (directory / "written.json").string();
  const std::string log = (directory / "errors.txt").string();

  std::printf(
      "finalehost run (reset: every tuplet changed) on score documents of 8 staves x 2 "
      "layers,\n4 entries a layer, 2 of them with a tuplet; %s\n\n",
      host.c_str());
  std::printf("  tuplets   file MB   run s  us/tuplet  peak MB  peak/file\n");
  std::vector<double> perTuplet;
  double worstRatio = 0;
  bool allDone = true;
  for (const int size : sizes) {
    if (!Generate(size, input)) return 1;
    const int tuplets = std::max(1, size / kTupletsPerMeasure) * kTupletsPerMeasure;
    const auto fileBytes = static_cast<double>(fs::file_size(input));
    const Measured run = RunHost(host, input, output, log);
    const double megabyte = 1024.0 * 1024.0;
    const double ratio = static_cast<double>(run.peakBytes) / fileBytes;
    if (run.exitCode != 0) {
      std::printf("%9d %9.1f  failed with %d after %.1f s, peak %.1f MB (%.2f): %s\n", tuplets,
                  fileBytes / megabyte, run.exitCode, run.seconds,
                  static_cast<double>(run.peakBytes) / megabyte, ratio, FirstLine(log).c_str());
      allDone = false;
    } else {
      perTuplet.push_back(run.seconds * 1e6 / tuplets);
      worstRatio = std::max(worstRatio, ratio);
      std::printf("%9d %9.1f %7.2f %10.2f %8.1f %10.2f\n", tuplets, fileBytes / megabyte,
                  run.seconds, perTuplet.back(), static_cast<double>(run.peakBytes) / megabyte,
                  ratio);
    }
    std::fflush(stdout);
    fs::remove(output);
  }
  fs::remove(input);
  fs::remove(log);
  if (!perTuplet.empty()) {
    const auto [fastest, slowest] = std::minmax_element(perTuplet.begin(), perTuplet.end());
    std::printf(
        "\nTime per tuplet, slowest size against fastest: %.2f; peak against the file: at "
        "most %.2f (%s 3)%s\n",
        *slowest / *fastest, worstRatio, worstRatio <= 3 ? "within" : "NOT within",
        allDone ? "" : "; some sizes FAILED");
  }
  return allDone ? 0 : 1;
}
