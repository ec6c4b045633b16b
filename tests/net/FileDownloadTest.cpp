// A large file fetched to disk against a loopback server: the file appears only after a
// good download, never a partial or wrong one, and an interrupted one resumes.
#include "LoopbackServer.h"

#include "platform/net/FileDownload.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <random>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using plat::FileDownload;
using plat::FileDownloadRequest;

// The fixed seed gives the same 307200 bytes on each run. Because the content is not uniform,
// bytes lost, repeated or joined at the wrong offset during a resume show up in a plain
// comparison.
std::string Payload() {
    std::mt19937 rng(5);
    std::string s(300 * 1024, '\0');
    for (char& c : s)
        c = char(rng());
    return s;
}

std::string Read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A server that answers every request with the whole file and 200, whatever range it asked
// for (written by hand: the HTTP library answers ranges by itself).
class WholeFileServer {
public:
    // The address leaves the port at 0, so the system picks a free one and getsockname reads it
    // back for Url. The thread starts last, once the socket listens, and serves a single
    // connection before it ends.
    explicit WholeFileServer(std::string body) : body(std::move(body)) {
        listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        ::listen(listener, 4);
        socklen_t len = sizeof addr;
        ::getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &len);
        port = ntohs(addr.sin_port);
        thread = std::thread([this] {
            int client = ::accept(listener, nullptr, nullptr);
            if (client < 0)
                return;
            char buffer[4096];
            std::string request;
            // TCP may deliver the headers in several pieces, so reading goes on until the blank
            // line that ends them, or until the peer closes or fails.
            while (request.find("\r\n\r\n") == std::string::npos) {
                const ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
                if (n <= 0)
                    break;
                request.append(buffer, size_t(n));
            }
            received = request;
            // The body is reached through this-> because the constructor's parameter of the same
            // name has been moved from and isn't captured.
            const std::string head =
                "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(this->body.size()) +
                "\r\nConnection: close\r\n\r\n";
            ::send(client, head.data(), head.size(), MSG_NOSIGNAL);
            ::send(client, this->body.data(), this->body.size(), MSG_NOSIGNAL);
            ::close(client);
        });
    }
    // Shutting the listener down wakes an accept that no client ever reached. Without it the join
    // below would wait forever in a test that never connects.
    ~WholeFileServer() {
        ::shutdown(listener, SHUT_RDWR);
        ::close(listener);
        thread.join();
    }
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(port) + "/main.obb"; }
    std::string received;

private:
    std::string body;
    int listener = -1;
    int port = 0;
    std::thread thread;
};

