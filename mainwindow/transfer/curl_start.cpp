#include "mainwindow/transfer/curl_start.h"

#include <curl/curl.h>
#include <libssh2.h>

namespace transfer {

bool StartCurl() {
  static const bool started = [] {
    // A failure here leaves libssh2 to libcurl's start, which then reports it.
    libssh2_init(LIBSSH2_INIT_NO_CRYPTO);
    return curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
  }();
  return started;
}

}  // namespace transfer
