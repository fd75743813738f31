// "validate [PLUGIN] [DOCUMENT]": checks a plug-in library the way plug-in validators do. Every
// check runs in a process of its own (the hidden sub-command "validate-check"), so that a crash
// or a hang is reported with the check's name and seed and the run goes on. The checks run by
// strictness (1 to 10: higher runs more and bigger checks); each prints a PASSED, FAILED,
// CRASHED or SKIPPED line with its reason, and a last line counts them. A check that hangs
// stops the run (the checks after it are skipped) unless asked to go on. Exit 0 when nothing
// failed or crashed, 1 otherwise, 2 for usage and input errors. The plug-in left out is the one
// installed beside the program.
#include <algorithm>
#include <cctype>
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <iostream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "host/cli/arguments.h"
#include "host/cli/console.h"
#include "host/cli/exitcodes.h"
#include "host/cli/pluginargument.h"
#include "host/cli/subcommands.h"
#include "host/document/document.h"
#include "host/documentfile.h"
#include "host/validate/check.h"
#include "host/validate/checkprocess.h"
#include "host/validate/report.h"

namespace finalehost::cli {

namespace {

using validate::CheckDefinition;
using validate::CheckResult;
using validate::CheckSettings;
using validate::CheckStatus;

struct ValidateOptions {
  std::string plugin;
  std::string document;
  std::string hostVersion = std::to_string(Host::kAnnouncedVersion);  // as ParseVersion reads it
  std::string strictness = std::to_string(validate::kDefaultStrictness);
  std::string seed;  // empty: a new one
  std::string repeat = "1";
  std::string timeout = "60";
  std::vector<std::string> checks;
  bool json = false;
  bool inProcess = false;
  bool listChecks = false;
  bool keepGoing = false;  // past a check that hung
};

// The arguments of the hidden sub-command, all as text. RunOneCheck parses them with the same
// functions that Validate uses.
struct CheckOptions {
  std::string plugin;
  std::string check;
  std::string strictness;
  std::string seed;
  std::string hostVersion;
  std::string document;
  std::string channel;
};

// Returns the code it stores, so a caller can report and leave in one statement.
int UsageError(const std::string& message) {
  std::cerr << "error: validate: " << message << "\n";
  SetExitCode(2);
  return 2;
}

// A whole number from `low` to `high`, in decimal or 0x-prefixed hexadecimal (no sign, space
// or suffix; a leading zero is no octal).
bool ParseNumber(const std::string& text, uint64_t low, uint64_t high, uint64_t& value) {
  // More than two characters are needed, so a bare "0x" is taken as decimal and then refused
  // because of its x.
  const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
  const std::string digits = hex ? text.substr(2) : text;
  // This test has to come before the conversion: std::stoull would skip leading spaces, accept a
  // minus sign and stop quietly at a suffix, so "12a" would pass as 12. The cast keeps negative
  // char values away from isxdigit, which is not defined for them.
  if (digits.empty() || !std::all_of(digits.begin(), digits.end(), [hex](char c) {
        return hex ? std::isxdigit(static_cast<unsigned char>(c)) != 0 : c >= '0' && c <= '9';
      })) {
    return false;
  }
  try {
    // The base is given outright, so "010" is 10 and "0x1F" is 31.
    value = std::stoull(digits, nullptr, hex ? 16 : 10);
  } catch (const std::exception&) {
    return false;  // out of range
  }
  // The value has been written even when it lies outside the limits, so callers may use it only
  // after true.
  return value >= low && value <= high;
}

// Two draws fill the upper and the lower 32 bits, and the clock is mixed in. The remainder keeps
// the seed to 12 digits at most, short enough to type after --seed and far below the limit
// Validate sets. The first draw is widened before the shift, which would not fit in 32 bits.
uint64_t NewSeed() {
  std::random_device device;
  const auto now =
      static_cast<uint64_t>(std::chrono::high_resolution_clock::now().time_since_epoch().count());
  return ((static_cast<uint64_t>(device()) << 32) ^ device() ^ now) % 1000000000000ull;
}

// The checks to run: those of the strictness, or the ones named (whatever their strictness).
// The exports check always comes first: it tells whether the library can be used at all.
std::vector<const CheckDefinition*> PlanChecks(int strictness,
                                               const std::vector<std::string>& named) {
  // Holds pointers into the list that AllChecks gives, so that list must outlive the plan. The
  // order is that of the list and not of the names, so the exports check runs first only as long
  // as it stands first there. A name given twice still runs once.
  std::vector<const CheckDefinition*> plan;
  for (const CheckDefinition& check : validate::AllChecks()) {
    const bool wanted = named.empty()
                            ? check.fromStrictness <= strictness
                            : std::find(named.begin(), named.end(), check.name) != named.end();
    if (wanted || std::string(check.name) == "exports") plan.push_back(&check);
  }
  return plan;
}

// A check not run because an earlier one hung.
CheckResult NotRun(const CheckDefinition& check, const CheckSettings& settings,
                   const std::string& hungCheck) {
  CheckResult result;
  result.name = check.name;
  result.status = CheckStatus::Skipped;
  result.seed = settings.seed;
  result.reason = "not run: the check " + hungCheck +
                  " hung before it (--keep-going runs the checks after a hang)";
  return result;
}

void ListChecks() {
  std::printf("%-20s %-10s %s\n", "check", "strictness", "what it checks");
  for (const CheckDefinition& check : validate::AllChecks()) {
    // The column widths must stay the same as in the heading above.
    std::printf("%-20s %-10d %s\n", check.name, check.fromStrictness, check.what);
  }
}

// The plug-in and the document named: one argument is the plug-in when its name says a library
// (pluginargument.h), else the document, and the plug-in is the one installed beside the
// program.
bool ResolvePlugin(ValidateOptions& options, std::string& error) {
  if (options.document.empty() && !options.plugin.empty() &&
      !NamesPluginLibrary(options.plugin)) {
    options.document = options.plugin;
    options.plugin.clear();
  }
  return PluginToLoad(options.plugin, options.plugin, error);
}

int Validate(ValidateOptions options, Host& host) {
  if (options.listChecks) {
    ListChecks();
    SetExitCode(0);
    return 0;
  }
  if (std::string error; !ResolvePlugin(options, error)) {
    std::cerr << "error: " << error << "\n";
    SetExitCode(2);
    return 2;
  }
  uint64_t strictness = 0;
  uint64_t repeat = 0;
  uint64_t timeout = 0;
  uint64_t seed = 0;
  uint32_t hostVersion = 0;
  if (!ParseNumber(options.strictness, validate::kMinStrictness, validate::kMaxStrictness,
                   strictness)) {
    return UsageError("--strictness: '" + options.strictness + "' is not a level from 1 to 10");
  }
  if (!ParseNumber(options.repeat, 1, 1000, repeat)) {
    return UsageError("--repeat: '" + options.repeat + "' is not a count from 1 to 1000");
  }
  if (!ParseNumber(options.timeout, 1, 3600, timeout)) {
    return UsageError("--timeout: '" + options.timeout +
                      "' is not a number of seconds from 1 to 3600");
  }
  if (!options.seed.empty() && !ParseNumber(options.seed, 0, UINT64_MAX - 1000, seed)) {
    return UsageError("--seed: '" + options.seed + "' is not a seed (a whole number)");
  }
  if (options.seed.empty()) seed = NewSeed();
  if (!ParseVersion(options.hostVersion, hostVersion)) {
    return UsageError("--host-version: '" + options.hostVersion +
                      "' is not a version (a 32-bit number, for example 0x11000000)");
  }
  for (const std::string& name : options.checks) {
    if (validate::FindCheck(name) == nullptr) {
      std::string known;
      for (const CheckDefinition& check : validate::AllChecks()) {
        known += std::string(" ") + check.name;
      }
      return UsageError("there is no check '" + name + "'; the checks are:" + known);
    }
  }
  if (!options.document.empty()) {
    DocumentFile document;
    std::string error;
    if (!ReadDocumentFile(options.document, document, error)) {
      std::cerr << "error: " << error << "\n";
      SetExitCode(2);
      return 2;
    }
  }

  const auto plan = PlanChecks(static_cast<int>(strictness), options.checks);
  validate::ValidationRun run{options.plugin,
                              options.document,
                              static_cast<int>(strictness),
                              seed,
                              static_cast<int>(repeat),
                              hostVersion,
                              {},
                              {}};
  if (!options.json) {
    std::printf("Validating %s at strictness %d, host version 0x%08" PRIX32 ", seed %" PRIu64
                "%s\n",
                options.plugin.c_str(), run.strictness, hostVersion, seed,
                options.inProcess ? " (in this process)" : "");
  }
  for (int repetition = 1; repetition <= run.repeat; ++repetition) {
    CheckSettings settings{options.plugin, options.document, hostVersion, run.strictness,
                           seed + static_cast<uint64_t>(repetition - 1)};
    if (!options.json && run.repeat > 1) {
      std::printf("\nRepetition %d of %d, seed %" PRIu64 "\n", repetition, run.repeat,
                  settings.seed);
    }
    for (const CheckDefinition* check : plan) {
      // Each hang costs the whole time limit: after the first the plug-in is not waited for
      // again unless the user asks to.
      CheckResult result =
          !run.stoppedAfterHang.empty() ? NotRun(*check, settings, run.stoppedAfterHang)
          : options.inProcess
              ? validate::RunCheckInProcess(*check, settings, host)
              : validate::RunCheckInChild(*check, settings, static_cast<double>(timeout));
      if (result.hung && !options.keepGoing && run.stoppedAfterHang.empty()) {
        run.stoppedAfterHang = check->name;
      }
      result.repetition = repetition;
      if (result.unusableLibrary && std::string(check->name) == "exports") {
        std::cerr << "error: " << result.reason << "\n";
        SetExitCode(2);
        return 2;
      }
      if (!options.json) {
        validate::PrintCheckLine(stdout, result);
        std::fflush(stdout);
      }
      run.checks.push_back(std::move(result));
    }
  }
  const validate::StatusCounts counts = validate::CountStatuses(run.checks);
  if (options.json) {
    std::fputs(validate::JsonReport(run).c_str(), stdout);
  } else {
    std::printf("\n%s\n", validate::SummaryLine(counts).c_str());
    if (counts.failed == 0 && counts.skipped == 0) {
      std::printf("Valid: nothing left behind, nothing changed outside the selection.\n");
    } else if (counts.failed > 0) {
      if (!run.stoppedAfterHang.empty()) {
        std::printf("Stopped after %s hung: %zu checks not run (--keep-going runs them)\n",
                    run.stoppedAfterHang.c_str(), counts.skipped);
      }
      for (const CheckResult& check : run.checks) {
        if (check.status != CheckStatus::Failed && check.status != CheckStatus::Crashed) continue;
        std::printf("To repeat it: validate %s --seed %" PRIu64 " --check %s\n",
                    options.plugin.c_str(), check.seed, check.name.c_str());
        break;
      }
    }
  }
  SetExitCode(counts.failed == 0 ? 0 : 1);
  return ExitCode();
}

int RunOneCheck(const CheckOptions& options, Host& host) {
  const CheckDefinition* check = validate::FindCheck(options.check);
  uint64_t strictness = 0;
  uint64_t seed = 0;
  CheckSettings settings;
  if (check == nullptr ||
      !ParseNumber(options.strictness, validate::kMinStrictness, validate::kMaxStrictness,
                   strictness) ||
      !ParseNumber(options.seed, 0, UINT64_MAX, seed) ||
      !ParseVersion(options.hostVersion, settings.hostVersion) || options.channel.empty()) {
    return UsageError("validate-check is the validator's own: run validate instead");
  }
  settings.plugin = options.plugin;
  settings.document = options.document;
  settings.strictness = static_cast<int>(strictness);
  settings.seed = seed;
  SetExitCode(validate::RunCheckAndReport(*check, settings, host, options.channel));
  return ExitCode();
}

}  // namespace

void AddValidateCommand(CLI::App& app, Host& host) {
  auto options = std::make_shared<ValidateOptions>();
  CLI::App* validate = app.add_subcommand(
      "validate",
      "Check a plug-in library as plug-in validators do: loading, menu, and what its "
      "commands do on many documents and selections, each check in its own process");
  validate
      ->add_option("plugin", options->plugin,
                   "Plug-in library (.so or .dll; default: the one installed beside the program)")
      ->check(FileNameValidator());
  validate->add_option("document", options->document,
                       "Score document to run the commands on in place of the shipped "
                       "example (alone: when it is no .so or .dll, with the installed plug-in)")
      ->check(FileNameValidator());
  validate->add_option("--strictness", options->strictness,
                       "1 to 10: higher runs more and bigger checks (default 5)");
  validate->add_option("--seed", options->seed,
                       "Seed of the random selections and documents (default: a new one, shown)");
  validate->add_option("--repeat", options->repeat,
                       "Run the checks this many times, with seeds counting up from the seed");
  validate
      ->add_option("--check", options->checks,
                   "Run only this check (may be repeated, or a comma-separated list)")
      ->delimiter(',');
  validate->add_option("--timeout", options->timeout,
                       "Seconds a check may take before it counts as hung (default 60)");
  validate->add_option("--host-version", options->hostVersion, "Host version to announce");
  validate->add_flag("--keep-going", options->keepGoing,
                     "Run the checks after one that hung (by default the run stops there)");
  validate->add_flag("--json", options->json, "Report as one JSON object");
  validate->add_flag("--in-process", options->inProcess,
                     "Run the checks in this process (no protection from crashes and hangs; "
                     "for debugging)");
  validate->add_flag("--list-checks", options->listChecks, "List the checks and their strictness");
  validate->callback([options, &host] { Validate(*options, host); });

  auto check = std::make_shared<CheckOptions>();
  CLI::App* one = app.add_subcommand(validate::kCheckSubcommand, "");
  one->group("");  // hidden: validate runs it, users do not
  one->add_option("plugin", check->plugin)->required();
  one->add_option("--check", check->check)->required();
  one->add_option("--strictness", check->strictness)->required();
  one->add_option("--seed", check->seed)->required();
  one->add_option("--host-version", check->hostVersion)->required();
  one->add_option("--channel", check->channel)->required();
  one->add_option("--document", check->document);
  one->callback([check, &host] { RunOneCheck(*check, host); });
}

}  // namespace finalehost::cli
