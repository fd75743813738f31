// The forwarding function of every host entry point. Each is named exactly as the host's
// entry, takes the entry's arguments in the entry's order (the interface or record-layout
// version last) and is found in the host module by that name on its first call.
//
// Argument and result widths: 16-bit arguments are declared 16 bits wide, so the host never
// sees stray high bits; an s16 result is the host's low 16 bits widened with sign, a byte result
// its low 8 bits; 32-bit results are handed back unchanged. "Missing" is what a function
// answers, without calling anything, when the running host lacks the entry.
#pragma once

#include <cstdint>

struct EXTGF2005a;
struct EREGION;

// A 32-bit argument of an entry whose meaning the system never interprets.
using HostWord = uint32_t;

// ---- Frames --------------------------------------------------------------------------------
// Layers of a cell. Missing: 4.
int16_t FX_GetMaxLayers(uint32_t version);
// A host-owned frame of one layer of one cell, valid until FX_FreeTGF; null when the staff,
// measure or layer does not exist. Raises LoadedTGFCounter first, also when missing (null).
EXTGF2005a* FX_LoadTGF(uint16_t instList, int16_t slot, int16_t measure, int16_t layerIndex,
                       int16_t loadOption, uint32_t version);
// Gives a frame back to the host. Lowers LoadedTGFCounter first, also when missing.
void FX_FreeTGF(EXTGF2005a* frame, uint32_t version);
// FX_SaveTGF, FX_InsertEXENTRY, FX_DeleteEXENTRY and FX_ReduceEntries take a frame back to the
// host and clean it first (CleanTGF), also when the host lacks the entry.
// Writes a frame into the document; non-zero when written. Missing: 0.
int16_t FX_SaveTGF(EXTGF2005a* frame, uint32_t version);
// Inserts / deletes `count` entry records at `index`; the host may move the entry array.
int16_t FX_InsertEXENTRY(EXTGF2005a* frame, int16_t index, int16_t count, uint32_t version);
int16_t FX_DeleteEXENTRY(EXTGF2005a* frame, int16_t index, int16_t count, uint32_t version);
// The host's answer unchanged. Missing: 0.
int32_t FX_ReduceEntries(EXTGF2005a* frame, uint32_t version);
// Total duration of the frame's entries. Missing: 0.
int32_t FX_GetTGFDuration(EXTGF2005a* frame, uint32_t version);
// Non-zero when the layer (index from 0) is shown. Missing: 0.
int16_t FX_GetShowLayer(int16_t layerIndex, uint32_t version);

// ---- Data records --------------------------------------------------------------------------
// `key` is the 8-byte data-record key; `size` travels by address on load (in: capacity,
// out: bytes delivered, or the record's size when `block` is null) and by value otherwise.
// Non-zero on success. Missing: 0.
// Before the host sees a call, all but FX_DeleteEData correct the version for the block size
// (HandleEnigmaVersion). Loads of 0x4F044958, 0x4F096649 and 'SOSD' follow special rules, and
// the preference records of the maps in prefmap.h are loaded, and saved with versions above
// 0x07FFFFFF, from their source records without the host seeing the preference tag.
int16_t FX_LoadEData(uint32_t tag, void* key, void* block, int32_t* size, uint32_t version);
int16_t FX_SaveEData(uint32_t tag, void* key, const void* block, int32_t size, uint32_t version);
// A key with 0xFFFF in an item-number or incidence position asks for a new one; the host writes
// the new record's key back.
int16_t FX_CreateEData(uint32_t tag, void* key, const void* block, int32_t size, uint32_t version);
int16_t FX_DeleteEData(uint32_t tag, void* key, uint32_t version);
// Rewrite `key` into the key of the previous / next record of the tag.
int16_t FX_PreviousEData(uint32_t tag, void* key, void* block, int32_t size, uint32_t version);
int16_t FX_NextEData(uint32_t tag, void* key, void* block, int32_t size, uint32_t version);

// ---- Staves, measures and regions ----------------------------------------------------------
// Staff number at a slot of an instrument list (0 or less: none). Missing: 0.
int16_t FX_SlotToInst(int16_t slot, uint16_t instList, uint32_t version);
// Slot of a staff in an instrument list (0 or less: not there). Missing: 0.
int16_t FX_InstToSlot(int16_t staff, uint16_t instList, uint32_t version);
// Length of a measure on a staff, in duration units. Missing: 0.
int32_t FX_GetMeasureDuration(int16_t staff, int16_t measure, uint32_t version);
// Fills the current selection and the whole-document region. `unused` receives a word that is
// not read afterwards. Missing: 0.
int16_t FX_GetCurERegions(int32_t* unused, EREGION* selection, EREGION* wholeDocument,
                          uint32_t version);
