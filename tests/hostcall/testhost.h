// The substitute host as these tests use it: the fixture every test against the host shares (a
// fresh document for every test, every call logged, failed loads that write into the block),
// and the little-endian helpers of the host call layer's records.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "host/document/recordstore.h"
#include "host/host.h"
#include "tests/support/hostfixture.h"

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

// This program's host lacks FX_DeleteEXENTRY (see testhost.cpp); otherwise it is the fixture of
// every test against the host.
using HostTest = testsupport::HostFixture;

// A record of little-endian 16-bit words, and its words read back.
RecordBytes Words(const std::vector<int16_t>& words);
int16_t WordAt(const RecordBytes& record, int index);

// Little-endian fields of a block.
int16_t ReadS16(const uint8_t* at);
int32_t ReadS32(const uint8_t* at);
void StoreS16(uint8_t* at, int16_t value);
void StoreS32(uint8_t* at, int32_t value);

}  // namespace hostcalltest
