// The fixture of the whole-score tests: the shared host fixture, plus the host version, which
// both the host and the plug-in side know and which every test leaves as it found it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "framework/data/iteratorhandler.h"
#include "hostcall/versions.h"
#include "tests/support/hostfixture.h"

namespace scoretests {

class ScoreFixture : public testsupport::HostFixture {
 protected:
  ScoreFixture() : savedVersion_(RunningFinaleVersion) {}
  void TearDown() override { SetFinaleFrameworkVersion(savedVersion_); }

  // What the host's start-up does: the host keeps its version and announces it to the plug-in.
  void AnnounceVersion(uint32_t version) {
    Host().SetVersion(version);
    SetFinaleFrameworkVersion(version);
  }

 private:
  uint32_t savedVersion_;
};

// A handler that keeps a log of the calls a walk makes and answers as told.
class LoggingHandler : public FCIteratorHandler {
 public:
  bool preProcess = true;
  bool preProcessIfExist = true;
  // Iterate answers false on this call (counted from 1); 0: never.
  int stopAt = 0;
  // Match answers true on this call (counted from 1); 0: never.
  int matchAt = 0;
  std::vector<std::string> log;
  std::vector<__FCBase*> seen;

  bool PreProcess() override { return Log("PreProcess", preProcess); }
  bool PreProcessIfExist() override { return Log("PreProcessIfExist", preProcessIfExist); }
  void PostProcess() override { log.push_back("PostProcess"); }
  void PostProcessIfExist() override { log.push_back("PostProcessIfExist"); }
  bool Iterate(__FCBase* element) override {
    seen.push_back(element);
    OnIterate(element);
    return Log("Iterate", static_cast<int>(seen.size()) != stopAt);
  }
  bool Match(__FCBase* element) override {
    seen.push_back(element);
    return Log("Match", static_cast<int>(seen.size()) == matchAt);
  }

 protected:
  // What a test wants to look at during a visit.
  virtual void OnIterate(__FCBase*) {}

 private:
  bool Log(const char* call, bool answer) {
    log.push_back(call);
    return answer;
  }
};

}  // namespace scoretests
