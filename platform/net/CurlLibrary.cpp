/*
 * Fills a table of function pointers with libcurl's entry points, looked up by name at run time.
 * Curl() builds the table once through Open(), which starts from the stubs in kMissing and
 * overwrites them with the real functions. The result is all or nothing: one failed lookup gives
 * back the stubs alone, so callers can call through the table without null checks and meet an
 * ordinary libcurl failure.
 */
#include "platform/net/CurlLibrary.h"

#include "platform/core/Log.h"

#include "platform/os/SystemLibrary.h"

#include <string>

namespace plat {

namespace {

// Variadic, so ordinary functions rather than lambdas.
CURLcode NoSetopt(CURL*, CURLoption, ...) {
    return CURLE_FAILED_INIT;
}
// Writes nothing through the variadic argument, so a caller must give its output variable a value
// beforehand.
CURLcode NoGetinfo(CURL*, CURLINFO, ...) {
    return CURLE_FAILED_INIT;
}

// What every entry answers without the library.
const CurlLibrary kMissing = {
    [](long) { return CURLE_FAILED_INIT; },
    [] {},
    []() -> CURL* { return nullptr; },
    [](CURL*) {},
    &NoSetopt,
    &NoGetinfo,
    [](CURLcode) { return "libcurl is not available"; },
    [](void*) {},
    []() -> CURLM* { return nullptr; },
    [](CURLM*) { return CURLM_BAD_HANDLE; },
    [](CURLM*, CURL*) { return CURLM_BAD_HANDLE; },
    [](CURLM*, CURL*) { return CURLM_BAD_HANDLE; },
    [](CURLM*, int* running) {
        if (running)
            *running = 0;
        return CURLM_BAD_HANDLE;
    },
    [](CURLM*, int* left) -> CURLMsg* {
        // The null message ends a "while (msg = multi_info_read(...))" loop on its first test.
        if (left)
            *left = 0;
        return nullptr;
    },
    [](CURLMcode) { return "libcurl is not available"; },
    [](curl_slist*, const char*) -> curl_slist* { return nullptr; },
    [](curl_slist*) {},
    []() -> CURLU* { return nullptr; },
    [](CURLU*) {},
    [](CURLU*, CURLUPart, const char*, unsigned int) { return CURLUE_OUT_OF_MEMORY; },
    [](const CURLU*, CURLUPart, char**, unsigned int) { return CURLUE_OUT_OF_MEMORY; },
    false,
};

CurlLibrary Open() {
    SystemLibrary library("libcurl.so.4");
    CurlLibrary c = kMissing;
    library.Resolve("curl_global_init", c.global_init);
    library.Resolve("curl_global_cleanup", c.global_cleanup);
    library.Resolve("curl_easy_init", c.easy_init);
    library.Resolve("curl_easy_cleanup", c.easy_cleanup);
    library.Resolve("curl_easy_setopt", c.easy_setopt);
    library.Resolve("curl_easy_getinfo", c.easy_getinfo);
    library.Resolve("curl_easy_strerror", c.easy_strerror);
    library.Resolve("curl_free", c.free);
    library.Resolve("curl_multi_init", c.multi_init);
    library.Resolve("curl_multi_cleanup", c.multi_cleanup);
    library.Resolve("curl_multi_add_handle", c.multi_add_handle);
    library.Resolve("curl_multi_remove_handle", c.multi_remove_handle);
    library.Resolve("curl_multi_perform", c.multi_perform);
    library.Resolve("curl_multi_info_read", c.multi_info_read);
    library.Resolve("curl_multi_strerror", c.multi_strerror);
    library.Resolve("curl_slist_append", c.slist_append);
    library.Resolve("curl_slist_free_all", c.slist_free_all);
    library.Resolve("curl_url", c.url);
    library.Resolve("curl_url_cleanup", c.url_cleanup);
    library.Resolve("curl_url_set", c.url_set);
    library.Resolve("curl_url_get", c.url_get);
    // One check after all the lookups is enough, because nothing in the table is called before
    // this point.
    if (!library.Error().empty()) {
        // A mix of real and missing entries would hand out handles nothing can release.
        Log::Error("HTTP: " + library.Error() + "; every request will fail");
        return kMissing;
    }
    // Set only here, so the flag tells a working table from the stubs.
    c.loaded = true;
    return c;
}

} // namespace

// The static keeps a failed result too: the library is not tried again later in the process.
const CurlLibrary& Curl() {
    static const CurlLibrary library = Open();
    return library;
}

} // namespace plat
