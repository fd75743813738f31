// Every entry point of the substitute host by index: what the host counts, logs and can be told
// to refuse. The index keeps the per-call bookkeeping to an array slot; the names are those the
// plug-in looks the entries up by.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <optional>
#include <string_view>

// X(name) for every entry, in the order of their indexes.
#define FINALEHOST_ENTRY_LIST(X)                                                                   \
  /* data records */                                                                               \
  X(FX_LoadEData)                                                                                  \
  X(FX_SaveEData) X(FX_CreateEData) X(FX_DeleteEData) X(FX_NextEData)                              \
      X(FX_PreviousEData) /* frames */                                                             \
      X(FX_GetMaxLayers) X(FX_GetShowLayer) X(FX_LoadTGF) X(FX_FreeTGF) X(FX_SaveTGF)              \
          X(FX_InsertEXENTRY) X(FX_DeleteEXENTRY)                                                  \
              X(FX_GetTGFDuration) /* staves, measures, regions, clipboard, documents */           \
      X(FX_InstToSlot) X(FX_SlotToInst) X(FX_GetMeasureDuration) X(FX_GetCurERegions)              \
          X(FX_SetCurERegion) X(FX_CopyCutMusic) X(FX_InsertMergeMusic)                            \
              X(FX_DisposeFinClipFileToken) X(FX_GetCurrentEnigmaDocument)                         \
                  X(FX_SetCurrentEnigmaDocument) X(FX_GetNextEnigmaDocument)                       \
                      X(FX_GetDocumentPath) /* window, edits, fonts */                             \
      X(FX_GetCurrentWindowInfo) X(FX_RedrawMusic) X(FX_ScrollTo) X(FX_ExecuteMenuItem)            \
          X(FX_StartFinaleEdit) X(FX_EndFinaleEdit) X(FX_CancelFinaleEdit) X(FX_FontNumToName)     \
              X(FX_FontNameToNum) /* parts */                                                      \
      X(FX_GetCurrentPartID) X(FX_SetCurrentPartID) X(FX_SetCurrentPartInView) X(FX_GetNextPartID) \
          X(FX_GetPartName) X(FX_CountParts) /* the host call layer's own */                       \
      X(FX_AlertMessage) X(FX_ReduceEntries) /* the Windows services a plug-in outside Windows     \
                                                asks of its host program */                        \
      X(MessageBoxA) X(GetActiveWindow) X(MessageBeep) X(LoadStringA)

namespace finalehost {

enum class EntryId : uint8_t {
#define FINALEHOST_ENTRY_ID(name) name,
  FINALEHOST_ENTRY_LIST(FINALEHOST_ENTRY_ID)
#undef FINALEHOST_ENTRY_ID
};

inline constexpr std::string_view kEntryNames[] = {
#define FINALEHOST_ENTRY_NAME(name) #name,
    FINALEHOST_ENTRY_LIST(FINALEHOST_ENTRY_NAME)
#undef FINALEHOST_ENTRY_NAME
};

inline constexpr size_t kEntryCount = std::size(kEntryNames);

constexpr size_t IndexOf(EntryId entry) { return static_cast<size_t>(entry); }
constexpr std::string_view NameOf(EntryId entry) { return kEntryNames[IndexOf(entry)]; }

// The Windows services take no version; every other entry gets one as its last argument.
constexpr bool TakesVersion(EntryId entry) {
  return entry != EntryId::MessageBoxA && entry != EntryId::GetActiveWindow &&
         entry != EntryId::MessageBeep && entry != EntryId::LoadStringA;
}

// The entry of that name; none for a name the host does not implement.
constexpr std::optional<EntryId> FindEntryId(std::string_view name) {
  for (size_t index = 0; index < kEntryCount; ++index) {
    if (kEntryNames[index] == name) return static_cast<EntryId>(index);
  }
  return std::nullopt;
}

}  // namespace finalehost