// Makes the region the current selection. Missing: 0.
int32_t FX_SetCurERegion(EREGION* region, uint32_t version);
// Redraws the music of the region. Missing: 0.
int32_t FX_RedrawMusic(EREGION* region, uint32_t version);
// Scrolls the document window to a measure on a staff. Missing: 0.
int32_t FX_ScrollTo(int16_t measure, int16_t staff, uint32_t version);
// Copies (mode 1) or cuts (mode 2) the music of a clip request; a clipboard token, 0 on failure.
int32_t FX_CopyCutMusic(void* clipRequest, int16_t mode, uint32_t version);
// Pastes the music behind a token into a clip request; low byte non-zero on success.
uint8_t FX_InsertMergeMusic(int32_t token, void* clipRequest, uint8_t option, uint32_t version);
// Gives a clipboard token back; low byte non-zero on success.
uint8_t FX_DisposeFinClipFileToken(int32_t token, uint32_t version);

// ---- Documents, parts and windows ----------------------------------------------------------
int16_t FX_GetCurrentEnigmaDocument(uint32_t version);
int16_t FX_SetCurrentEnigmaDocument(int16_t document, uint32_t version);
// The open document after `document` (0 to start); 0 when there is none.
int16_t FX_GetNextEnigmaDocument(int16_t document, uint32_t version);
// Fills a 260-byte buffer with the document's path.
int16_t FX_GetDocumentPath(int16_t document, char* path, uint32_t version);
// Current part; missing: -1.
int16_t FX_GetCurrentPartID(uint32_t version);
// The part after `part`; missing: -1.
int16_t FX_GetNextPartID(int16_t part, uint32_t version);
int32_t FX_SetCurrentPartID(int16_t part, uint32_t version);
// The part's zero-terminated name, owned by the host; missing: the text " ".
const char* FX_GetPartName(int16_t part, uint32_t version);
// Number of parts; missing: -1.
int32_t FX_CountParts(uint32_t version);
// Fills a window information record; non-zero when filled. Missing: 0.
int16_t FX_GetCurrentWindowInfo(void* windowInfo, uint32_t version);
// Runs a host menu command by its item number. Missing: 0.
int16_t FX_ExecuteMenuItem(uint32_t menuItem, uint32_t version);

// ---- Edits ---------------------------------------------------------------------------------
// Opens an undoable edit under `undoText`; raises FinaleEditDepth first, also when missing.
int32_t FX_StartFinaleEdit(const char* undoText, uint32_t version);
// End / cancel the innermost open edit. With no edit open (FinaleEditDepth 0) they answer 1
// and 0 respectively without calling the host.
int16_t FX_EndFinaleEdit(uint32_t version);
int32_t FX_CancelFinaleEdit(uint32_t version);
// Raise / lower MassEditDepth first, also when missing.
int32_t FX_StartMassEdit(HostWord first, HostWord second, uint32_t version);
int32_t FX_EndMassEdit(HostWord first, int16_t second, uint32_t version);

// ---- Text, fonts and messages --------------------------------------------------------------
// Shows a zero-terminated text to the user. Missing: 0.
int16_t FX_AlertMessage(HostWord first, uint16_t second, HostWord third, const char* text,
                        uint32_t version);
// A font's number from its name. Missing: 0.
int16_t FX_FontNameToNum(const char* name, uint32_t version);
// Fills a 256-byte buffer with a font's name; non-zero on success. Missing: 0.
int16_t FX_FontNumToName(int16_t font, char* name, uint32_t version);
uint8_t FX_SetDefaultMusicFont(int16_t first, int16_t second, uint16_t third, uint32_t version);
// Missing: -2.
int32_t FX_GetTextEncoding(uint32_t version);

// ---- Playback and percussion ---------------------------------------------------------------
// Missing: -1.
int16_t FX_GetPlaybackSystem(uint32_t version);
// Missing: -1.
int32_t FX_ProcessMidiData(HostWord data, uint32_t version);
// The host's low 16 bits widened without sign. Missing: 0.
uint16_t FX_CreatePercMapRefData(HostWord first, HostWord second, uint32_t version);

// ---- Dialogs -------------------------------------------------------------------------------
// For interface versions up to 0x0B01FFFF, or when the host lacks them, these two are served
// by the platform's own dialog services.
void* FX_GetDlgCntl(void* dialog, int32_t item, uint32_t version);
int32_t FX_ShowHideDlgItem(void* dialog, int32_t item, int16_t show, uint32_t version);

