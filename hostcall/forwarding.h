// What every forwarding function does: find its host entry by its own name once, answer the
// default when the host lacks it, widen the arguments to 32-bit stack words and narrow the
// host's answer. Internal to the host call layer.
#pragma once

#include <cstdint>

#include "boundary/callconv.h"

namespace hostcall {

// Address of the host entry with this exact name in the host module, or null.
void* LookUpHostEntry(const char* name);

// 16-bit arguments are widened again after the caller's narrowing: with sign for s16, with
// zeros for u16 and bytes, so the host sees clean 32-bit words.
constexpr int32_t Widen(int16_t value) { return value; }
constexpr uint32_t Widen(uint16_t value) { return value; }
constexpr uint32_t Widen(uint8_t value) { return value; }
constexpr int32_t Widen(int32_t value) { return value; }
constexpr uint32_t Widen(uint32_t value) { return value; }
template <typename T>
constexpr T* Widen(T* address) { return address; }

// Calls an entry through its true type: the widened arguments and what the entry answers, a
// 32-bit word unless the entry answers an address. Calling it through any other type would be
// undefined, even where the two types pass their values alike.
template <typename Answer = int32_t, typename... Args>
Answer CallHost(void* entry, Args... args) {
  using Entry = Answer(FX_CALL*)(decltype(Widen(args))...);
  return reinterpret_cast<Entry>(entry)(Widen(args)...);
}

// The narrowing of an entry's answer to the forwarding function's result.
constexpr int16_t S16(int32_t answer) { return static_cast<int16_t>(answer); }
constexpr uint16_t U16(int32_t answer) { return static_cast<uint16_t>(answer); }
constexpr uint8_t Byte(int32_t answer) { return static_cast<uint8_t>(answer); }
constexpr int32_t Word(int32_t answer) { return answer; }
template <typename T>
constexpr T* Address(T* answer) { return answer; }

// What the entry behind a narrowing answers: the narrowing's parameter.
template <typename Narrowing>
struct EntryAnswer;
template <typename Result, typename Answer>
struct EntryAnswer<Result (*)(Answer)> {
  using Type = Answer;
};

}  // namespace hostcall

// The entry address of the enclosing forwarding function, looked up on its first call by the
// function's own name and kept, also when the host lacks the entry.
#define FX_ENTRY() \
  static void* const entry = ::hostcall::LookUpHostEntry(__func__)

// The body of a forwarding function that does nothing but forward.
#define FX_FORWARD(missing, convert, ...)                                              \
  FX_ENTRY();                                                                          \
  if (entry == nullptr) return missing;                                                \
  return convert(::hostcall::CallHost<                                                 \
                 typename ::hostcall::EntryAnswer<decltype(&convert)>::Type>(entry,    \
                                                                              __VA_ARGS__))
