// Collections: walks that a handler can stop or extend, search, sort, growth and ownership.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "framework/data/collection.h"
#include "framework/data/iteratorhandler.h"

namespace {

// An element holding a number, counting its destructions.
class Number : public __FCBase {
 public:
  // The counter is optional and not owned. It must outlive the element, since the destructor
  // writes to it.
  explicit Number(int value, int* destroyed = nullptr) : value(value), destroyed_(destroyed) {}
  ~Number() override {
    if (destroyed_ != nullptr) ++*destroyed_;
  }
  int value;

 private:
  int* destroyed_;
};

// The cast is unchecked, so the element must be a non-null Number. Helpers that may meet null
// slots test for them first.
int ValueOf(__FCBase* element) { return static_cast<Number*>(element)->value; }

// Fills a collection with numbers; -1 stores a null element.
void Fill(__FCCollection& collection, std::initializer_list<int> values) {
  // The collection takes over each new Number and deletes it when it is destroyed, so tests free
  // only what they take out again.
  for (int value : values) collection.Add(value < 0 ? nullptr : new Number(value));
}

// Reads the slots back in the notation Fill uses, with -1 for null, so expected lists can show
// where null slots ended up.
std::vector<int> Values(__FCCollection& collection) {
  std::vector<int> values;
  for (int i = 0; i < collection.GetCount(); ++i) {
    __FCBase* element = collection.GetItemAt(i);
    values.push_back(element == nullptr ? -1 : ValueOf(element));
  }
  return values;
}

// Records what it is offered; stops at `stopAt` (counted from 1), or adds an element when it
// sees `growAt`.
class Recorder : public FCIteratorHandler {
 public:
  bool Iterate(__FCBase* element) override {
    // The element is noted before the stop test, so the one that ends a walk still appears in
    // seen.
    seen.push_back(ValueOf(element));
    // The added 99 does not equal growAt, so it adds nothing when its own turn comes and the walk
    // can end.
    if (growAt >= 0 && ValueOf(element) == growAt && into != nullptr) into->Add(new Number(99));
    return static_cast<int>(seen.size()) != stopAt;
  }
  // Passes on to Iterate, so stopAt and growAt work the same in both kinds of walk.
  bool IterateIndex(__FCBase* element, int index) override {
    indexes.push_back(index);
    return Iterate(element);
  }
  bool Match(__FCBase* element) override {
    seen.push_back(ValueOf(element));
    // Fill never creates a negative Number, so the default of -1 matches nothing and a search
    // visits every element.
    return ValueOf(element) == wanted;
  }
  // A negative difference puts a before b, which sorts ascending. The small test values cannot
  // overflow the subtraction.
  int32_t Compare(__FCBase* a, __FCBase* b) override { return ValueOf(a) - ValueOf(b); }

