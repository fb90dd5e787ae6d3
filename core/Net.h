#pragma once

// libcurl's process-wide set-up, shared by everything that talks to a server (mail, the update
// check, downloads).
namespace net {

// Initialises libcurl once for the whole program; safe to call from any thread, every time before a
// transfer. curl_global_init is not thread-safe itself, so no other code may call it.
void curlReady();

} // namespace net
