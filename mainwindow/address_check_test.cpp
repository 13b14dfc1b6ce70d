/*
 * Feeds mixed and unusable input to AddAddresses and checks both the returned result and the
 * address list as stored. Each test first puts one address into the list, so that appending can be
 * told from replacing, and an untouched list from an empty one.
 */
#include "mainwindow/address_check.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "databank/data.h"
#include "mainwindow/address_rules.h"
#include "mainwindow/test_fixture.h"

namespace {

class AddAddressesTest : public testing_support::IndexerTest {
 protected:
  AddAddressesTest() { Window::Indexer(window, fetcher).Load(); }
};

TEST_F(AddAddressesTest, AppendsTheAcceptedAndTellsWhyTheOthersWereRefused) {
  Window::AppendToAddressList({"http://h/0"});
  // The rules of `tarnwick add`: a web address without a scheme gets http://.
  Window::AddedAddresses added =
      Window::AddAddresses("http://h/1, ftp://h/2\r\n  https://h/3 \n\nnope,127.0.0.1:8080/a,");
  EXPECT_EQ(added.accepted,
            (std::vector<std::string>{"http://h/1", "https://h/3", "http://127.0.0.1:8080/a"}));
  ASSERT_EQ(added.refused.size(), 2u);
  EXPECT_EQ(added.refused[0].address, "ftp://h/2");
  EXPECT_EQ(added.refused[0].reason, Window::CheckAddress("ftp://h/2").text);
  EXPECT_EQ(added.refused[1].address, "nope");
  EXPECT_NE(added.refused[1].reason.find("addresses need http:// or https://"), std::string::npos);
  // One address was there before and three were accepted, so the length is 4; the two refused ones
  // do not count.
  EXPECT_EQ(added.listLength, 4);
  EXPECT_EQ(ListEntries("URL list"),
            (std::vector<std::string>{"http://h/0", "http://h/1", "https://h/3", "http://127.0.0.1:8080/a"}));
  EXPECT_EQ(Data::Query("C:\\Prog\\URL list", "Number of entries"), "4");
}

TEST_F(AddAddressesTest, WithNothingAcceptedTheListStaysAsItIs) {
  Window::AppendToAddressList({"http://h/0"});
  std::string before = tree.Read("C:\\Prog\\URL list");
  // Nothing typed, only separators and blanks, and one address that is refused: each leaves
  // nothing to append.
  for (const char* text : {"", " , \n", "mailto:a@b"}) {
    SCOPED_TRACE(text);
    Window::AddedAddresses added = Window::AddAddresses(text);
    EXPECT_TRUE(added.accepted.empty());
    EXPECT_EQ(added.listLength, 0);
    EXPECT_EQ(tree.Read("C:\\Prog\\URL list"), before);
  }
}

}  // namespace
