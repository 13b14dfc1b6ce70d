// libcurl easy handles kept from one fetch for the next: a handle whose fetch ended
// serves a later one with the options that every fetch shares already set, sparing
// the making, setting up and freeing of a handle per page. Connections stay in the
// multi handle's cache. A handle handed back keeps nothing that only its fetch set.
#pragma once

#include <curl/curl.h>

#include <vector>

#include "mainwindow/transfer/fetch_options.h"

namespace transfer {

class EasyHandles {
 public:
  explicit EasyHandles(const FetchOptions& options) : options_(options) {}
  ~EasyHandles();
  EasyHandles(const EasyHandles&) = delete;
  EasyHandles& operator=(const EasyHandles&) = delete;

  // A handle with the shared options set, to which the fetch adds its address, its
  // request headers and where its data goes; null when libcurl cannot make one.
  CURL* Take();
  // Takes back a handle that no multi handle holds any more (null is ignored).
  void Give(CURL* handle);

 private:
  bool ConfigureShared(CURL* handle) const;

  const FetchOptions options_;
  std::vector<CURL*> kept_;
};

}  // namespace transfer
