#include "mainwindow/transfer/curl_start.h"

#include <curl/curl.h>
#include <openssl/ssl.h>

namespace transfer {

bool StartCurl() {
  static const bool started = [] {
    // OpenSSL's first start decides on its texts for every later one, libcurl's too;
    // its configuration still loads as before.
    OPENSSL_init_ssl(OPENSSL_INIT_NO_LOAD_SSL_STRINGS | OPENSSL_INIT_NO_LOAD_CRYPTO_STRINGS, nullptr);
    return curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
  }();
  return started;
}

}  // namespace transfer
