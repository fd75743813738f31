// run over a library of many scores: a thousand generated MusicXML files (bench/musicxmlscore.h,
// of a few hundred notes each, in folders of a hundred) reset by `finalehost run PLUGIN FOLDER
// -c 0 -o OUT`, once with --jobs 1 and once with the default (one file a processor). It prints
// each run's wall time and CPU time (the host's and every file's process, as the kernel counts
// the children waited for) and the speed-up: with every processor used, the CPU time stays
// about the same while the wall time falls by the number of processors.
//
// batch_benchmark [--files N] [--notes N] [--work DIR]
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/musicxmlscore.h"

namespace {

namespace fs = std::filesystem;

struct Timing {
  double wall = 0;
  double cpu = 0;
  int exitCode = -1;
};

double Seconds(const timeval& time) { return time.tv_sec + time.tv_usec / 1e6; }

double ChildrenCpu() {
  rusage usage{};
  getrusage(RUSAGE_CHILDREN, &usage);
  return Seconds(usage.ru_utime) + Seconds(usage.ru_stime);
}

// Runs the program, its output to /dev/null, and times it.
Timing Time(const std::vector<std::string>& arguments) {
  std::vector<char*> argv;
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  std::fflush(stdout);  // the child's copy of what is buffered would print it twice
  const double cpuBefore = ChildrenCpu();
  const auto start = std::chrono::steady_clock::now();
  const pid_t child = fork();
  if (child == 0) {
    std::freopen("/dev/null", "w", stdout);
    std::freopen("/dev/null", "w", stderr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  waitpid(child, &status, 0);
  Timing timing;
  timing.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  timing.cpu = ChildrenCpu() - cpuBefore;
  timing.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return timing;
}

}  // namespace

int main(int argc, char** argv) {
  uint32_t files = 1000;
  uint32_t notes = 400;
  fs::path work = BENCH_WORK_DIR;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string option = argv[i];
    if (option == "--files") files = static_cast<uint32_t>(std::strtoul(argv[i + 1], nullptr, 10));
    if (option == "--notes") notes = static_cast<uint32_t>(std::strtoul(argv[i + 1], nullptr, 10));
    if (option == "--work") work = argv[i + 1];
  }
  const fs::path library = work / "library";
  fs::remove_all(work);
  const bench::GeneratedScore score = bench::GenerateMusicXmlScore(notes);
  for (uint32_t i = 0; i < files; ++i) {
    const fs::path folder = library / ("shelf" + std::to_string(i / 100));
    fs::create_directories(folder);
    std::ofstream(folder / ("score" + std::to_string(i) + ".musicxml"), std::ios::binary)
        << score.text;
  }
  std::printf("%u files of %u notes, %u tuplets each (%u restated by the reset); %u processors\n",
              files, score.notes, score.tuplets, score.tupletsNotAsDefined,
              std::max(1u, std::thread::hardware_concurrency()));
  std::printf("%10s %8s %8s %10s\n", "jobs", "wall s", "CPU s", "CPU/wall");
  std::vector<Timing> timings;
  for (const std::string jobs : {"1", ""}) {
    const fs::path out = work / ("out" + jobs);
    std::vector<std::string> arguments = {HOST_PATH, "run",     PLUGIN_PATH, library.string(), "-c",
                                          "0",       "--quiet", "-o",        out.string()};
    if (!jobs.empty()) arguments.insert(arguments.end(), {"--jobs", jobs});
    const Timing timing = Time(arguments);
    if (timing.exitCode != 0) {
      std::fprintf(stderr, "the run with --jobs %s failed with %d\n",
                   jobs.empty() ? "(default)" : jobs.c_str(), timing.exitCode);
      return 1;
    }
    std::printf("%10s %8.2f %8.2f %10.2f\n", jobs.empty() ? "default" : jobs.c_str(), timing.wall,
                timing.cpu, timing.cpu / timing.wall);
    timings.push_back(timing);
  }
  std::printf("Speed-up of the default over --jobs 1: %.2f\n", timings[0].wall / timings[1].wall);
  fs::remove_all(work);
  return 0;
}