class DownloadTest : public testing::Test {
protected:
    DownloadTest() {
        // The process id keeps parallel test runs apart, and the counter keeps apart the tests
        // within one process.
        dir = fs::temp_directory_path() /
              ("ghostline-dl-" + std::to_string(::getpid()) + "-" + std::to_string(++count));
        fs::create_directories(dir);
        // The file with ranges (the library answers Range itself for a sized provider); a
        // cut that stops after `cutAt` bytes once; a server that ignores ranges (chunked).
        server.server.Get("/main.obb", [this](const httplib::Request& req, httplib::Response& res) {
            // Records one entry for each request to this route, empty when there was no Range
            // header, so tests can tell both how many requests came and where they started.
            ranges.push_back(req.get_header_value("Range"));
            res.set_content_provider(
                body.size(), "application/octet-stream",
                [this](size_t offset, size_t length, httplib::DataSink& sink) {
                    // With cutAt at 153600 and a first call for offset 0 and length 307200, the
                    // sum passes the cut: 153600 bytes are written and the transfer is dropped. A
                    // negative cutAt turns this off.
                    if (cutAt >= 0 && offset + length > size_t(cutAt)) {
                        // Gives 0 when the offset is already at or past the cut, which keeps the
                        // unsigned subtraction from wrapping.
                        const size_t part = size_t(cutAt) > offset ? size_t(cutAt) - offset : 0;
                        sink.write(body.data() + offset, part);
                        // The cut works once, so the request that resumes is served to its end.
                        cutAt = -1;
                        return false; // the connection drops
                    }
                    // Writes at most 64 KiB a call; the library calls again with a later offset
                    // until the whole length is sent.
                    sink.write(body.data() + offset, std::min<size_t>(length, 64 * 1024));
                    return true;
                });
        });
        // The error comes with a page of its own, so there is a body that could wrongly be saved
        // as the file.
        server.server.Get("/missing.obb", [](const httplib::Request&, httplib::Response& res) {
            res.status = 404;
            res.set_content("<html>Not Found</html>", "text/html");
        });
        server.Start();
    }
    ~DownloadTest() override {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    FileDownloadRequest Request(const std::string& route) {
        FileDownloadRequest r;
        r.url = server.Url(route);
        r.path = (dir / "main.1.app.obb").string();
        return r;
    }
    // Polls to the end, as the frame loop does.
    static void Run(FileDownload& d) {
        // When the time runs out the loop just ends without a failure of its own, so each caller
        // must check the state afterwards.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!d.Done() && std::chrono::steady_clock::now() < deadline) {
            d.Poll();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    fs::path File() const { return dir / "main.1.app.obb"; }
    // Must match the path set in Request plus ".part", the name under which the downloader keeps
    // unfinished bytes.
    fs::path Part() const { return dir / "main.1.app.obb.part"; }

    // The body, cutAt and ranges stand before the server because members are destroyed in reverse
    // order: the handlers use them through this, so the server has to go first.
    std::string body = Payload();
    std::atomic<long> cutAt{-1};
    std::vector<std::string> ranges;
    LoopbackServer server;
    fs::path dir;
    static inline int count = 0;
};

TEST_F(DownloadTest, AGoodDownloadIsCheckedThenRenamedIntoPlace) {
    auto request = Request("/main.obb");
    // The temporary stream closes at the end of this statement, so the bytes are on disk before
    // the digest is computed from the file.
    std::ofstream(dir / "body", std::ios::binary) << body;
    request.sha256 = plat::Sha256OfFile((dir / "body").string());
    FileDownload d(request);
    Run(d);
    ASSERT_EQ(d.GetState(), FileDownload::State::Succeeded) << d.Error();
    EXPECT_EQ(Read(File()), body);
    EXPECT_FALSE(fs::exists(Part()));
    EXPECT_EQ(d.BytesDone(), int64_t(body.size()));
    EXPECT_EQ(d.TotalBytes(), int64_t(body.size()));
    EXPECT_EQ(d.Progress(), 1.0);
    // Exactly one request was made, and it asked for no range.
    EXPECT_EQ(ranges, std::vector<std::string>{""});
    // The known digest of "abc".
    std::ofstream(dir / "abc") << "abc";
    EXPECT_EQ(plat::Sha256OfFile((dir / "abc").string()),
              "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

TEST_F(DownloadTest, AnHttpErrorFailsAndItsPageNeverBecomesTheFile) {
    FileDownload d(Request("/missing.obb"));
    Run(d);
    ASSERT_EQ(d.GetState(), FileDownload::State::Failed);
    EXPECT_NE(d.Error().find("404"), std::string::npos) << d.Error();
    EXPECT_FALSE(fs::exists(File()));
    EXPECT_FALSE(fs::exists(Part()));
}

TEST_F(DownloadTest, ACutDownloadKeepsItsPartAndResumesFromItsSize) {
    cutAt = long(body.size() / 2);
    {
        // The scope ends the first download before the second one opens the same part file.
        FileDownload d(Request("/main.obb"));
        Run(d);
        ASSERT_EQ(d.GetState(), FileDownload::State::Failed);
    }
    EXPECT_FALSE(fs::exists(File()));
    const auto kept = fs::file_size(Part());
    // The size isn't fixed: up to 153600 bytes were sent, but how many reached the disk before the
    // drop may vary. The later checks therefore use the size found here.
    EXPECT_GT(kept, 0u);
    EXPECT_LE(kept, body.size() / 2);
    FileDownload d(Request("/main.obb"));
    // The resume point is known from construction, before the first Poll.
    EXPECT_EQ(d.ResumedFrom(), int64_t(kept));
    Run(d);
    ASSERT_EQ(d.GetState(), FileDownload::State::Succeeded) << d.Error();
    EXPECT_EQ(Read(File()), body);
    ASSERT_EQ(ranges.size(), 2u);
    EXPECT_EQ(ranges[1], "bytes=" + std::to_string(kept) + "-");
    EXPECT_FALSE(d.RangeIgnored());
}

TEST_F(DownloadTest, AServerIgnoringTheRangeRestartsThePartCleanly) {
    // The client asks for bytes from 1000 on but gets a 200 with all 307200. Appending them would
    // leave 308200 bytes that begin with X, so the part has to be emptied first.
    std::ofstream(Part(), std::ios::binary) << std::string(1000, 'X');
    WholeFileServer whole(body);
    auto request = Request("/main.obb");
    request.url = whole.Url();
    FileDownload d(request);
    Run(d);
    ASSERT_EQ(d.GetState(), FileDownload::State::Succeeded) << d.Error();
    EXPECT_TRUE(d.RangeIgnored());
    EXPECT_NE(whole.received.find("Range: bytes=1000-"), std::string::npos);
    EXPECT_EQ(Read(File()), body) << "the old part's bytes are gone";
}

// A body of 307200 bytes against an expected 307210 counts as incomplete, and its part stays.
// Against an expected 1000, or with another checksum, the part is removed. In none of these cases
// may the final name appear.
TEST_F(DownloadTest, AWrongSizeOrChecksumNeverPutsTheFileInPlace) {
    struct Case {
        const char* what;
        int64_t expectedSize;
        const char* sha256;
        const char* error;
        bool partKept;
    } cases[] = {
        {"longer than the file", int64_t(300 * 1024 + 10), "", "incomplete", true},
        {"shorter than the file", int64_t(1000), "", "size", false},
        {"another checksum", -1, "00112233445566778899aabbccddeeff00112233445566778899aabbccddeeff",
         "checksum mismatch", false},
    };
    for (const auto& c : cases) {
        std::error_code ec;
        // The first case leaves its part behind, and the next would resume from it instead of
        // starting afresh. The error_code form doesn't throw when there is nothing to remove.
        fs::remove(Part(), ec);
        auto request = Request("/main.obb");
        request.expectedSize = c.expectedSize;
        request.sha256 = c.sha256;
        FileDownload d(request);
        Run(d);
        EXPECT_EQ(d.GetState(), FileDownload::State::Failed) << c.what;
        EXPECT_NE(d.Error().find(c.error), std::string::npos) << c.what << ": " << d.Error();
        EXPECT_FALSE(fs::exists(File())) << c.what;
        EXPECT_EQ(fs::exists(Part()), c.partKept) << c.what;
    }
}

TEST_F(DownloadTest, AFullDiskFailsTheDownload) {
    // Writes to /dev/full fail as on a full disk.
    fs::create_symlink("/dev/full", Part());
    FileDownload d(Request("/main.obb"));
    Run(d);
    ASSERT_EQ(d.GetState(), FileDownload::State::Failed);
    // The system's own error text must reach the caller, so a full disk can be told from a network
    // failure.
    EXPECT_NE(d.Error().find("No space left"), std::string::npos) << d.Error();
    EXPECT_FALSE(fs::exists(File()));
}

} // namespace
