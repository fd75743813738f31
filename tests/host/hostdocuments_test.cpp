// The host's current document: the one under the current number, and the first document when
// no document has that number (any more).
#include <gtest/gtest.h>

#include "host/host.h"

namespace {

using finalehost::Document;
using finalehost::Host;

TEST(HostDocuments, TheCurrentDocumentIsTheOneUnderTheCurrentNumber) {
  Host& host = Host::Current();
  host.Reset();
  Document& first = host.CurrentDocument();
  Document& second = host.AddDocument(Document{});
  EXPECT_EQ(&host.CurrentDocument(), &second);
  host.SetCurrentDocument(first.number);
  EXPECT_EQ(&host.CurrentDocument(), &first);
  host.SetCurrentDocument(second.number);
  EXPECT_EQ(&host.CurrentDocument(), &second);

  // Renumbered, the document is no longer the current one; the first document stands in.
  second.number = 9;
  EXPECT_EQ(&host.CurrentDocument(), &first);
  host.SetCurrentDocument(9);
  EXPECT_EQ(&host.CurrentDocument(), &second);
  host.Reset();
  EXPECT_EQ(host.Documents().size(), 1u);
  EXPECT_EQ(&host.CurrentDocument(), host.Documents().front().get());
}

}  // namespace
