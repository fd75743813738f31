// Forwarding of the entries that need nothing but the call itself.
#include "hostcall/forwarding.h"
#include "hostcall/hostentries.h"

// Hands each call to the host entry of the same name and narrows the answer to the result type.
// FX_FORWARD returns its first argument when the host lacks the entry. The functions share no
// state and check no arguments, so nulls and out-of-range numbers reach the host as they are.
// Entries that take plain words are generated at the end from a list of names and word counts.
int16_t FX_SlotToInst(int16_t slot, uint16_t instList, uint32_t version) {
  FX_FORWARD(0, hostcall::S16, slot, instList, version);
}

// Widening follows the parameter types: a staff of -1 reaches the host as 0xFFFFFFFF, an instList
// of 0xFFFF as 0x0000FFFF.
int16_t FX_InstToSlot(int16_t staff, uint16_t instList, uint32_t version) {
  FX_FORWARD(0, hostcall::S16, staff, instList, version);
}

int32_t FX_GetMeasureDuration(int16_t staff, int16_t measure, uint32_t version) {
  FX_FORWARD(0, hostcall::Word, staff, measure, version);
}

int16_t FX_GetCurERegions(int32_t* unused, EREGION* selection, EREGION* wholeDocument,
                          uint32_t version) {
  FX_FORWARD(0, hostcall::S16, unused, selection, wholeDocument, version);
}

int32_t FX_SetCurERegion(EREGION* region, uint32_t version) {
  FX_FORWARD(0, hostcall::Word, region, version);
}

int32_t FX_RedrawMusic(EREGION* region, uint32_t version) {
  FX_FORWARD(0, hostcall::Word, region, version);
}

int32_t FX_ScrollTo(int16_t measure, int16_t staff, uint32_t version) {
  FX_FORWARD(0, hostcall::Word, measure, staff, version);
}

int32_t FX_CopyCutMusic(void* clipRequest, int16_t mode, uint32_t version) {
  FX_FORWARD(0, hostcall::Word, clipRequest, mode, version);
}

// Only the low eight bits of the host's answer survive, so 0x100 would come back as 0.
uint8_t FX_InsertMergeMusic(int32_t token, void* clipRequest, uint8_t option, uint32_t version) {
  FX_FORWARD(0, hostcall::Byte, token, clipRequest, option, version);
}

uint8_t FX_DisposeFinClipFileToken(int32_t token, uint32_t version) {
  FX_FORWARD(0, hostcall::Byte, token, version);
}

int16_t FX_GetCurrentEnigmaDocument(uint32_t version) {
  FX_FORWARD(0, hostcall::S16, version);
}

int16_t FX_SetCurrentEnigmaDocument(int16_t document, uint32_t version) {
  FX_FORWARD(0, hostcall::S16, document, version);
}

int16_t FX_GetNextEnigmaDocument(int16_t document, uint32_t version) {
  FX_FORWARD(0, hostcall::S16, document, version);
}

// When the host lacks the entry, path is not written and still holds whatever the caller left in
// it.
int16_t FX_GetDocumentPath(int16_t document, char* path, uint32_t version) {
  FX_FORWARD(0, hostcall::S16, document, path, version);
}

int16_t FX_GetCurrentPartID(uint32_t version) {
  FX_FORWARD(-1, hostcall::S16, version);
}

int16_t FX_GetNextPartID(int16_t part, uint32_t version) {
  FX_FORWARD(-1, hostcall::S16, part, version);
}

int32_t FX_SetCurrentPartID(int16_t part, uint32_t version) {
  FX_FORWARD(0, hostcall::Word, part, version);
}

// The fallback is a string literal of one space, so a missing entry still yields readable text; it
// must not be written to or freed.
const char* FX_GetPartName(int16_t part, uint32_t version) {
  FX_FORWARD(" ", hostcall::Address<const char>, part, version);
}

int32_t FX_CountParts(uint32_t version) {
  FX_FORWARD(-1, hostcall::Word, version);
}

int16_t FX_GetCurrentWindowInfo(void* windowInfo, uint32_t version) {
  FX_FORWARD(0, hostcall::S16, windowInfo, version);
}

