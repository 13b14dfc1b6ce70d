// libcurl's start, once per process.
#pragma once

namespace transfer {

// Starts libcurl; false when it cannot be used. libcurl starts libssh2 with it, for the
// ssh schemes that a fetch never allows, and libssh2 would start OpenSSL's ciphers,
// digests and engines: over a megabyte of every scan's peak memory, as TLS runs on
// GnuTLS. libssh2 is started first without them, so that libcurl's start only counts it.
bool StartCurl();

}  // namespace transfer
