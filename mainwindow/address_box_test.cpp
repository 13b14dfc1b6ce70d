/*
 * Checks the splitting of the box's text against a table of texts and the addresses expected from
 * each.
 */
#include "mainwindow/address_box.h"

#include <gtest/gtest.h>

namespace {

using Addresses = std::vector<std::string>;

TEST(AddressBoxTest, SeparatorsSplitAndBlankPiecesDrop) {
  struct Case {
    const char* text;
    Addresses addresses;
  };
  // CR LF counts as two separators, and the empty piece between them drops out like the one in
  // "c,,".
  const Case cases[] = {
      {"", {}},
      {",", {}},
      {"a,", {"a"}},
      {"a", {}},  // no separator after it
      {"a, b\r\n c,,\r\n,", {"a", "b", "c"}},
      {"a\nb\rc,", {"a", "b", "c"}},
      {"  ,  ,\r\n,", {}},
      {" two words ,", {"two words"}},
      {"\ta\t,", {"\ta\t"}},  // only blanks are trimmed
      {"http://h/p?x=1,y,", {"http://h/p?x=1", "y"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Window::SplitAddressBox(c.text), c.addresses) << "text: [" << c.text << "]";
  }
}

}  // namespace
