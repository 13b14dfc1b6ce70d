// The transfer bounds a scan runs under, read from the environment.
#pragma once

#include "mainwindow/transfer/fetch_options.h"

namespace Window {

// Further tries of a fetch that failed for a reason that may pass: a scan of many pages
// outlasts a moment's overload or restart of a server, and a dead one costs two waits.
inline constexpr int kDefaultRetries = 2;

// The transfer bounds and retries, with those that ZEL_HTTP_CONNECT_TIMEOUT, ZEL_HTTP_TIMEOUT,
// ZEL_HTTP_MAX_TIME (whole seconds) and ZEL_HTTP_MAX_BODY (bytes) set in place of the
// defaults.
transfer::FetchOptions FetchOptionsFromEnvironment();

}  // namespace Window
