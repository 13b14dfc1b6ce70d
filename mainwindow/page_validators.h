// The validators of stored pages, so a refresh can ask each server only for pages
// that changed. They live in a side file of this program's own in the program
// directory, "Page validators.txt", which no other program of the suite reads; only
// a refresh writes it. A line per page: entry number, page length, address, ETag and
// Last-Modified, separated by tabs. Validators apply only while the page's address
// and length are those they were recorded with, so a page that another scan or
// program replaced is fetched whole.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "mainwindow/transfer/validators.h"

namespace Window {

inline constexpr char kValidatorsFile[] = "Page validators.txt";

class PageValidators {
 public:
  // Reads the side file at the host path; a missing or unreadable one holds nothing.
  void Load(const std::string& hostPath);
  // Writes the side file whole under a temporary name and renames it into place;
  // false when it could not be written. Nothing happens when nothing changed.
  bool Save();

  // The validators recorded for the entry, empty when none fit its address and length.
  transfer::Validators Find(int32_t entry, const std::string& url, int64_t length) const;
  // Records what the page stored for the entry came with; validators that cannot be
  // kept in a line (a tab or line end in them) are forgotten instead.
  void Put(int32_t entry, const std::string& url, const transfer::Validators& validators, int64_t length);

 private:
  struct Record {
    int64_t length = 0;
    std::string url;
    transfer::Validators validators;
    bool operator==(const Record&) const = default;
  };

  std::string hostPath_;
  std::map<int32_t, Record> records_;
  bool changed_ = false;
};

}  // namespace Window
