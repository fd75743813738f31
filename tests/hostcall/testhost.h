// The substitute host as these tests use it: the fixture every test against the host shares (a
// fresh document for every test, every call logged, failed loads that write into the block),
// and the little-endian helpers of the host call layer's records.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "boundary/littleendian.h"
#include "boundary/tags.h"
#include "host/document/recordstore.h"
#include "host/host.h"
#include "tests/support/hostfixture.h"

namespace hostcalltest {

using finalehost::DataRecordCall;
using finalehost::ItemKey;
using finalehost::RecordBytes;
using finalehost::RecordKey;

constexpr uint32_t kVersion = 0x0F000200;

using tags::FourCharTag;

// This program's host lacks FX_DeleteEXENTRY (see testhost.cpp); otherwise it is the fixture of
// every test against the host.
using HostTest = testsupport::HostFixture;

// A record of little-endian 16-bit words, and its words read back.
RecordBytes Words(const std::vector<int16_t>& words);
int16_t WordAt(const RecordBytes& record, int index);

// Little-endian fields of a block.
using littleendian::ReadS16;
using littleendian::ReadS32;
using littleendian::WriteS16;
using littleendian::WriteS32;

}  // namespace hostcalltest
