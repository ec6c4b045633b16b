/*
 * Fetches one file over HTTP into a part file and renames it into place once its size and optional
 * SHA-256 fit. The constructor either settles the matter from the part file on disk or prepares a
 * curl handle; Poll() then drives it, and curl calls OnHeader and OnBody from inside that call.
 * OnHeader records status and sizes, the first OnBody uses them through BeginBody to append or
 * start over, and Finish hands a completed transfer to Verify. Callbacks can only stop curl by
 * their return value, so they leave the cause in abortReason for Finish to read.
 */
#include "platform/net/FileDownload.h"

#include "platform/core/Log.h"

#include "platform/net/CurlLibrary.h"
#include "platform/net/Sha256.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace plat {

namespace {

using Clock = std::chrono::steady_clock;

std::string Lower(std::string s) {
    for (char& c : s)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// A missing or unreadable file gives -1, which keeps it apart from an empty one of 0 bytes.
int64_t FileSize(const std::string& path) {
    std::error_code ec;
    auto size = std::filesystem::file_size(path, ec);
    return ec ? -1 : int64_t(size);
}

} // namespace

// Curl keeps raw pointers to this object and to curlError, so it must stay at one address until
// the easy handle is cleaned up.
struct FileDownload::Impl {
    FileDownloadRequest request;
    std::string part;
    CURLM* multi = nullptr;
    CURL* easy = nullptr;
    FILE* file = nullptr;
    State state = State::Running;
    std::string error;
    char curlError[CURL_ERROR_SIZE] = {};

    // The response being received (reset at each status line, for redirects).
    long status = 0;
    std::string statusLine;
    // -1 means the header was absent; 0 is a real length.
    int64_t contentLength = -1;
    int64_t rangeStart = -1, rangeTotal = -1;
    bool bodyStarted = false;
    std::string abortReason; // set when a callback stops the transfer

    // resumedFrom + written is the position reached in the part file; BytesDone() and the speed
    // samples both rest on that sum.
    int64_t resumedFrom = 0;
    int64_t written = 0; // bytes of this transfer in the file
    int64_t total = -1;
    bool rangeIgnored = false;
    std::deque<std::pair<Clock::time_point, int64_t>> samples;

    // With dropPart false the bytes stay on disk, and the next FileDownload for the same path
    // resumes from them.
    void Fail(const std::string& why, bool dropPart) {
        CloseFile();
        if (dropPart) {
            std::error_code ec;
            std::filesystem::remove(part, ec);
        }
        error = why;
        state = State::Failed;
        Log::Error("download " + request.url + ": " + why);
    }
    // Can be called again at no cost: without an open file it reports success. The pointer is
    // cleared even after an error, so the file is not closed twice.
    bool CloseFile() {
        if (!file)
            return true;
        int err = 0;
        // The stdio buffer has to reach the kernel first, since fsync knows nothing of bytes still
        // held in the process.
        if (std::fflush(file) != 0)
            err = errno;
        else if (::fsync(fileno(file)) != 0 && errno != EINVAL) // EINVAL: cannot be synced
            err = errno;
        // Closes whatever happened above, and keeps the first error as the one to report.
        if (std::fclose(file) != 0 && !err)
            err = errno;
        file = nullptr;
        if (err) {
            abortReason = std::string("cannot write the part file: ") + std::strerror(err);
            return false;
        }
        return true;
    }

    // The first bytes of the body: decide where they go.
    bool BeginBody() {
        // Set before the checks, so that a body call after a refusal stops at OnBody's missing
        // file instead of deciding again.
        bodyStarted = true;
        if (status >= 400 || status < 200 || status >= 300) {
            abortReason = statusLine.empty() ? "HTTP " + std::to_string(status) : statusLine;
            return false;
        }
        const char* mode = "wb";
        if (resumedFrom > 0 && status == 206) {
            // With 100 bytes on disk the request was "100-"; an answer of "bytes 0-199/200" would
            // append the start of the file at offset 100. A 206 without a readable Content-Range
            // leaves rangeStart at -1 and is refused here as well.
            if (rangeStart != resumedFrom) {
                abortReason = "the server answered another range (" + std::to_string(rangeStart) +
                              " for " + std::to_string(resumedFrom) + ")";
                return false;
            }
            mode = "ab";
            // When the total is not given, the length covers only the rest of the file: 100 bytes
            // on disk plus a Content-Length of 100 makes 200.
            total = rangeTotal >= 0 ? rangeTotal
                                    : (contentLength >= 0 ? resumedFrom + contentLength : -1);
        } else {
            // A whole file: the server ignored the range (or none was asked); start over.
            rangeIgnored = resumedFrom > 0;
            // Opening with "wb" empties the part file, so the count of bytes has to begin at zero
            // again.
            resumedFrom = 0;
            total = contentLength;
        }
        file = std::fopen(part.c_str(), mode);
        if (!file) {
            abortReason = std::string("cannot open the part file: ") + std::strerror(errno);
            return false;
        }
        return true;
    }

