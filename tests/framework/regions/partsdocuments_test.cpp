// Parts and documents: loading them from the host, and the scoped walks that switch the host's
// current part or document for each visit and always switch it back.
#include <memory>
#include <string>
#include <vector>

#include "boundary/tags.h"
#include "framework/data/string.h"
#include "framework/regions/documents.h"
#include "framework/regions/parts.h"
#include "hostcall/finalepdk.h"
#include "tests/framework/scorefixture.h"

namespace {

using finalehost::PartInfo;
using scoretests::LoggingHandler;

// Checks FCParts and FCDocuments against a simulated host: what LoadAll takes from it, and what
// ForEachWithScope makes current during a walk. The fixtures fill the host with three parts or
// three documents, and the tests load collections from it. Handlers built on LoggingHandler note
// or change the host's state from inside OnIterate, so what was current during a visit can be
// compared with what is current afterwards. A collection keeps what its last LoadAll found, so the
// host has to be set up before the load.
class PartsTest : public scoretests::ScoreFixture {
 protected:
  void SetUp() override {
    ScoreFixture::SetUp();
    Document().parts = {{0, "Score"}, {2, "Flute"}, {5, "Oboe"}};
    Document().currentPart = 2;
  }
};

// Notes the host's current part during each visit.
class PartWatcher : public LoggingHandler {
 public:
  std::vector<int16_t> currentDuringVisit;

 protected:
  void OnIterate(__FCBase*) override {
    currentDuringVisit.push_back(finalehost::Host::Current().CurrentDocument().currentPart);
  }
};

TEST_F(PartsTest, LoadAllTakesEveryPartOfTheCurrentDocument) {
  FCParts parts;
  parts.LoadAll();
  ASSERT_EQ(parts.GetCount(), 3);
  const int16_t expected[] = {0, 2, 5};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(parts.GetItemAt(i)->GetID(), expected[i]);
    EXPECT_EQ(parts.GetItemAt(i)->GetDocument(), Host().CurrentDocumentNumber());
    // -1 means that no part number is being kept for a later switch back; 0 could not say so, as
    // it is the score's own number.
    EXPECT_EQ(parts.GetItemAt(i)->GetSavedPartID(), -1);
  }
  // The host's current part is 2, which was loaded second and so sits at index 1.
  EXPECT_EQ(parts.GetCurrent(), parts.GetItemAt(1));

  // A second load replaces the contents: one part remains, not the three from before plus one.
  Document().parts = {{0, "Score"}};
  parts.LoadAll();
  ASSERT_EQ(parts.GetCount(), 1);
  EXPECT_EQ(parts.GetItemAt(0)->GetID(), 0);

  // A part listed twice makes the host's answers run in a circle: 0, 2, 0, 2, ...
  Document().parts = {{0, "Score"}, {2, "Flute"}, {0, "Score"}};
  // The load has to end once a number comes round again, or it would follow the circle forever.
  parts.LoadAll();
  EXPECT_EQ(parts.GetCount(), 2);
}

TEST_F(PartsTest, ScopedWalkMakesEachPartCurrentAndRestoresTheCurrentPart) {
  struct Case {
    int stopAt;
    // Counts the visits the handler answered with true. The visit that stops the walk is made but
    // not counted, so stopping on the second part gives 1 although two parts were visited.
    int expectedCount;
    std::vector<int16_t> visited;
  };
  const Case cases[] = {
      {0, 3, {0, 2, 5}},
      {2, 1, {0, 2}},  // the handler stops on the second part
      {1, 0, {0}},
  };
  for (const Case& c : cases) {
    // The rows that stop early end on part 2 or part 0, so finding 5 current afterwards proves a
    // switch back and not just a walk that ended there.
    Document().currentPart = 5;
    FCParts parts;
    parts.LoadAll();
    PartWatcher handler;
    handler.stopAt = c.stopAt;
    EXPECT_EQ(parts.ForEachWithScope(&handler), c.expectedCount);
    EXPECT_EQ(handler.currentDuringVisit, c.visited);
    EXPECT_EQ(Document().currentPart, 5);
    // The kept number is cleared again in the whole collection, also in parts the stopped walk did
    // not reach.
    for (int i = 0; i < parts.GetCount(); ++i) EXPECT_EQ(parts.GetItemAt(i)->GetSavedPartID(), -1);
  }
}

