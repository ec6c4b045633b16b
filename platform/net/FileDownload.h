// One large file fetched over HTTP straight to disk, driven by polling from the frame loop.
//
// The body goes into "<file>.part"; the file itself appears only after a good download: the
// transfer completed, the status was a success, the size is the one expected (the setting's,
// else the server's), and the SHA-256 matches when one is given. Then the part file is
// renamed into place. An HTTP error never writes its page into the part file.
//
// A part file left by an interrupted download is resumed with a range request from its size.
// A server that answers the range with the whole file (200) restarts the part file from the
// start; one that answers with a different range is refused and the part file restarted on
// the next try. A part file that turns out wrong (too long, wrong checksum) is deleted.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace plat {

struct FileDownloadRequest {
    std::string url;
    std::string path;          // where the file goes; the part file is path + ".part"
    int64_t expectedSize = -1; // bytes; -1: the size the server announces
    std::string sha256;        // lower-case hex; empty: not checked
    double connectTimeoutSeconds = 15;
    // A transfer that moves less than 1 byte/s for this long is cut (0: never).
    double stallSeconds = 30;
};

class FileDownload {
public:
    enum class State { Running, Succeeded, Failed };

    explicit FileDownload(FileDownloadRequest request);
    ~FileDownload();
    FileDownload(const FileDownload&) = delete;
    FileDownload& operator=(const FileDownload&) = delete;

    static std::string PartPath(const std::string& path) { return path + ".part"; }

    // Does the network and disk work that is ready now, without waiting.
    void Poll();
    State GetState() const;
    bool Done() const { return GetState() != State::Running; }
    // What failed ("HTTP 404 Not Found", "size 10 instead of 20", the transfer's error).
    std::string Error() const;

    // Bytes of the file on disk so far (with a resumed start), and the whole size when known
    // (-1 until then).
    int64_t BytesDone() const;
    int64_t TotalBytes() const;
    // Fraction 0..1 (0 while the size is unknown).
    double Progress() const;
    // Bytes per second over the last few seconds, and the seconds left at that speed (-1
    // when unknown).
    double BytesPerSecond() const;
    double SecondsLeft() const;
    // Where the transfer started in the file (the part file's size when resuming).
    int64_t ResumedFrom() const;
    // The server sent the whole file to a range request (the part file was restarted).
    bool RangeIgnored() const;

    struct Impl;

private:
    std::unique_ptr<Impl> impl;
};

// The SHA-256 of a file as lower-case hex; empty when it cannot be read.
std::string Sha256OfFile(const std::string& path);

} // namespace plat
