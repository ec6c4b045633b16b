// libcurl, opened with dlopen the first time a transfer is made: a start that fetches nothing
// maps none of it, nor the TLS, Kerberos, LDAP and SSH libraries it pulls in (about 5 MB of a
// window's resident size). Only the transfer code in platform/net calls through this table.
#pragma once

#include <curl/curl.h>

namespace plat {

// The libcurl functions platform/net uses. When the library cannot be opened (logged once),
// every entry answers as a failure: no handle, an error code, an empty string.
struct CurlLibrary {
    CURLcode (*global_init)(long flags);
    void (*global_cleanup)();
    CURL* (*easy_init)();
    void (*easy_cleanup)(CURL* easy);
    CURLcode (*easy_setopt)(CURL* easy, CURLoption option, ...);
    CURLcode (*easy_getinfo)(CURL* easy, CURLINFO info, ...);
    const char* (*easy_strerror)(CURLcode code);
    void (*free)(void* p);
    CURLM* (*multi_init)();
    CURLMcode (*multi_cleanup)(CURLM* multi);
    CURLMcode (*multi_add_handle)(CURLM* multi, CURL* easy);
    CURLMcode (*multi_remove_handle)(CURLM* multi, CURL* easy);
    CURLMcode (*multi_perform)(CURLM* multi, int* running);
    CURLMsg* (*multi_info_read)(CURLM* multi, int* left);
    const char* (*multi_strerror)(CURLMcode code);
    curl_slist* (*slist_append)(curl_slist* list, const char* text);
    void (*slist_free_all)(curl_slist* list);
    CURLU* (*url)();
    void (*url_cleanup)(CURLU* url);
    CURLUcode (*url_set)(CURLU* url, CURLUPart part, const char* text, unsigned int flags);
    CURLUcode (*url_get)(const CURLU* url, CURLUPart part, char** text, unsigned int flags);

    bool loaded = false;
};

// The table, opened on the first call (thread-safe); it stays open for the process.
const CurlLibrary& Curl();

} // namespace plat