    // Curl passes one header line per call, without a terminating zero, and takes a return value
    // other than the full size as an order to abort.
    static size_t OnHeader(char* data, size_t size, size_t n, void* user) {
        auto* self = static_cast<Impl*>(user);
        std::string line(data, size * n);
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
            line.pop_back();
        if (line.rfind("HTTP/", 0) == 0) {
            self->statusLine = line;
            self->status = 0;
            self->contentLength = -1;
            self->rangeStart = self->rangeTotal = -1;
            if (auto sp = line.find(' '); sp != std::string::npos)
                self->status = std::strtol(line.c_str() + sp + 1, nullptr, 10);
            return size * n;
        }
        const auto colon = line.find(':');
        if (colon == std::string::npos)
            return size * n;
        // Header names are case-insensitive, and HTTP/2 sends them in lower case.
        const std::string name = Lower(line.substr(0, colon));
        std::string value = line.substr(colon + 1);
        value.erase(0, value.find_first_not_of(' '));
        if (name == "content-length")
            self->contentLength = std::strtoll(value.c_str(), nullptr, 10);
        else if (name == "content-range") {
            // "bytes 100-199/200"
            long long a = -1, b = -1, t = -1;
            if (std::sscanf(value.c_str(), "bytes %lld-%lld/%lld", &a, &b, &t) >= 2) {
                self->rangeStart = a;
                self->rangeTotal = t;
            }
        }
        return size * n;
    }

    static size_t OnBody(char* data, size_t size, size_t n, void* user) {
        auto* self = static_cast<Impl*>(user);
        const size_t bytes = size * n;
        if (!self->bodyStarted && !self->BeginBody())
            return 0; // stops the transfer
        if (!self->file)
            return 0;
        if (std::fwrite(data, 1, bytes, self->file) != bytes) {
            self->abortReason = std::string("cannot write the part file: ") + std::strerror(errno);
            return 0;
        }
        self->written += int64_t(bytes);
        return bytes;
    }

    // Keeps about three seconds of positions, but at least two entries so that a speed can be
    // worked out when polls are far apart. With samples at 0, 1, 2 and 3.5 s, the last call drops
    // the one at 0 and measures from 1.
    void Sample() {
        const auto now = Clock::now();
        samples.emplace_back(now, resumedFrom + written);
        while (samples.size() > 2 && now - samples.front().first > std::chrono::seconds(3))
            samples.pop_front();
    }

    // Closing comes first because a full disk may show only when the buffer is flushed. Next comes
    // abortReason, since curl would report a callback's stop as a mere write error.
    void Finish(CURLcode result) {
        // The prefix is that of BeginBody's message about another range, the one abort that
        // deletes the part file. The two texts must change together.
        if (!CloseFile() || !abortReason.empty())
            return Fail(abortReason, abortReason.rfind("the server answered", 0) == 0);
        if (result != CURLE_OK)
            return Fail(curlError[0] ? curlError : Curl().easy_strerror(result), false);
        if (status < 200 || status >= 300 || !bodyStarted) {
            // A body-less answer (an empty file, or a 416 for a part already complete).
            if (status == 416)
                return Fail("the part file does not fit the file on the server; it is dropped",
                            true);
            if (status >= 300 || status < 200)
                return Fail(statusLine.empty() ? "no answer" : statusLine, false);
            // Creates the file that no body call opened, so that Verify has something to measure
            // and rename. Append mode leaves resumed bytes as they are.
            if (!(file = std::fopen(part.c_str(), resumedFrom > 0 ? "ab" : "wb")))
                return Fail("cannot open the part file", false);
            CloseFile();
            total = contentLength;
        }
        Verify();
    }

