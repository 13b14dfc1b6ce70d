#include "project/lookup_reuse.h"

#include "databank/data.h"
#include "platform/host.h"
#include "status/status.h"

namespace Org {

namespace {

thread_local LookupReuse* innermost = nullptr;

// Whether lookups may be left out: the logs keep every one, and with the cache off
// every read goes to the file.
bool EveryLookupWanted() { return Data::ioLogOn() || Data::noCache(); }

}  // namespace

LookupReuse::LookupReuse(double maxAgeSeconds) : maxAgeSeconds_(maxAgeSeconds), outer_(innermost) {
  innermost = this;
}

LookupReuse::~LookupReuse() { innermost = outer_; }

bool MayReuseCheck(double checkedAt) {
  if (innermost == nullptr || EveryLookupWanted()) return false;
  return platform::host().ElapsedSeconds() - checkedAt < innermost->maxAgeSeconds_;
}

std::string LocalIdForAddresses() {
  LookupReuse* reuse = innermost;
  if (reuse == nullptr || EveryLookupWanted() || STATUS::statusLogOn()) return STATUS::RetrieveLocalId();
  if (reuse->localId_ && MayReuseCheck(reuse->localIdReadAt_)) return *reuse->localId_;
  // Taken before the read: a change during it is seen by the next one.
  reuse->localIdReadAt_ = platform::host().ElapsedSeconds();
  reuse->localId_ = STATUS::RetrieveLocalId();
  return *reuse->localId_;
}

}  // namespace Org
