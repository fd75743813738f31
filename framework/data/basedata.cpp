#include "framework/data/basedata.h"

#include <algorithm>
#include <cstring>

#include "hostcall/finalepdk.h"

bool __FCBaseData::LoadDataBlock() {
  // A dynamic-size record gets a fresh block at every load, sized by what the host reports.
  if (dataBlock_ != nullptr && IsDynamicSize()) ClearData();
  if (dataBlock_ == nullptr) dataBlock_ = static_cast<uint8_t*>(Allocate());
  const int32_t capacity = DataSizeLoad();
  int32_t size = capacity;
  const uint32_t version = EnigmaVersion();
  const uint32_t tag = Tag();
  if (FX_LoadEData(tag, dataKey_.data(), dataBlock_, &size, version) == 0) {
    dataSize_ = 0;
    return false;
  }
  // Never more than the block holds, whatever the host claims: a later save writes dataSize_
  // bytes out of this block.
  dataSize_ = std::clamp(size, 0, std::max(capacity, 0));
  // A fixed-size record delivered short (an older layout) keeps the delivered count, and the
  // fields past it read as zero rather than as what an earlier load left in the array.
  if (!IsDynamicSize() && dataSize_ < capacity) {
    std::memset(dataBlock_ + dataSize_, 0, static_cast<size_t>(capacity - dataSize_));
  }
  return true;
}

bool __FCBaseData::Save() {
  if (dataSize_ <= 0) return false;
  const uint32_t version = EnigmaVersion();
  const int32_t size = DataSizeSave();
  const uint32_t tag = Tag();
  return FX_SaveEData(tag, dataKey_.data(), dataBlock_, size, version) != 0;
}

bool __FCBaseData::LoadNext() {
  if (FX_NextEData(Tag(), dataKey_.data(), nullptr, 0, EnigmaVersion()) == 0) return false;
  return LoadDataBlock();
}

bool __FCBaseData::DeleteData() {
  return FX_DeleteEData(Tag(), dataKey_.data(), EnigmaVersion()) != 0;
}

void __FCBaseData::ClearData() {
  Deallocate();
  dataBlock_ = nullptr;
  dataSize_ = 0;
}

void __FCBaseData::CloneFrom(__FCBaseData* source) {
  dataKey_ = source->dataKey_;
  customTag_ = source->customTag_;
  CloneMemoryFrom(source);
}

void __FCBaseData::CloneMemoryFrom(__FCBaseData* source) {
  // A record cloned from itself already holds the bytes; releasing the block first would lose
  // them.
  if (source == this || source->dataSize_ <= 0 || source->dataBlock_ == nullptr) return;
  // A block the object already has (a new dynamic-size record starts with one) is released,
  // not leaked.
  ClearData();
  dataSize_ = source->dataSize_;
  dataBlock_ = new uint8_t[static_cast<size_t>(dataSize_)];
  std::memcpy(dataBlock_, source->dataBlock_, static_cast<size_t>(dataSize_));
}

__FCBaseData* __FCBaseData::CreateClone() {
  __FCBaseData* clone = CreateObject();
  if (clone != nullptr) clone->CloneFrom(this);
  return clone;
}

bool __FCBaseData::CreateDataRecord() {
  const uint32_t version = EnigmaVersion();
  const int32_t size = DataSizeSave();
  const uint32_t tag = Tag();
  return FX_CreateEData(tag, dataKey_.data(), dataBlock_, size, version) != 0;
}
