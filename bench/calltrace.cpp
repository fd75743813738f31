/*
 * Turns the host's call log into text by walking it once, front to back. Data-record calls are
 * matched by position with a second log that holds their capacities, while the arguments of other
 * calls are shown as a frame, an address or a signed number. Frame numbers build up along the
 * walk, so a line depends on the loads and frees before it. Raw addresses never reach the text,
 * which lets two runs be compared as strings.
 */
#include "bench/calltrace.h"

#include <cinttypes>
#include <cstdio>
#include <map>
#include <set>

namespace bench {

namespace {

using finalehost::DataRecordCall;
using finalehost::EntryCall;
using finalehost::EntryId;

// Each of these entries uses up one item of the data-record log in CallTrace, even where its size
// is not shown. The set must agree with what the host logs there, or later loads show the wrong
// capacity.
bool IsDataRecordEntry(EntryId entry) {
  switch (entry) {
    case EntryId::FX_LoadEData:
    case EntryId::FX_SaveEData:
    case EntryId::FX_CreateEData:
    case EntryId::FX_DeleteEData:
    case EntryId::FX_NextEData:
    case EntryId::FX_PreviousEData:
      return true;
    default:
      return false;
  }
}

// The entries whose first argument is a frame the host handed out.
bool TakesFrame(EntryId entry) {
  switch (entry) {
    case EntryId::FX_FreeTGF:
    case EntryId::FX_SaveTGF:
    case EntryId::FX_InsertEXENTRY:
    case EntryId::FX_DeleteEXENTRY:
    case EntryId::FX_GetTGFDuration:
    case EntryId::FX_ReduceEntries:
      return true;
    default:
      return false;
  }
}

// The places of the address arguments of the other entries, from 0.
std::set<size_t> AddressArguments(EntryId entry) {
  // An address argument missing here would be printed as a number and could differ from run to
  // run.
  switch (entry) {
    case EntryId::FX_GetCurERegions:
      return {0, 1, 2};
    case EntryId::FX_SetCurERegion:
    case EntryId::FX_RedrawMusic:
    case EntryId::FX_CopyCutMusic:
    case EntryId::FX_GetCurrentWindowInfo:
    case EntryId::FX_StartFinaleEdit:
    case EntryId::FX_FontNameToNum:
      return {0};
    case EntryId::FX_InsertMergeMusic:
    case EntryId::FX_GetDocumentPath:
    case EntryId::FX_FontNumToName:
      return {1};
    case EntryId::FX_AlertMessage:
      return {3};
    case EntryId::MessageBoxA:
      return {0, 1, 2};
    case EntryId::LoadStringA:
      return {0, 2};
    default:
      return {};
  }
}

std::string Hex(uint32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08" PRIX32, value);
  return text;
}

std::string Bytes(const std::vector<uint8_t>& bytes) {
  std::string text;
  for (uint8_t byte : bytes) {
    // Room for a space, two digits and the terminating zero: 0A and FF give "0A FF".
    char pair[4];
    std::snprintf(pair, sizeof pair, "%s%02X", text.empty() ? "" : " ", byte);
    text += pair;
  }
  return text;
}

std::string Quoted(const std::string& text) {
  std::string quoted = "\"";
  for (char c : text) {
    // A raw newline would split the call over two lines of the trace.
    if (c == '\n') {
      quoted += "\\n";
    } else if (c == '"' || c == '\\') {
      quoted += '\\';
      quoted += c;
    } else {
      quoted += c;
    }
  }
  return quoted + "\"";
}

std::string Present(uint32_t address, const char* name) { return address != 0 ? name : "null"; }

// Frames by the number of the load that handed them out, while they are held.
class FrameNames {
 public:
  std::string Loaded(uint32_t address) {
    // Failed loads count too: if the second of three loads answers null, the third is still "frame
    // 3".
    ++loads_;
    if (address == 0) return "null";
    // An address used again after a free takes the number of its latest load.
    held_[address] = loads_;
    return "frame " + std::to_string(loads_);
  }
  std::string Passed(uint32_t address) const {
    if (address == 0) return "null";
    const auto found = held_.find(address);
    return found == held_.end() ? "unknown frame" : "frame " + std::to_string(found->second);
  }
  void Freed(uint32_t address) { held_.erase(address); }

 private:
  int loads_ = 0;
  std::map<uint32_t, int> held_;
};

std::vector<std::string> DataRecordArguments(const EntryCall& call, const DataRecordCall* data) {
  // The key's bytes stand in for argument 1, its address.
  std::vector<std::string> shown{Hex(call.arguments.at(0)), "key " + Bytes(call.record)};
  if (call.entry == EntryId::FX_DeleteEData) return shown;
  shown.push_back(Present(call.arguments.at(2), "block"));
  if (call.entry == EntryId::FX_LoadEData) {
    // For a load, argument 3 is only tested for null and the capacity comes from the log; the
    // other entries carry the size itself there.
    shown.push_back(call.arguments.at(3) == 0 || data == nullptr
                        ? std::string("null")
                        : "capacity " + std::to_string(data->size));
  } else {
    shown.push_back("size " + std::to_string(call.Signed(3)));
  }
  return shown;
}

}  // namespace

std::string CallTrace(finalehost::Host& host) {
  const std::vector<EntryCall>& calls = host.Calls();
  const std::vector<DataRecordCall>& dataCalls = host.DataRecordCalls();
  size_t nextDataCall = 0;
  FrameNames frames;
  std::string trace;
  for (const EntryCall& call : calls) {
    std::vector<std::string> shown;
    if (IsDataRecordEntry(call.entry)) {
      // Null once the data-record log has run out; a load then shows "null" as its capacity.
      const DataRecordCall* data =
          nextDataCall < dataCalls.size() ? &dataCalls[nextDataCall++] : nullptr;
      shown = DataRecordArguments(call, data);
    } else {
      const std::set<size_t> addresses = AddressArguments(call.entry);
      for (size_t i = 0; i < call.arguments.size(); ++i) {
        if (i == 0 && TakesFrame(call.entry)) {
          shown.push_back(frames.Passed(call.arguments[i]));
        } else if (addresses.contains(i)) {
          shown.push_back(Present(call.arguments[i], "address"));
        } else {
          shown.push_back(std::to_string(call.Signed(i)));
        }
      }
      if (!call.text.empty()) shown.push_back("text " + Quoted(call.text));
      if (!call.record.empty()) shown.push_back("record " + Bytes(call.record));
    }
    if (finalehost::TakesVersion(call.entry)) shown.push_back(Hex(call.version));
    std::string line(call.Name());
    line += '(';
    for (size_t i = 0; i < shown.size(); ++i) line += (i == 0 ? "" : ", ") + shown[i];
    line += ')';
    if (call.refused) line += " refused";
    if (call.entry == EntryId::FX_LoadTGF) line += " -> " + frames.Loaded(call.answer);
    // Forgotten only after the arguments were named, so the freeing call itself still shows the
    // frame's number.
    if (call.entry == EntryId::FX_FreeTGF) frames.Freed(call.arguments.at(0));
    trace += line + '\n';
  }
  return trace;
}

}  // namespace bench
