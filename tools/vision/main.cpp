// ghostline-vision: photo analysis offline, answering Cloud Vision's images:annotate request
// with OpenCV face detection and Tesseract text detection.
#include "tools/servicehost/ServiceHost.h"
#include "tools/vision/lib/VisionHttp.h"

#include <httplib.h>

#include <cstdio>
#include <cstdlib>
#include <future>
#include <memory>
#include <string>
#include <vector>

using namespace ghostline;
using namespace ghostline::vision;

namespace {

const char* kUsage =
    "usage: ghostline-vision [--host HOST] [--port N] [--cascade FILE] [--tessdata DIR]\n"
    "                        [--languages eng+chi_tra] [--max-body BYTES]\n"
    "Answers POST /v1/images:annotate (FACE_DETECTION, TEXT_DETECTION); prints\n"
    "\"listening on http://HOST:PORT\". With GHOSTLINE_VISION_SERVICE_KEY set, requests must\n"
    "carry that key.\n";

int Usage(const std::string& message) {
    std::fprintf(stderr, "ghostline-vision: %s\n%s", message.c_str(), kUsage);
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    servicehost::HostOptions host;
    VisionOptions options;
    std::string cascade = FaceDetector::DefaultCascade, tessdata,
                languages = TextReader::DefaultLanguages;
    for (size_t i = 0; i < args.size(); ++i) {
        std::string error;
        if (args[i] == "--help" || args[i] == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (servicehost::ParseHostOption(args, i, host, error)) {
        } else if (i + 1 >= args.size()) {
            error = args[i] + " needs a value";
        } else if (args[i] == "--cascade") {
            cascade = args[++i];
        } else if (args[i] == "--tessdata") {
            tessdata = args[++i];
        } else if (args[i] == "--languages") {
            languages = args[++i];
        } else if (args[i] == "--max-body") {
            options.maxBodyBytes = std::strtoull(args[++i].c_str(), nullptr, 10);
            if (options.maxBodyBytes == 0)
                error = "--max-body needs a byte count above 0";
        } else {
            error = "unknown argument " + args[i];
        }
        if (!error.empty())
            return Usage(error);
    }
    // The key comes from the environment, so that it is not on a command line others can see.
    if (const char* key = std::getenv("GHOSTLINE_VISION_SERVICE_KEY"))
        options.key = key;

    // The models load while the server binds and starts listening, so that the game that
    // started this program does not wait for them; the first request waits instead. A model
    // that cannot be loaded ends the program, as at any start.
    std::shared_future<std::shared_ptr<VisionService>> service =
        std::async(std::launch::async, [=]() -> std::shared_ptr<VisionService> {
            std::string error;
            auto faces = FaceDetector::Load(cascade, error);
            auto texts = faces ? TextReader::Load(tessdata, languages, error) : std::nullopt;
            if (!faces || !texts) {
                std::fprintf(stderr, "ghostline-vision: %s\n", error.c_str());
                std::fflush(stderr);
                std::_Exit(1);
            }
            return std::make_shared<VisionService>(std::move(*faces), std::move(*texts), options);
        }).share();
    httplib::Server server;
    MountVision(
        server, [service] { return service.get().get(); }, options);
    const int status = servicehost::ServeUntilStopped(server, host, "ghostline-vision");
    // The models hold only memory, and tearing them down (or waiting for a load still under
    // way) takes tens of milliseconds that the game stopping this program waits through.
    std::fflush(nullptr);
    std::_Exit(status);
}
