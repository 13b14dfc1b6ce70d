#include "mainwindow/address_check.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "databank/data.h"
#include "mainwindow/test_fixture.h"

namespace {

TEST(RefusalOfTest, TakesHttpAndHttpsAddresses) {
  for (const char* address : {"http://h/", "https://h/page?x=1", "http://127.0.0.1:8080/a b"}) {
    EXPECT_EQ(Window::RefusalOf(address), std::nullopt) << address;
  }
}

TEST(RefusalOfTest, RefusesOtherAddressesWithAReason) {
  struct Case {
    const char* address;
    const char* reason;
  };
  const Case cases[] = {
      {"ftp://h/", "not an http:// or https:// address"},
      {"h/page", "not an http:// or https:// address"},
      {"HTTPX://h", "not an http:// or https:// address"},
      {"file:///etc/passwd", "not an http:// or https:// address"},
      {"http://", "no host after http://"},
      {"https://", "no host after https://"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Window::RefusalOf(c.address), std::optional<std::string>(c.reason)) << c.address;
  }
}

class AddAddressesTest : public testing_support::IndexerTest {
 protected:
  AddAddressesTest() { Window::Indexer(window, fetcher).Load(); }
};

TEST_F(AddAddressesTest, AppendsTheAcceptedAndTellsWhyTheOthersWereRefused) {
  Window::AppendToAddressList({"http://h/0"});
  Window::AddedAddresses added = Window::AddAddresses("http://h/1, ftp://h/2\r\n  https://h/3 \n\nnope,");
  EXPECT_EQ(added.accepted, (std::vector<std::string>{"http://h/1", "https://h/3"}));
  ASSERT_EQ(added.refused.size(), 2u);
  EXPECT_EQ(added.refused[0].address, "ftp://h/2");
  EXPECT_EQ(added.refused[1].address, "nope");
  EXPECT_EQ(added.refused[1].reason, "not an http:// or https:// address");
  EXPECT_EQ(added.listLength, 3);
  EXPECT_EQ(ListEntries("URL list"), (std::vector<std::string>{"http://h/0", "http://h/1", "https://h/3"}));
  EXPECT_EQ(Data::Query("C:\\Prog\\URL list", "Number of entries"), "3");
}

TEST_F(AddAddressesTest, WithNothingAcceptedTheListStaysAsItIs) {
  Window::AppendToAddressList({"http://h/0"});
  std::string before = tree.Read("C:\\Prog\\URL list");
  for (const char* text : {"", " , \n", "mailto:a@b"}) {
    SCOPED_TRACE(text);
    Window::AddedAddresses added = Window::AddAddresses(text);
    EXPECT_TRUE(added.accepted.empty());
    EXPECT_EQ(added.listLength, 0);
    EXPECT_EQ(tree.Read("C:\\Prog\\URL list"), before);
  }
}

}  // namespace
