// The record families: each fixes one form of the data-record key and gives the load, save-as
// and create operations that fill the key in that form.
//
//   numbered (preferences, globals)  bytes 0-1 record number; bytes 2-7 left as they are
//   other                            bytes 0-1 item number, bytes 2-3 incidence
//   detail                           bytes 0-1 first item, 2-3 second item, 4-5 incidence
#pragma once

#include <cstdint>

#include "framework/data/basedata.h"

// Preferences by record number. Answers its parent's class name.
class __FCPrefsBase : public __FCBaseData {
 public:
  virtual bool Load(int16_t number);
  // Record number 1, through the (virtual) Load of the class.
  bool LoadFirst() override { return Load(1); }
};

// Document-wide records by record number.
class __FCGlobals : public __FCBaseData {
 public:
  const char* ClassName() override { return "__FCGlobals"; }
  bool Load(int16_t number);
  bool LoadFirst() override { return Load(0); }
};

// Records by item number (and incidence).
class __FCOther : public __FCBaseData {
 public:
  const char* ClassName() override { return "__FCOther"; }
};

// One record per item number: incidence always 0.
class __FCNoInciOther : public __FCOther {
 public:
  const char* ClassName() override { return "__FCNoInciOther"; }
  virtual bool Load(uint16_t item);
  // Replaces the record of `item` with this object's data.
  virtual bool SaveAs(uint16_t item);
  // Creates a record under a new item number, which the host picks and GetItemNo() then answers.
  virtual bool SaveNew();
  virtual uint16_t GetItemNo();
  bool LoadFirst() override { return Load(1); }
};

// Several records per item number, told apart by incidence. Answers its parent's class name.
class __FCInciOther : public __FCOther {
 public:
  virtual bool Load(uint16_t item, int16_t incidence);
  // Appends a record as the next incidence of `item`.
  virtual bool SaveNew(uint16_t item);
  // These records have no walk of their own: they are reached per item number.
  bool LoadFirst() override { return false; }
};

// Item number and incidence, without the family's walk.
class __FCInci : public __FCBaseData {
 public:
  bool Load(uint16_t item, int16_t incidence);
};

// Records by two item numbers, incidence always 0.
class __FCNoInciDetail : public __FCBaseData {
 public:
  bool Load(uint16_t first, uint16_t second);
  // Creates a record of `first` under a second item number that the host picks.
  bool SaveNew(uint16_t first);
};
