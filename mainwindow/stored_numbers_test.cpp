// A number stored as text reads the same wherever the suite reads one: the number of
// an entry in its key, the pulse of the STATUS registry and the scan count.
#include <gtest/gtest.h>

#include <string>

#include "databank/data.h"
#include "mainwindow/indexer.h"
#include "mainwindow/test_fixture.h"
#include "status/status.h"

namespace {

using testing_support::IndexerTest;

class StoredNumbersTest : public IndexerTest {};

TEST_F(StoredNumbersTest, KeysThePulseAndTheScanCountReadOddTextAlike) {
  struct Case {
    std::string text;
    int32_t number;
  };
  const Case cases[] = {
      {"1 2", 1}, {"2D1", 2}, {"1e3", 1}, {"&H10", 0},      {"+3.5", 4}, {"-2", -2},
      {"0.4", 0}, {".5", 0},  {"7.", 7},  {"12 beats", 12}, {"2.5", 2},  {"33000", 33000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("[" + c.text + "]");
    ResetModules();
    EXPECT_EQ(Data::TrailingNumber("File" + c.text), c.number);

    tree.Write("C:\\Temp\\STATUS", "Pulse=" + c.text + "\r\n");
    EXPECT_EQ(STATUS::RetrievePulse(), c.number == 0 ? 1000 : c.number);

    tree.Write("C:\\Prog\\URL list", "Number of entries=" + c.text + "\r\n");
    tree.Write("C:\\Prog\\Databank.loc", "URL list=C:\\Prog\\URL list\r\n");
    Window::Indexer indexer(window, fetcher);
    indexer.Load();
    EXPECT_EQ(indexer.scanCount(), c.number);
  }
}

}  // namespace
