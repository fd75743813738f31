// The bases of the data collections: collections of record objects that fill themselves from
// the document. A load makes one scratch record of the element class, walks the host's records
// with it and adds a clone of it for every record found, so the elements are independent
// objects that carry the key of the record they came from. A concrete collection, declared
// beside its element class (FCMeasures with FCMeasure), only names that class (CreateElement)
// and, where it has one, the record kind (customTag).
#pragma once

#include <cstdint>

#include "framework/data/basedata.h"
#include "framework/data/collection.h"

class FCNoteEntry;

// The incidence in an entry-detail record's key (bytes 4-5).
int16_t EntryDetailIncidence(const __FCBaseData* record);

class __FCCollectionData : public __FCCollection {
 public:
  const char* ClassName() override { return "__FCCollectionData"; }
  // A new, empty record of the element class (what its CreateObject() makes); the caller owns it.
  virtual __FCBaseData* CreateElement() = 0;
  // Replaces the contents by clones of every record from the element's LoadFirst() on.
  virtual void LoadAll();

  // Handed to every element before it is loaded or saved, so that one collection class can
  // serve several record types.
  uint32_t GetCustomTag() const { return customTag_; }
  void SetCustomTag(uint32_t tag) { customTag_ = tag; }

  __FCBaseData* GetItemAt(int index) const {
    return static_cast<__FCBaseData*>(__FCCollection::GetItemAt(index));
  }

 protected:
  // Empties the collection for a load.
  void ClearForLoad();
  // A new element carrying the collection's custom tag.
  __FCBaseData* CreateTaggedElement();
  // Adds a copy of the scratch record (its key included).
  void AddCloneOf(__FCBaseData* scratch);

  uint32_t customTag_ = 0;
};

// Elements of the item-number-and-incidence family (__FCInciOther).
class __FCCollectionInciOther : public __FCCollectionData {
 public:
  const char* ClassName() override { return "__FCCollectionInciOther"; }
  // Deletes every incidence of `item` from the document, from the highest down so that no
  // deletion renumbers one still to be deleted. The collection is not touched.
  virtual bool DeleteDataForItem(uint16_t item);
  // Replaces the contents by incidences 0, 1, 2, ... of `item`, up to the first missing one.
  virtual void LoadAllForItem(uint16_t item);
  // Makes the elements, in collection order, the complete set of incidences of `item`. At the
  // first element the host will not create it answers false; those before it stay written.
  virtual bool SaveAllForItem(uint16_t item);
};

// Elements of the entry-detail family: the records of one note entry.
class __FCCollectionEntryDetail : public __FCCollectionData {
 public:
  const char* ClassName() override { return "__FCCollectionEntryDetail"; }
  // Incidences 0, 1, 2, ... of the connected entry. Without an entry that has a number the
  // contents stay as they were.
  void LoadAll() override;

  // Deletes the element's record from the document, moves the elements above it down one
  // incidence (as the host renumbers them) and takes the element out: the caller, who can
  // reach it through GetItemAt(index) before, owns it from then on. Answers whether an element
  // is left; false, with nothing done, for an index outside the collection.
  bool DestroyItemAt(int index);

  // The entry whose records the collection holds; not owned.
  FCNoteEntry* GetConnectedEntry() const { return connectedEntry_; }
  void SetConnectedEntry(FCNoteEntry* entry) { connectedEntry_ = entry; }

 protected:
  FCNoteEntry* connectedEntry_ = nullptr;
};

class __FCCollectionDetail : public __FCCollectionData {
 public:
  const char* ClassName() override { return "__FCCollectionDetail"; }
};

// Elements of the two-item-number family (__FCNoInciDetail).
class __FCCollectionNoInciDetail : public __FCCollectionDetail {
 public:
  const char* ClassName() override { return "__FCCollectionNoInciDetail"; }
  // Replaces the contents by the records (first, second), (first, second + 1), ... up to the
  // first missing one.
  virtual void LoadAllForItem(uint16_t first, uint16_t second);
};
