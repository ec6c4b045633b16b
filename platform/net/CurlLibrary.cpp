#include "platform/net/CurlLibrary.h"

#include "platform/core/Log.h"

#include <dlfcn.h>

#include <string>

namespace plat {

namespace {

// Variadic, so ordinary functions rather than lambdas.
CURLcode NoSetopt(CURL*, CURLoption, ...) {
    return CURLE_FAILED_INIT;
}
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

template <typename F> bool Resolve(void* handle, const char* name, F& into, std::string& missing) {
    if (void* p = dlsym(handle, name)) {
        into = reinterpret_cast<F>(p);
        return true;
    }
    missing += missing.empty() ? name : std::string(", ") + name;
    return false;
}

CurlLibrary Open() {
    void* handle = dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* why = dlerror();
        Log::Error(std::string("HTTP: libcurl cannot be loaded (") + (why ? why : "unknown") +
                   "); every request will fail");
        return kMissing;
    }
    CurlLibrary c = kMissing;
    std::string missing;
    Resolve(handle, "curl_global_init", c.global_init, missing);
    Resolve(handle, "curl_global_cleanup", c.global_cleanup, missing);
    Resolve(handle, "curl_easy_init", c.easy_init, missing);
    Resolve(handle, "curl_easy_cleanup", c.easy_cleanup, missing);
    Resolve(handle, "curl_easy_setopt", c.easy_setopt, missing);
    Resolve(handle, "curl_easy_getinfo", c.easy_getinfo, missing);
    Resolve(handle, "curl_easy_strerror", c.easy_strerror, missing);
    Resolve(handle, "curl_free", c.free, missing);
    Resolve(handle, "curl_multi_init", c.multi_init, missing);
    Resolve(handle, "curl_multi_cleanup", c.multi_cleanup, missing);
    Resolve(handle, "curl_multi_add_handle", c.multi_add_handle, missing);
    Resolve(handle, "curl_multi_remove_handle", c.multi_remove_handle, missing);
    Resolve(handle, "curl_multi_perform", c.multi_perform, missing);
    Resolve(handle, "curl_multi_info_read", c.multi_info_read, missing);
    Resolve(handle, "curl_multi_strerror", c.multi_strerror, missing);
    Resolve(handle, "curl_slist_append", c.slist_append, missing);
    Resolve(handle, "curl_slist_free_all", c.slist_free_all, missing);
    Resolve(handle, "curl_url", c.url, missing);
    Resolve(handle, "curl_url_cleanup", c.url_cleanup, missing);
    Resolve(handle, "curl_url_set", c.url_set, missing);
    Resolve(handle, "curl_url_get", c.url_get, missing);
    if (!missing.empty()) {
        // A mix of real and missing entries would hand out handles nothing can release.
        Log::Error("HTTP: libcurl lacks " + missing + "; every request will fail");
        return kMissing;
    }
    c.loaded = true;
    return c;
}

} // namespace

const CurlLibrary& Curl() {
    static const CurlLibrary library = Open();
    return library;
}

} // namespace plat
