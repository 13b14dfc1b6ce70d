/*
 * Holds CheckAddress to two tables, one of addresses it must accept and one of words it must
 * refuse. An AddressCheck carries the stored address or the reason in the same text field, so both
 * tests look at accepted first and then at text, which must match whole in the first test and
 * contain a telling part in the second.
 */
#include "mainwindow/address_rules.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Window::AddressCheck;
using Window::CheckAddress;

TEST(AddressRulesTest, AcceptsWhatAScanCanFetch) {
  struct Case {
    std::string typed;
    std::string stored;
  };
  const std::vector<Case> cases = {
      {"http://example.test/a", "http://example.test/a"},
      {"HTTPS://Example.test/", "HTTPS://Example.test/"},
      {"  http://h/a b  ", "http://h/a b"},
      {"http://user@h:8080/x?q=1,2", "http://user@h:8080/x?q=1,2"},
      {"127.0.0.1:18080/page1.html", "http://127.0.0.1:18080/page1.html"},
      {"localhost:8080", "http://localhost:8080"},
      {"example.test/", "http://example.test/"},
      {"www.example.test/a/b.html?x=1", "http://www.example.test/a/b.html?x=1"},
      {"[::1]:8080/a", "http://[::1]:8080/a"},
  };
  for (const Case& c : cases) {
    AddressCheck check = CheckAddress(c.typed);
    EXPECT_TRUE(check.accepted) << "[" << c.typed << "] " << check.text;
    EXPECT_EQ(check.text, c.stored) << "[" << c.typed << "]";
  }
}

TEST(AddressRulesTest, RefusesWhatAScanCannotFetchAndSaysWhy) {
  struct Case {
    std::string typed;
    std::string why;  // a part of the reason
  };
  const std::vector<Case> cases = {
      {"", "empty"},
      {"   ", "empty"},
      {"mailto:x@y", "cannot fetch mailto:"},
      {"zel:///C:\\Prog\\page.html", "cannot fetch zel:"},
      {"file:///etc/passwd", "cannot fetch file:"},
      {"ftp://h/a", "cannot fetch ftp:"},
      {"http:/h/a", "no // after http:"},
      {"http://", "no host"},
      {"https:///path", "no host"},
      {"page.html", "--local"},
      {"example.test", "http:// or https://"},
      {"C:\\pages\\a.html", "cannot fetch c:"},
      {"./page.html", "--local"},
      {"/var/www/a.html", "--local"},
      {"h\\a/b", "--local"},
      {"-h/a", "not a web address"},
      {"host:80x/a", "http:// or https://"},
      {"[::1/a", "not a web address"},
      {"http://h/\x1b[2J", "control character 0x1B"},
      {"http://h/\tb", "control character 0x09"},
      {"http://h/\x7f", "control character 0x7F"},
      {"http://h/a\nhttp://h/b", "control character 0x0A"},
  };
  for (const Case& c : cases) {
    AddressCheck check = CheckAddress(c.typed);
    EXPECT_FALSE(check.accepted) << "[" << c.typed << "] stored as " << check.text;
    EXPECT_NE(check.text.find(c.why), std::string::npos) << "[" << c.typed << "] " << check.text;
  }
}

}  // namespace