TEST_F(PartsTest, PartsOfAnotherDocumentAreVisitedWithoutSwitching) {
  FCParts parts;
  // Loading comes before AddDocument, which ties the parts to the first document and leaves them
  // foreign to the one that is current later.
  parts.LoadAll();
  Host().AddDocument(finalehost::Document{});  // now current, with only its score
  Host().ClearCallCounts();

  EXPECT_EQ(parts.GetCurrent(), nullptr);
  PartWatcher handler;
  EXPECT_EQ(parts.ForEachWithScope(&handler), 3);
  EXPECT_EQ(Host().CallCount("FX_SetCurrentPartID"), 0u);
  // The zeros are the new document's own current part, read three times: the walk visits the
  // foreign parts but leaves that value alone.
  EXPECT_EQ(handler.currentDuringVisit, (std::vector<int16_t>{0, 0, 0}));
}

TEST_F(PartsTest, NamesOnlyFromHostsThatKeepThem) {
  struct Case {
    uint32_t version;
    const char* name;
  };
  // The two versions are neighbours: 0x10FFFFFF is the last one that gets the fixed text, and
  // 0x11000000 the first whose host is asked for the name of part 2.
  const Case cases[] = {
      {0x10FFFFFF, "Not available (due to a bug)"},
      {0x11000000, "Flute"},
  };
  for (const Case& c : cases) {
    AnnounceVersion(c.version);
    FCPart part(2, Host().CurrentDocumentNumber());
    EXPECT_STREQ(part.GetName()->GetCString(), c.name);
  }
}

TEST_F(PartsTest, IdenticalBySameNumberInTheSameDocument) {
  FCPart flute(2, 1);
  FCPart same(2, 1);
  FCPart otherDocument(2, 3);
  FCPart oboe(5, 1);
  FCDocument notAPart(1);
  // Both numbers must agree and the other object must be a part too: (2, 1) matches a second (2,
  // 1), but not (2, 3), (5, 1) or a document.
  EXPECT_TRUE(flute.IsIdentical(&same));
  EXPECT_FALSE(flute.IsIdentical(&otherDocument));
  EXPECT_FALSE(flute.IsIdentical(&oboe));
  EXPECT_FALSE(flute.IsIdentical(&notAPart));
}

class DocumentsTest : public scoretests::ScoreFixture {
 protected:
  void SetUp() override {
    ScoreFixture::SetUp();
    Document().path = "/scores/one.musx";
    finalehost::Document second;
    second.path = "/scores/two.musx";
    Host().AddDocument(std::move(second));
    Host().AddDocument(finalehost::Document{});
    // The middle document is current, so a full walk from 1 to 3 ends on another one and has
    // something to restore.
    Host().SetCurrentDocument(2);
  }
};

// Writes a record into whatever document is current during each visit, and notes its number.
class DocumentEditor : public LoggingHandler {
 public:
  std::vector<int16_t> currentDuringVisit;

 protected:
  void OnIterate(__FCBase*) override {
    finalehost::Host& host = finalehost::Host::Current();
    currentDuringVisit.push_back(host.CurrentDocumentNumber());
    host.CurrentDocument().records.Put(tags::FourCharTag("TEST"), finalehost::ItemKey(1), {1, 2});
  }
};

TEST_F(DocumentsTest, LoadAllTakesTheOpenDocumentsWithTheirPaths) {
  FCDocuments documents;
  documents.LoadAll();
  ASSERT_EQ(documents.GetCount(), 3);
  const char* paths[] = {"/scores/one.musx", "/scores/two.musx", ""};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(documents.GetItemAt(i)->GetID(), i + 1);
    EXPECT_STREQ(documents.GetItemAt(i)->GetPath(), paths[i]);
  }
  // No document 9 is open. EXPECT_STREQ tells an empty string from a null pointer, so the path has
  // to be a real, empty text.
  FCDocument unknown(9);
  EXPECT_STREQ(unknown.GetPath(), "");
}

