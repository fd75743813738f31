// The substitute host as these tests use it: a fresh document for every test, every data-record
// call recorded, and a way to make a load fail after writing into the caller's block.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "host/document/recordstore.h"
#include "host/host.h"

namespace hostcalltest {

using finalehost::DataRecordCall;
using finalehost::ItemKey;
using finalehost::RecordBytes;
using finalehost::RecordKey;

constexpr uint32_t kVersion = 0x0F000200;

// Four characters read from the most significant byte down: Tag("pfPL") is 0x7066504C.
constexpr uint32_t Tag(const char (&code)[5]) {
  return static_cast<uint32_t>(static_cast<uint8_t>(code[0])) << 24 |
         static_cast<uint32_t>(static_cast<uint8_t>(code[1])) << 16 |
         static_cast<uint32_t>(static_cast<uint8_t>(code[2])) << 8 |
         static_cast<uint32_t>(static_cast<uint8_t>(code[3]));
}

// Called after every host load that failed with a block, with the block and its capacity: lets a
// test play a host that writes bytes and still answers 0.
using FailedLoadFiller = std::function<void(uint32_t tag, uint8_t* block, int32_t capacity)>;

class HostTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetHost(); }
  void TearDown() override;

  // A fresh document, no calls or messages recorded, no failed load filled.
  void ResetHost();
  // Forgets the data-record calls so far; the document stays.
  void ResetHostCalls();

  finalehost::RecordStore& Records();
  // The data-record calls that reached the host, of one entry and, when given, one tag.
  std::vector<DataRecordCall> CallsOf(const char* entry, uint32_t tag = 0) const;
  const std::vector<DataRecordCall>& AllCalls() const;
  void FillFailedLoads(FailedLoadFiller filler);
};

// A record of little-endian 16-bit words, and its words read back.
RecordBytes Words(const std::vector<int16_t>& words);
int16_t WordAt(const RecordBytes& record, int index);

// Little-endian fields of a block.
int16_t ReadS16(const uint8_t* at);
int32_t ReadS32(const uint8_t* at);
void StoreS16(uint8_t* at, int16_t value);
void StoreS32(uint8_t* at, int32_t value);

}  // namespace hostcalltest