// ---- Entries the system forwards without interpreting --------------------------------------
// X(name, number of arguments before the version). Each takes that many 32-bit words and the
// version, and answers the host's low 16 bits widened with sign; 0 when missing.
#define FX_PASSTHROUGH_ENTRIES(X) \
    X(FX_RebeamRegion, 2) \
    X(FX_RebarRegion, 5) \
    X(FX_Dialog, 5) \
    X(FX_EndDialog, 1) \
    X(FX_EnableDlgItem, 3) \
    X(FX_SetDlgFocus, 2) \
    X(FX_GetDlgCntlVal, 4) \
    X(FX_SetDlgCntlVal, 4) \
    X(FX_Playback, 4) \
    X(FX_ListenToMidi, 2) \
    X(FX_CopyMidi, 3) \
    X(FX_PasteMidi, 3) \
    X(FX_NoteToMidi, 2) \
    X(FX_NoteMover, 5) \
    X(FX_GetKeySig, 4) \
    X(FX_SelectNote, 2) \
    X(FX_SetTimer, 3) \
    X(FX_KillTimer, 2) \
    X(FX_GetDlgItemUser, 4) \
    X(FX_SetDlgItemUser, 5) \
    X(FX_MidiNoteToString, 4) \
    X(FX_StringToMidiNote, 1) \
    X(FX_GetSyllable, 4) \
    X(FX_SyllableInfo, 9) \
    X(FX_ParseCaretCommand, 4) \
    X(FX_UpdateLayout, 2) \
    X(FX_GetEntryMetrics, 6) \
    X(FX_GetTGFEntryMetrics, 4) \
    X(FX_FontDialog, 5) \
    X(FX_SymbolDialog, 3) \
    X(FX_SelectionDialog, 4) \
    X(FX_MassEditProgress, 5) \
    X(FX_GetDlgItemVal, 3) \
    X(FX_SetDlgItemVal, 4) \
    X(FX_GetDlgString, 4) \
    X(FX_SetDlgString, 3) \
    X(FX_GetFinalePath, 2) \
    X(FX_GetGraphicPath, 4) \
    X(FX_CreateGraphic, 6) \
    X(FX_SelectExpressionDialog, 4) \
    X(FX_MassMover, 2) \
    X(FX_RebuildMenuSystem, 1) \
    X(FX_EnableBusyDetection, 1) \
    X(FX_AnalyzeChord, 3) \
    X(FX_InsertMeasures, 3) \
    X(FX_DeleteMeasures, 3) \
    X(FX_NewEnigmaDocument, 0) \
    X(FX_CloseEnigmaDocument, 1) \
    X(FX_IsEnigmaDocumentDirty, 1) \
    X(FX_SetEnigmaDocumentDirty, 2) \
    X(FX_GetPrintSettings, 1) \
    X(FX_PrintCurrentDocument, 1) \
    X(FX_PrintDocument, 2) \
    X(FX_PrintDocuments, 3) \
    X(FX_OpenDocument, 6) \
    X(FX_CloseCurrentDocumentWindow, 0) \
    X(FX_SaveDocument, 3) \
    X(FX_DeleteMidiExpressions, 2) \
    X(FX_DeleteTempoRecords, 1) \
    X(FX_GetWindowCount, 0) \
    X(FX_GetWindowInfoList, 2) \
    X(FX_GetCurrentWindow, 0) \
    X(FX_SetCurrentWindow, 1) \
    X(FX_QueryK2Slot, 6) \
    X(FX_QueryAriaSlot, 19) \
    X(FX_SetCurrentPartInView, 1) \
    X(FX_OpenHelpItem, 1) \
    X(FX_GetSMPParts, 1) \
    X(FX_AutoRehearsalInsert, 5) \
    X(FX_GetPercMapRefData, 4) \
    X(FX_GetEntryMetrics2009a, 6) \
    X(FX_GetTGFEntryMetrics2009a, 4) \
    X(FX_GetMeasureMetrics, 4) \
    X(FX_FreeEntryMetrics, 1) \
    X(FX_FreeMeasureMetrics, 1)

#define FX_PARAMS_0
#define FX_PARAMS_1 HostWord,
#define FX_PARAMS_2 FX_PARAMS_1 HostWord,
#define FX_PARAMS_3 FX_PARAMS_2 HostWord,
#define FX_PARAMS_4 FX_PARAMS_3 HostWord,
#define FX_PARAMS_5 FX_PARAMS_4 HostWord,
#define FX_PARAMS_6 FX_PARAMS_5 HostWord,
#define FX_PARAMS_7 FX_PARAMS_6 HostWord,
#define FX_PARAMS_8 FX_PARAMS_7 HostWord,
#define FX_PARAMS_9 FX_PARAMS_8 HostWord,
#define FX_PARAMS_19 FX_PARAMS_9 HostWord, HostWord, HostWord, HostWord, HostWord, HostWord, \
    HostWord, HostWord, HostWord, HostWord,

#define FX_DECLARE_PASSTHROUGH(name, words) int16_t name(FX_PARAMS_##words uint32_t version);
FX_PASSTHROUGH_ENTRIES(FX_DECLARE_PASSTHROUGH)
#undef FX_DECLARE_PASSTHROUGH
