// libcurl's start, once per process.
#pragma once

namespace transfer {

// Starts libcurl; false when it cannot be used. libcurl starts OpenSSL with it whatever
// it is asked, so a scan of http:// addresses pays for OpenSSL's start as well: of
// that, OpenSSL's error texts are left out (half a megabyte of every scan's peak), as a
// failure is told by libcurl's code and OpenSSL's texts are never shown.
bool StartCurl();

}  // namespace transfer