    // The caller's expectedSize goes before the server's total, and with neither known the size is
    // not checked. For 200 wanted, 150 on disk fails but is kept to resume, while 250 is deleted
    // because no resume could mend it.
    void Verify() {
        const int64_t have = FileSize(part);
        const int64_t want = request.expectedSize >= 0 ? request.expectedSize : total;
        if (want >= 0 && have < want)
            return Fail("incomplete: " + std::to_string(have) + " of " + std::to_string(want) +
                            " bytes (kept to resume)",
                        false);
        if (want >= 0 && have > want)
            return Fail("size " + std::to_string(have) + " instead of " + std::to_string(want),
                        true);
        if (!request.sha256.empty()) {
            const std::string sum = Sha256OfFile(part);
            // An unreadable part file gives an empty sum, which cannot equal the expected one and
            // so counts as a mismatch.
            if (sum != Lower(request.sha256))
                return Fail("checksum mismatch (SHA-256 " + sum + ")", true);
        }
        std::error_code ec;
        // The last step, after every check, so request.path is untouched by a download that fails.
        // The part file sits in the same directory, which lets the rename replace an older file in
        // one step.
        std::filesystem::rename(part, request.path, ec);
        if (ec)
            return Fail("cannot move the file into place: " + ec.message(), false);
        total = have;
        state = State::Succeeded;
    }
};

FileDownload::FileDownload(FileDownloadRequest request) : impl(std::make_unique<Impl>()) {
    Impl& d = *impl;
    d.request = std::move(request);
    d.part = PartPath(d.request.path);
    const int64_t partSize = FileSize(d.part);
    // With 200 bytes expected, a part of 200 is settled by Verify without any network use, even if
    // the checksum fails. A part of 250 is deleted by Verify, and the code goes on to a fresh
    // transfer.
    if (partSize > 0 && d.request.expectedSize >= 0 && partSize >= d.request.expectedSize) {
        // Already whole (or too long): nothing to fetch, the checks decide.
        d.total = d.request.expectedSize;
        d.resumedFrom = partSize;
        d.Verify();
        if (d.state == State::Succeeded || partSize == d.request.expectedSize)
            return;
        d.state = State::Running; // too long: dropped, fetched again
        d.error.clear();
    }
    // The size is read again because Verify may just have deleted the part; the -1 of a missing
    // file becomes 0.
    d.resumedFrom = std::max<int64_t>(0, FileSize(d.part));
    d.multi = Curl().multi_init();
    d.easy = Curl().easy_init();
    // Also the way out when libcurl could not be loaded, as the stubs return null handles. The
    // destructor releases whichever of the two was created.
    if (!d.multi || !d.easy) {
        d.Fail("cannot start a transfer", false);
        return;
    }
    Curl().easy_setopt(d.easy, CURLOPT_URL, d.request.url.c_str());
    Curl().easy_setopt(d.easy, CURLOPT_ERRORBUFFER, d.curlError);
    Curl().easy_setopt(d.easy, CURLOPT_HEADERFUNCTION, &Impl::OnHeader);
    Curl().easy_setopt(d.easy, CURLOPT_HEADERDATA, &d);
    Curl().easy_setopt(d.easy, CURLOPT_WRITEFUNCTION, &Impl::OnBody);
    Curl().easy_setopt(d.easy, CURLOPT_WRITEDATA, &d);
    Curl().easy_setopt(d.easy, CURLOPT_FOLLOWLOCATION, 1L);
    Curl().easy_setopt(d.easy, CURLOPT_MAXREDIRS, 5L);
    Curl().easy_setopt(d.easy, CURLOPT_PROTOCOLS_STR, "http,https");
    // Narrower than the line above: the first address may be plain http, but a redirect may lead
    // only to https.
    Curl().easy_setopt(d.easy, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    Curl().easy_setopt(d.easy, CURLOPT_NOSIGNAL, 1L);
    Curl().easy_setopt(d.easy, CURLOPT_USERAGENT, "Ghostline/1.0");
    Curl().easy_setopt(d.easy, CURLOPT_CONNECTTIMEOUT_MS,
                       long(d.request.connectTimeoutSeconds * 1000));
    // No limit is set on the whole transfer, since a large file may take long; this is what ends
    // one that has gone quiet.
    if (d.request.stallSeconds > 0) {
        Curl().easy_setopt(d.easy, CURLOPT_LOW_SPEED_LIMIT, 1L);
        Curl().easy_setopt(d.easy, CURLOPT_LOW_SPEED_TIME, long(d.request.stallSeconds));
    }
    // Compressed transfer encodings would make the byte counts differ from the file's.
    Curl().easy_setopt(d.easy, CURLOPT_HTTP_CONTENT_DECODING, 0L);
    // An open-ended range: 100 bytes on disk ask for "100-", from the byte at offset 100 to the
    // end.
    const std::string range = std::to_string(d.resumedFrom) + "-";
    if (d.resumedFrom > 0)
        Curl().easy_setopt(d.easy, CURLOPT_RANGE, range.c_str()); // copied by curl
    Curl().multi_add_handle(d.multi, d.easy);
    // A starting point for the speed, taken before any byte arrives.
    d.Sample();
}

// The easy handle leaves the multi handle before either is cleaned up, as libcurl requires. The
// file is closed last, when no callback can write to it any more, and the part file stays for a
// later resume.
FileDownload::~FileDownload() {
    if (impl->easy) {
        if (impl->multi)
            Curl().multi_remove_handle(impl->multi, impl->easy);
        Curl().easy_cleanup(impl->easy);
    }
    if (impl->multi)
        Curl().multi_cleanup(impl->multi);
    impl->CloseFile();
}

// Does nothing once the state is settled, so the frame loop can go on calling it.
void FileDownload::Poll() {
    Impl& d = *impl;
    if (d.state != State::Running || !d.multi)
        return;
    int running = 0;
    Curl().multi_perform(d.multi, &running);
    d.Sample();
    int left = 0;
    while (CURLMsg* msg = Curl().multi_info_read(d.multi, &left))
        if (msg->msg == CURLMSG_DONE && msg->easy_handle == d.easy) {
            // Copied out first, because the message is no longer valid after its handle is
            // removed.
            const CURLcode result = msg->data.result;
            Curl().multi_remove_handle(d.multi, d.easy);
            Curl().easy_cleanup(d.easy);
            // Cleared so that the destructor does not clean up the handle a second time.
            d.easy = nullptr;
            d.Finish(result);
            return;
        }
}

FileDownload::State FileDownload::GetState() const {
    return impl->state;
}
std::string FileDownload::Error() const {
    return impl->error;
}
int64_t FileDownload::BytesDone() const {
    return impl->resumedFrom + impl->written;
}
int64_t FileDownload::TotalBytes() const {
    return impl->request.expectedSize >= 0 ? impl->request.expectedSize : impl->total;
}
// Success is answered first, so an empty file, whose total is 0, still ends at 1. The cap covers a
// server that sends more than the expected size.
double FileDownload::Progress() const {
    if (impl->state == State::Succeeded)
        return 1;
    const int64_t total = TotalBytes();
    return total > 0 ? std::min(1.0, double(BytesDone()) / double(total)) : 0;
}
// Average between the oldest and newest sample kept: 3,000,000 bytes over 3 s give 1,000,000. Two
// samples with the same time give 0 instead of a division by zero.
double FileDownload::BytesPerSecond() const {
    const auto& s = impl->samples;
    if (s.size() < 2)
        return 0;
    const double seconds = std::chrono::duration<double>(s.back().first - s.front().first).count();
    return seconds > 0 ? double(s.back().second - s.front().second) / seconds : 0;
}
// With 200 bytes in all, 100 done and 50 per second, the answer is 2.
double FileDownload::SecondsLeft() const {
    const int64_t total = TotalBytes();
    const double speed = BytesPerSecond();
    if (total < 0 || speed <= 0)
        return -1;
    return double(total - BytesDone()) / speed;
}
int64_t FileDownload::ResumedFrom() const {
    return impl->resumedFrom;
}
bool FileDownload::RangeIgnored() const {
    return impl->rangeIgnored;
}

// Reads in 64 KiB pieces so that a large file is not held in memory. The last read falls short and
// ends the loop, but gcount still gives its bytes to the sum: 100,000 bytes go in as 65,536 and
// 34,464.
std::string Sha256OfFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return {};
    Sha256 sum;
    char buffer[1 << 16];
    while (in) {
        in.read(buffer, sizeof buffer);
        sum.Update(buffer, size_t(in.gcount()));
    }
    return sum.FinishHex();
}

} // namespace plat
