#include "platform/folder_names.h"

#include <dirent.h>

#include <cstdint>
#include <deque>
#include <list>
#include <mutex>
#include <utility>
#include <vector>

#include "platform/hash_index.h"
#include "platform/stat_reuse.h"
#include "platform/winpath.h"

namespace platform::detail {

namespace {

struct FolderIdentity {
  dev_t device = 0;
  ino_t inode = 0;
  int64_t mtimeSeconds = 0;
  int64_t mtimeNanos = 0;
  bool operator==(const FolderIdentity&) const = default;
  static FolderIdentity Of(const struct stat& st) {
    return {st.st_dev, st.st_ino, static_cast<int64_t>(st.st_mtim.tv_sec),
            static_cast<int64_t>(st.st_mtim.tv_nsec)};
  }
};

// A folder's names, each once, found case-blind. Thousands of them in a scan's folder:
// they sit in a deque, and the table holds a hash and a place for each.
class Listing {
 public:
  FolderIdentity identity;

  void Add(const std::string& name) {
    const uint64_t hash = CaseBlindHash(name);
    if (places_.Any(hash, [&](uint32_t place) { return names_[place] == name; })) return;
    uint32_t place;
    if (freePlaces_.empty()) {
      place = static_cast<uint32_t>(names_.size());
      names_.push_back(name);
    } else {
      place = freePlaces_.back();
      freePlaces_.pop_back();
      names_[place] = name;
    }
    places_.Add(hash, place);
  }

  void Remove(const std::string& name) {
    std::optional<uint32_t> removed;
    places_.Remove(CaseBlindHash(name), [&](uint32_t place) {
      if (names_[place] == name) removed = place;
      return removed.has_value();
    });
    if (!removed) return;
    std::string().swap(names_[*removed]);
    freePlaces_.push_back(*removed);
  }

  // The smallest stored name that equals name without regard to case.
  std::optional<std::string> Find(const std::string& name) const {
    const std::string* smallest = nullptr;
    places_.Any(CaseBlindHash(name), [&](uint32_t place) {
      const std::string& stored = names_[place];
      if (EqualsIgnoringCase(stored, name) && (smallest == nullptr || stored < *smallest)) {
        smallest = &stored;
      }
      return false;
    });
    if (smallest == nullptr) return std::nullopt;
    return *smallest;
  }

 private:
  std::deque<std::string> names_;  // "" where a name was removed; grows without moving
  std::vector<uint32_t> freePlaces_;
  HashIndex<uint32_t> places_;
};

constexpr size_t kFoldersListed = 16;

std::mutex listingsMutex;
std::list<std::pair<std::string, Listing>> listings;  // by folder, latest used first

Listing* ListingOf(const std::string& folder) {
  for (auto it = listings.begin(); it != listings.end(); ++it) {
    if (it->first != folder) continue;
    listings.splice(listings.begin(), listings, it);
    return &listings.front().second;
  }
  return nullptr;
}

std::optional<Listing> ReadListing(const std::string& folder, const struct stat& folderStat) {
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return std::nullopt;
  Listing listing;
  while (dirent* entry = ::readdir(dir)) listing.Add(entry->d_name);
  struct stat after {};
  bool unchanged =
      ::fstat(::dirfd(dir), &after) == 0 && FolderIdentity::Of(after) == FolderIdentity::Of(folderStat);
  ::closedir(dir);
  // A folder that changed while it was read is listed again by the next lookup.
  listing.identity = unchanged ? FolderIdentity::Of(folderStat) : FolderIdentity{};
  return listing;
}

std::string FolderOf(const std::string& hostPath) {
  size_t slash = hostPath.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : hostPath.substr(0, slash);
}

std::string NameOf(const std::string& hostPath) { return hostPath.substr(hostPath.find_last_of('/') + 1); }

// A listed folder about to be changed by this process: whether its listing was
// current just before.
struct PendingChange {
  std::string folder;
  bool current = false;
};

std::optional<PendingChange> Pending(const std::string& hostPath) {
  if (hostPath.empty()) return std::nullopt;
  std::string folder = FolderOf(hostPath);
  Listing* listing = ListingOf(folder);
  if (listing == nullptr) return std::nullopt;
  struct stat st {};
  bool current = NewFolderStat(folder, st) && FolderIdentity::Of(st) == listing->identity;
  return PendingChange{folder, current};
}

void Settle(const PendingChange& pending, const std::string& removed, const std::string& added, bool done) {
  Listing* listing = ListingOf(pending.folder);
  // A change that failed leaves the folder as it was, or as another program made it,
  // which the next lookup sees.
  if (listing == nullptr || !done) return;
  struct stat st {};
  if (!pending.current || !NewFolderStat(pending.folder, st)) {
    listing->identity = {};
    return;
  }
  if (!removed.empty() && FolderOf(removed) == pending.folder) listing->Remove(NameOf(removed));
  if (!added.empty() && FolderOf(added) == pending.folder) listing->Add(NameOf(added));
  listing->identity = FolderIdentity::Of(st);
}

bool ChangeNoted(const std::string& removed, const std::string& added, const std::function<bool()>& change) {
  const bool done = change();
  if (!removed.empty()) NoteOwnEntryChange(removed);
  if (!added.empty()) NoteOwnEntryChange(added);
  return done;
}

}  // namespace

std::optional<std::string> FindInFolder(const std::string& folder, const struct stat& folderStat,
                                        const std::string& name) {
  std::lock_guard<std::mutex> lock(listingsMutex);
  Listing* listing = ListingOf(folder);
  if (listing == nullptr || !(listing->identity == FolderIdentity::Of(folderStat))) {
    std::optional<Listing> read = ReadListing(folder, folderStat);
    if (!read) return std::nullopt;
    if (listing == nullptr) {
      if (listings.size() >= kFoldersListed) listings.pop_back();
      listings.emplace_front(folder, Listing{});
      listing = &listings.front().second;
    }
    *listing = std::move(*read);
  }
  return listing->Find(name);
}

bool ChangeFolders(const std::string& removed, const std::string& added,
                   const std::function<bool()>& change) {
  std::unique_lock<std::mutex> lock(listingsMutex);
  if (listings.empty()) {
    lock.unlock();
    return ChangeNoted(removed, added, change);
  }
  std::optional<PendingChange> first = Pending(removed);
  // A rename within one folder changes one listing: one look at the folder serves.
  const bool oneFolder = !removed.empty() && !added.empty() && FolderOf(removed) == FolderOf(added);
  std::optional<PendingChange> second = oneFolder ? std::nullopt : Pending(added);
  bool done = ChangeNoted(removed, added, change);
  if (first) Settle(*first, removed, added, done);
  if (second) Settle(*second, removed, added, done);
  return done;
}

void ForgetFolderListings() {
  std::lock_guard<std::mutex> lock(listingsMutex);
  listings.clear();
}

}  // namespace platform::detail