int16_t FX_ExecuteMenuItem(uint32_t menuItem, uint32_t version) {
  FX_FORWARD(0, hostcall::S16, menuItem, version);
}

int16_t FX_AlertMessage(HostWord first, uint16_t second, HostWord third, const char* text,
                        uint32_t version) {
  FX_FORWARD(0, hostcall::S16, first, second, third, text, version);
}

int16_t FX_FontNameToNum(const char* name, uint32_t version) {
  FX_FORWARD(0, hostcall::S16, name, version);
}

int16_t FX_FontNumToName(int16_t font, char* name, uint32_t version) {
  FX_FORWARD(0, hostcall::S16, font, name, version);
}

uint8_t FX_SetDefaultMusicFont(int16_t first, int16_t second, uint16_t third, uint32_t version) {
  FX_FORWARD(0, hostcall::Byte, first, second, third, version);
}

int32_t FX_GetTextEncoding(uint32_t version) {
  FX_FORWARD(-2, hostcall::Word, version);
}

int16_t FX_GetPlaybackSystem(uint32_t version) {
  FX_FORWARD(-1, hostcall::S16, version);
}

int32_t FX_ProcessMidiData(HostWord data, uint32_t version) {
  FX_FORWARD(-1, hostcall::Word, data, version);
}

// Narrowed without sign: a low half of 0xFFFF comes back as 65535, where S16 would give -1.
uint16_t FX_CreatePercMapRefData(HostWord first, HostWord second, uint32_t version) {
  FX_FORWARD(0, hostcall::U16, first, second, version);
}

// The pass-through entries: N words and the version in, the host's s16 answer out.
#define FX_ARGS_0
// Each list ends in a comma so that version can follow directly; the empty list for 0 words leaves
// no stray comma.
#define FX_ARGS_1 a1,
#define FX_ARGS_2 FX_ARGS_1 a2,
#define FX_ARGS_3 FX_ARGS_2 a3,
#define FX_ARGS_4 FX_ARGS_3 a4,
#define FX_ARGS_5 FX_ARGS_4 a5,
#define FX_ARGS_6 FX_ARGS_5 a6,
#define FX_ARGS_7 FX_ARGS_6 a7,
#define FX_ARGS_8 FX_ARGS_7 a8,
#define FX_ARGS_9 FX_ARGS_8 a9,
// Adds ten words to the list of nine. An entry of 10 to 18 words needs its own FX_ARGS and
// FX_NAMED pair first.
#define FX_ARGS_19 FX_ARGS_9 a10, a11, a12, a13, a14, a15, a16, a17, a18, a19,
#define FX_NAMED_0
// The parameter names must match those in FX_ARGS, because the generated body passes them on by
// name.
#define FX_NAMED_1 HostWord a1,
#define FX_NAMED_2 FX_NAMED_1 HostWord a2,
#define FX_NAMED_3 FX_NAMED_2 HostWord a3,
#define FX_NAMED_4 FX_NAMED_3 HostWord a4,
#define FX_NAMED_5 FX_NAMED_4 HostWord a5,
#define FX_NAMED_6 FX_NAMED_5 HostWord a6,
#define FX_NAMED_7 FX_NAMED_6 HostWord a7,
#define FX_NAMED_8 FX_NAMED_7 HostWord a8,
#define FX_NAMED_9 FX_NAMED_8 HostWord a9,
#define FX_NAMED_19 FX_NAMED_9 HostWord a10, HostWord a11, HostWord a12, HostWord a13, \
    HostWord a14, HostWord a15, HostWord a16, HostWord a17, HostWord a18, HostWord a19,

// The word count is pasted into the macro names, so it must be a literal number. With 2 the
// function takes a1, a2 and version and forwards the same three; its name is also the one looked
// up in the host.
#define FX_DEFINE_PASSTHROUGH(name, words)                  \
  int16_t name(FX_NAMED_##words uint32_t version) {         \
    FX_FORWARD(0, hostcall::S16, FX_ARGS_##words version);  \
  }
FX_PASSTHROUGH_ENTRIES(FX_DEFINE_PASSTHROUGH)
#undef FX_DEFINE_PASSTHROUGH
