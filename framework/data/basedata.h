// __FCBaseData: the wrapper of one host data record, and the one load/save protocol of all
// of them. A record is addressed by a tag (its type) and an 8-byte key, which the addressing
// families fill; its bytes live in a data block that the object owns.
#pragma once

#include <cstdint>

#include "boundary/recordkey.h"
#include "framework/data/base.h"
#include "hostcall/versions.h"

class __FCBaseData : public __FCBase {
 public:
  __FCBaseData() = default;
  // A copy would share the block: a fixed-size record's would point into the other object.
  __FCBaseData(const __FCBaseData&) = delete;
  __FCBaseData& operator=(const __FCBaseData&) = delete;

  const char* ClassName() override { return "__FCBaseData"; }

  // The record type.
  virtual uint32_t Tag() = 0;
  // The record-layout version passed with every call.
  virtual uint32_t EnigmaVersion() { return FINALE_FRAMEWORK_VERSION; }
  // Bytes to request at a load.
  virtual int32_t DataSizeLoad() = 0;
  // Bytes to write at a save or create.
  virtual int32_t DataSizeSave() { return dataSize_; }
  // A block of at least DataSizeLoad() bytes.
  virtual void* Allocate() = 0;
  virtual void Deallocate() {}
  virtual bool IsDynamicSize() { return false; }
  // A new, empty object of the same class; the caller owns it.
  virtual __FCBaseData* CreateObject() = 0;
  // Copies the source's block into a fresh heap block (fixed-size records copy into their own).
  virtual void CloneMemoryFrom(__FCBaseData* source);
  // Releases nothing of the data block: a class that allocates one releases it.
  ~__FCBaseData() override = default;
  virtual bool Save();
  virtual bool LoadFirst() = 0;
  // The host's next record of the tag after the current key.
  virtual bool LoadNext();

  // Loads the record under the current key into the block. A fixed-size record whose load
  // delivers fewer bytes than its size counts as not loaded (dataSize 0).
  bool LoadDataBlock();
  // Makes this object a copy of `source`: key, custom tag and data.
  void CloneFrom(__FCBaseData* source);
  // A new object of the same class that is a copy of this one; the caller owns it. Null for a
  // class whose CreateObject() answers null (it offers no cloning).
  __FCBaseData* CreateClone();
  // Releases the block and forgets it.
  void ClearData();
  // Deletes the record under the current key; the object keeps its key and data.
  bool DeleteData();

  uint32_t GetCustomTag() const { return customTag_; }
  void SetCustomTag(uint32_t tag) { customTag_ = tag; }
  void* GetDataBlock() const { return dataBlock_; }
  int32_t GetDataSize() const { return dataSize_; }
  const recordkey::RecordKey& GetDataKey() const { return dataKey_; }
  recordkey::RecordKey& GetDataKey() { return dataKey_; }

 protected:
  // Creates the record under the current key with FX_CreateEData; the host writes the new key.
  bool CreateDataRecord();
  // The key's 16-bit words (little-endian, as the host reads them).
  void SetKeyWord(int index, uint16_t value) { recordkey::SetWord(dataKey_, index, value); }
  uint16_t GetKeyWord(int index) const { return recordkey::Word(dataKey_, index); }

  uint32_t customTag_ = 0;
  uint8_t* dataBlock_ = nullptr;
  int32_t dataSize_ = 0;
  recordkey::RecordKey dataKey_{};
};