  std::vector<int> seen;
  std::vector<int> indexes;
  int stopAt = -1;
  int growAt = -1;
  int wanted = -1;
  __FCCollection* into = nullptr;
};

TEST(CollectionTest, ClassNames) {
  __FCCollection collection;
  FCIteratorHandler handler;
  EXPECT_STREQ(collection.ClassName(), "__FCCollection");
  EXPECT_STREQ(handler.ClassName(), "FCIteratorHandler");
  // The qualified call bypasses virtual dispatch and so reaches the base class's own name, which
  // the override would otherwise hide.
  EXPECT_STREQ(static_cast<__FCIteratorBase&>(collection).__FCIteratorBase::ClassName(),
               "__FCIteratorBase");
}

// An unchanged handler accepts every element, matches none and calls all equal. The search and
// sort tests below rely on this: the search finds nothing and the sort keeps the order.
TEST(CollectionTest, HandlerDefaults) {
  FCIteratorHandler handler;
  Number a(1);
  Number b(2);
  EXPECT_TRUE(handler.Iterate(&a));
  EXPECT_TRUE(handler.IterateIndex(&a, 0));
  EXPECT_FALSE(handler.Match(&a));
  EXPECT_EQ(handler.Compare(&b, &a), 0);
  EXPECT_TRUE(handler.PreProcess());
  EXPECT_TRUE(handler.PreProcessIfExist());
  EXPECT_FALSE(handler.GetSaveAfterIterate());
}

// ForEach, ForEachIndex and ToEndFrom over the same kinds of collections.
struct WalkCase {
  const char* name;
  std::vector<int> values;  // -1: a null element
  int start;                // -1000: ForEach; -2000: ForEachIndex; else ToEndFrom(start)
  int stopAt;
  // Counts the elements the handler accepted. Null slots and the element at which it answered
  // false are not included.
  int answer;
  std::vector<int> seen;
};

class CollectionWalkTest : public ::testing::TestWithParam<WalkCase> {};

TEST_P(CollectionWalkTest, OffersElementsInOrder) {
  const WalkCase& c = GetParam();
  __FCCollection collection;
  // Fill takes an initializer list and the parameter holds a vector, so its loop is repeated here.
  for (int value : c.values) collection.Add(value < 0 ? nullptr : new Number(value));
  Recorder handler;
  handler.stopAt = c.stopAt;
  int answer = 0;
  // The two marker values lie far from any start index used, since a small negative start such as
  // -3 is a real case.
  if (c.start == -1000) {
    answer = collection.ForEach(&handler);
  } else if (c.start == -2000) {
    answer = collection.ForEachIndex(&handler);
  } else {
    answer = collection.ToEndFrom(c.start, &handler);
  }
  EXPECT_EQ(answer, c.answer);
  EXPECT_EQ(handler.seen, c.seen);
}

// In IndexStoppedAtSecond the null slot is passed over, 4 is accepted and 6 refused, so the answer
// is 1 while seen holds both. A negative start begins at slot 0, and a start beyond the end offers
// nothing. The names become part of the test names and may hold only letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Walks, CollectionWalkTest,
    ::testing::Values(WalkCase{"Empty", {}, -1000, -1, 0, {}},
                      WalkCase{"All", {1, 2, 3}, -1000, -1, 3, {1, 2, 3}},
                      WalkCase{"NullsSkipped", {1, -1, 3, -1}, -1000, -1, 2, {1, 3}},
                      WalkCase{"StoppedAtThird", {1, 2, 3, 4, 5}, -1000, 3, 2, {1, 2, 3}},
                      WalkCase{"IndexStoppedAtSecond", {4, -1, 6, 7}, -2000, 2, 1, {4, 6}},
                      WalkCase{"FromTwo", {1, 2, 3, 4}, 2, -1, 2, {3, 4}},
                      WalkCase{"FromNegative", {1, 2}, -3, -1, 2, {1, 2}},
                      WalkCase{"FromBeyondEnd", {1, 2}, 5, -1, 0, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CollectionTest, IndexWalkPassesSlotIndexes) {
  __FCCollection collection;
  Fill(collection, {4, -1, 6});
  Recorder handler;
  EXPECT_EQ(collection.ForEachIndex(&handler), 2);
  // The null slot is not offered but keeps its place, so 6 arrives with index 2 and not 1.
  EXPECT_EQ(handler.indexes, (std::vector<int>{0, 2}));
}

TEST(CollectionTest, ElementsAddedDuringAWalkAreOfferedToo) {
  __FCCollection collection;
  Fill(collection, {1, 2, 3});
  Recorder handler;
  handler.growAt = 2;
  handler.into = &collection;
  // The walk has to look at the count again at each step: with the count of 3 taken at the start,
  // 99 in slot 3 would be missed.
  EXPECT_EQ(collection.ForEach(&handler), 4);
  EXPECT_EQ(handler.seen, (std::vector<int>{1, 2, 3, 99}));
}

TEST(CollectionTest, ElementsTakenOutDuringAWalkAreNotOffered) {
  __FCCollection collection;
  Fill(collection, {1, 2, 3});
  // Ownership is taken before the walk, because removal gives the element up without destroying it
  // and this pointer then has to free it.
  std::unique_ptr<__FCBase> taken(collection.GetItemAt(2));
  class Taker : public FCIteratorHandler {
   public:
    explicit Taker(__FCCollection* collection) : collection_(collection) {}
    bool Iterate(__FCBase* element) override {
      seen.push_back(ValueOf(element));
      // Runs on the first element only and removes 3 while the walk is still at slot 0. The walk
      // must notice the shorter count and end after 2.
      if (seen.size() == 1) collection_->DeleteItemAt(2);
      return true;
    }
    std::vector<int> seen;

   private:
    __FCCollection* collection_;
  } handler(&collection);
  EXPECT_EQ(collection.ForEach(&handler), 2);
  EXPECT_EQ(handler.seen, (std::vector<int>{1, 2}));
}

TEST(CollectionTest, FindFirst) {
  __FCCollection collection;
  Fill(collection, {5, -1, 7, 8, 7});
  Recorder none;
  // Nothing matches, so every element except the null one is tried, in slot order.
  EXPECT_EQ(collection.FindFirst(&none), nullptr);
  EXPECT_EQ(none.seen, (std::vector<int>{5, 7, 8, 7}));

  Recorder seven;
  seven.wanted = 7;
  // The value 7 stands in slots 2 and 4. The first match wins and ends the search, so 8 is never
  // looked at.
  EXPECT_EQ(collection.FindFirst(&seven), collection.GetItemAt(2));
  EXPECT_EQ(seven.seen, (std::vector<int>{5, 7}));

  FCIteratorHandler defaults;
  EXPECT_EQ(collection.FindFirst(&defaults), nullptr);
}

TEST(CollectionTest, SortOrdersByCompareAndLeavesNullSlots) {
  struct Case {
    std::initializer_list<int> values;
    bool byValue;
    std::vector<int> sorted;
  };
  // In the third case 4, 2 and 1 are sorted among slots 0, 2 and 3 while the null keeps slot 1.
  // The second case uses the default handler, for which all elements are equal.
  const Case cases[] = {
      {{5, 3, 9, 1, 3}, true, {1, 3, 3, 5, 9}},
      {{5, 3, 9, 1}, false, {5, 3, 9, 1}},
      {{4, -1, 2, 1}, true, {1, -1, 2, 4}},  // the null slot stays where it is
      {{1}, true, {1}},
      {{}, true, {}},
  };
  for (const Case& c : cases) {
    __FCCollection collection;
    Fill(collection, c.values);
    Recorder byValue;
    FCIteratorHandler defaults;
    collection.Sort(c.byValue ? static_cast<FCIteratorHandler*>(&byValue) : &defaults);
    EXPECT_EQ(Values(collection), c.sorted);
  }
}

TEST(CollectionTest, InsertItemAt) {
  struct Case {
    int index;
    std::vector<int> after;
  };
  // Index 3 equals the count and appends. Index 8 lies beyond the end and also appends, leaving no
  // gap.
  const Case cases[] = {
      {0, {9, 1, 2, 3}}, {1, {1, 9, 2, 3}},  {3, {1, 2, 3, 9}},
      {8, {1, 2, 3, 9}}, {-2, {9, 1, 2, 3}},  // a negative index inserts at the front
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    __FCCollection collection;
    Fill(collection, {1, 2, 3});
    collection.InsertItemAt(new Number(9), c.index);
    EXPECT_EQ(Values(collection), c.after);
  }
}

TEST(CollectionTest, InsertMovesElementsAcrossAGrowth) {
  __FCCollection collection;
  // Ten elements fill the first block exactly, so the insertion must grow it to 20 and also move
  // the elements from slot 4 onwards up by one.
  for (int i = 0; i < 10; ++i) collection.Add(new Number(i));
  collection.InsertItemAt(new Number(99), 4);
  EXPECT_EQ(collection.GetCapacity(), 20);
  EXPECT_EQ(Values(collection), (std::vector<int>{0, 1, 2, 3, 99, 4, 5, 6, 7, 8, 9}));
}

TEST(CollectionTest, DeleteItemAtHandsTheElementBack) {
  int destroyed = 0;
  __FCCollection collection;
  collection.Add(new Number(1, &destroyed));
  // Index 1 equals the count and is already out of range. Both refused calls must leave the
  // collection unchanged.
  EXPECT_FALSE(collection.DeleteItemAt(1));
  EXPECT_FALSE(collection.DeleteItemAt(-1));
  EXPECT_EQ(collection.GetCount(), 1);
  // The pointer has to be fetched before the removal, since afterwards the slot is gone and the
  // collection no longer holds the element.
  std::unique_ptr<__FCBase> element(collection.GetItemAt(0));
  EXPECT_TRUE(collection.DeleteItemAt(0));
  EXPECT_EQ(collection.GetCount(), 0);
  EXPECT_EQ(collection.GetItemAt(0), nullptr);
  // Still 0 after the removal: the element dies only when the caller resets its pointer, which
  // raises the counter to 1.
  EXPECT_EQ(destroyed, 0);
  element.reset();
  EXPECT_EQ(destroyed, 1);
}

TEST(CollectionTest, DeleteItemAtClosesTheGap) {
  __FCCollection collection;
  Fill(collection, {1, 2, 3});
  std::unique_ptr<__FCBase> element(collection.GetItemAt(1));
  EXPECT_TRUE(collection.DeleteItemAt(1));
  EXPECT_EQ(Values(collection), (std::vector<int>{1, 3}));
}

TEST(CollectionTest, GrowsInStepsOfTenKeepingOrder) {
  struct Case {
    int adds;
    int capacity;
  };
  // No memory is reserved before the first element, and the block grows only when it is full: the
  // 10th element still fits, the 11th brings 20.
  const Case cases[] = {{0, 0}, {1, 10}, {10, 10}, {11, 20}, {20, 20}, {21, 30}};
  for (const Case& c : cases) {
    __FCCollection collection;
    std::vector<int> expected;
    for (int i = 0; i < c.adds; ++i) {
      collection.Add(new Number(i));
      expected.push_back(i);
    }
    EXPECT_EQ(collection.GetCapacity(), c.capacity) << c.adds << " elements";
    EXPECT_EQ(Values(collection), expected);
  }
}

TEST(CollectionTest, RequireElementMakesRoomAhead) {
  __FCCollection collection;
  collection._RequireElement(0);
  EXPECT_EQ(collection.GetCapacity(), 0);
  // Asking for 10 gives 20, while ten calls of Add stop at 10. A request for 20 then leaves the
  // capacity as it is, and the count stays 0 throughout.
  collection._RequireElement(10);
  EXPECT_EQ(collection.GetCapacity(), 20);
  collection._RequireElement(20);
  EXPECT_EQ(collection.GetCapacity(), 20);
  EXPECT_EQ(collection.GetCount(), 0);
}

TEST(CollectionTest, LookupsByPointerAndUserData) {
  __FCCollection collection;
  auto* first = new Number(1);
  auto* second = new Number(2);
  int tag = 0;
  second->userData = &tag;
  collection.Add(first);
  collection.Add(nullptr);
  collection.Add(second);
  collection.Add(first);  // stored twice: taken out again below before destruction
  // Lives on the stack and is never added, since the collection would delete it.
  Number outsider(1);

  // The element also stands in slot 3, and the lowest index is the one returned.
  EXPECT_EQ(collection.GetIndexOf(first), 0);
  EXPECT_EQ(collection.GetIndexOf(second), 2);
  EXPECT_EQ(collection.GetIndexOf(&outsider), -1);  // an equal value is not the element
  EXPECT_TRUE(collection.ElementExists(second));
  EXPECT_FALSE(collection.ElementExists(&outsider));
  EXPECT_EQ(collection.FindUserData(&tag), second);
  // Null is searched for like any other value, so the first element whose userData was never set
  // is found.
  EXPECT_EQ(collection.FindUserData(nullptr), first);
  EXPECT_EQ(collection.FindUserData(&outsider), nullptr);
  // Slots 0 and 3 hold the same pointer. Without this removal the destructor would delete the
  // element twice.
  EXPECT_TRUE(collection.DeleteItemAt(3));
}

TEST(CollectionTest, OwnsItsElements) {
  // Declared outside the inner block so that it outlives the collection, whose destructor still
  // counts into it.
  int destroyed = 0;
  {
    __FCCollection collection;
    collection.Add(new Number(1, &destroyed));
    collection.Add(nullptr);
    collection.Add(new Number(2, &destroyed));
    // Deletes the elements and sets their slots to null but keeps the slots. The destructor then
    // finds nothing to delete there a second time.
    collection._FreeElements();
    EXPECT_EQ(destroyed, 2);
    EXPECT_EQ(collection.GetCount(), 3);  // the caller resets the count
    EXPECT_EQ(collection.GetItemAt(0), nullptr);
    collection.Add(new Number(3, &destroyed));
  }
  // Two were freed by hand and one, added afterwards in slot 3, by the destructor. A higher number
  // would mean a double deletion.
  EXPECT_EQ(destroyed, 3);
}

}  // namespace