TEST_F(DocumentsTest, ScopedWalkMakesOneUndoStepPerDocumentAndRestoresTheCurrentOne) {
  struct Case {
    const char* undoText;
    int stopAt;
    int expectedCount;
    std::vector<int16_t> visited;
    // The title the host gives the undo step; without an undo text the walk supplies "Plug-in
    // Edit".
    const char* step;
  };
  const Case cases[] = {
      {"Transpose", 0, 3, {1, 2, 3}, "Transpose"},
      {nullptr, 2, 1, {1, 2}, "Plug-in Edit"},  // stopped on the second: its edit is kept
  };
  for (const Case& c : cases) {
    // Sets the host up afresh for each row; otherwise the steps and records of the first row would
    // still be there when the second expects document 3 to be untouched.
    SetUp();
    FCDocuments documents;
    documents.LoadAll();
    DocumentEditor handler;
    handler.stopAt = c.stopAt;
    EXPECT_EQ(documents.ForEachWithScope(&handler, c.undoText), c.expectedCount);
    EXPECT_EQ(handler.currentDuringVisit, c.visited);
    EXPECT_EQ(Host().CurrentDocumentNumber(), 2);
    EXPECT_TRUE(Host().OpenEdits().empty());
    for (int16_t number = 1; number <= 3; ++number) {
      const finalehost::Document& document = *Host().FindDocument(number);
      // The walk goes in number order, so the visited documents are the first ones: with {1, 2}
      // visited, documents 1 and 2 have a step and a record, and 3 has neither.
      const bool visited = number <= static_cast<int16_t>(c.visited.size());
      EXPECT_EQ(document.undoSteps, visited ? std::vector<std::string>{c.step}
                                            : std::vector<std::string>{});
      EXPECT_EQ(document.records.Find(tags::FourCharTag("TEST"), finalehost::ItemKey(1)) != nullptr,
                visited);
    }
    for (int i = 0; i < documents.GetCount(); ++i) {
      // For documents 0 means that nothing is kept, as their numbers start at 1.
      EXPECT_EQ(documents.GetItemAt(i)->GetSavedDocument(), 0);
    }
  }
}

// A handler that makes another document current during its visit.
class DocumentSwitcher : public LoggingHandler {
 protected:
  void OnIterate(__FCBase*) override {
    finalehost::Host& host = finalehost::Host::Current();
    // The write comes before the switch, so the change lands in the visited document and not in
    // document 3.
    host.CurrentDocument().records.Put(tags::FourCharTag("TEST"), finalehost::ItemKey(1), {1});
    FX_SetCurrentEnigmaDocument(3, FINALE_FRAMEWORK_VERSION);
  }
};

TEST_F(DocumentsTest, TheStepStaysWithTheVisitedDocumentWhateverTheHandlerMadeCurrent) {
  FCDocuments documents;
  documents.LoadAll();
  // The test takes over the object before it leaves the collection, and frees it at the end.
  std::unique_ptr<__FCBase> third(documents.GetItemAt(2));
  documents.DeleteItemAt(2);  // the handler's target is not visited itself
  DocumentSwitcher handler;
  EXPECT_EQ(documents.ForEachWithScope(&handler, "Switch"), 2);
  EXPECT_EQ(Host().FindDocument(1)->undoSteps, std::vector<std::string>{"Switch"});
  EXPECT_EQ(Host().FindDocument(2)->undoSteps, std::vector<std::string>{"Switch"});
  // Document 3 was current each time the handler returned, so a walk that closed its edit in the
  // current document would have put the step here.
  EXPECT_TRUE(Host().FindDocument(3)->undoSteps.empty());
  EXPECT_EQ(Host().CurrentDocumentNumber(), 2);
}

TEST_F(DocumentsTest, AnEmptyCollectionOpensNoEdit) {
  FCDocuments documents;
  DocumentEditor handler;
  Host().ClearCallCounts();
  EXPECT_EQ(documents.ForEachWithScope(&handler, "Nothing"), 0);
  EXPECT_EQ(Host().CallCount("FX_StartFinaleEdit"), 0u);
  // The log also holds PreProcess and PostProcess, so an empty one shows that the handler was not
  // called at all.
  EXPECT_TRUE(handler.log.empty());
}

}  // namespace
