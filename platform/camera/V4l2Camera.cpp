/*
 * Reads RGB24 pictures from a capture device on a worker thread and hands them to the polling
 * thread as RGBA. The constructor starts Run, which opens the device, sets the format, then loops
 * over select, read and conversion until stop is set or an error ends it. The mutex guards state,
 * problem, ready and hasReady; latest and frames are written by Poll alone.
 */
#include "platform/camera/V4l2Camera.h"

#include "platform/os/SystemLibrary.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <libv4l2.h>
#include <linux/videodev2.h>
#include <string>
#include <sys/ioctl.h>
#include <sys/select.h>
#include <unistd.h>
#include <vector>

namespace plat {

namespace {

// libv4l2, opened with dlopen when a capture device is first opened: a start without a camera
// maps none of it nor its converter.
struct V4l2Library {
    decltype(&v4l2_open) open = nullptr;
    decltype(&v4l2_close) close = nullptr;
    decltype(&v4l2_ioctl) ioctl = nullptr;
    decltype(&v4l2_read) read = nullptr;
    std::string error; // why it is not loaded
    bool Loaded() const { return open && close && ioctl && read; }
};

// The function-local static is initialised once even when two camera workers arrive together; the
// table then stays for the process.
const V4l2Library& V4l2() {
    static const V4l2Library library = [] {
        V4l2Library l;
        SystemLibrary so("libv4l2.so.0");
        so.Resolve("v4l2_open", l.open);
        so.Resolve("v4l2_close", l.close);
        so.Resolve("v4l2_ioctl", l.ioctl);
        so.Resolve("v4l2_read", l.read);
        l.error = so.Error(); // a half table is not Loaded() either
        return l;
    }();
    return library;
}

int Ioctl(int fd, unsigned long request, void* arg) {
    int r;
    do
        r = V4l2().ioctl(fd, request, arg);
    while (r == -1 && errno == EINTR);
    return r;
}

} // namespace

bool V4l2Camera::CanCapture(const std::string& device) {
    int fd = ::open(device.c_str(), O_RDWR | O_NONBLOCK);
    if (fd < 0)
        return false;
    v4l2_capability caps{};
    bool ok = ::ioctl(fd, VIDIOC_QUERYCAP, &caps) == 0;
    ::close(fd);
    if (!ok)
        return false;
    // capabilities describes the whole physical device, device_caps just this node. Without this
    // choice a camera's metadata node could pass as a capture node.
    uint32_t c = (caps.capabilities & V4L2_CAP_DEVICE_CAPS) ? caps.device_caps : caps.capabilities;
    return (c & V4L2_CAP_VIDEO_CAPTURE) && (c & (V4L2_CAP_READWRITE | V4L2_CAP_STREAMING));
}

V4l2Camera::V4l2Camera(std::string d, const CameraOptions& options) : device(std::move(d)) {
    worker = std::thread([this, w = options.width, h = options.height] { Run(w, h); });
}

V4l2Camera::~V4l2Camera() {
    // The worker uses this object's members, so it must have ended before they are destroyed. It
    // looks at stop between waits of up to 0.1 s.
    stop = true;
    if (worker.joinable())
        worker.join();
}

CameraSource::State V4l2Camera::GetState() const {
    std::lock_guard lock(mutex);
    return state;
}

std::string V4l2Camera::Problem() const {
    std::lock_guard lock(mutex);
    return problem;
}

// Reads errno, so call it straight after the failed call, before v4l2_close or anything else can
// change it.
void V4l2Camera::Fail(const std::string& why) {
    std::lock_guard lock(mutex);
    state = State::Failed;
    problem = why + " (" + std::strerror(errno) + ")";
}

bool V4l2Camera::Poll(double) {
    std::lock_guard lock(mutex);
    if (!hasReady)
        return false;
    // Swapping costs no pixel copy and gives the old latest buffer back to the worker for reuse.
    std::swap(latest, ready);
    hasReady = false;
    ++frames;
    return true;
}

void V4l2Camera::Run(int wishedWidth, int wishedHeight) {
    const V4l2Library& v4l2 = V4l2();
    if (!v4l2.Loaded()) {
        std::lock_guard lock(mutex);
        state = State::Failed;
        problem = v4l2.error + ": " + device + " cannot be used";
        return;
    }
    int fd = v4l2.open(device.c_str(), O_RDWR | O_NONBLOCK);
    if (fd < 0) {
        Fail("cannot open " + device);
        return;
    }
    v4l2_format format{};
    format.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    format.fmt.pix.width = uint32_t(wishedWidth);
    format.fmt.pix.height = uint32_t(wishedHeight);
    format.fmt.pix.pixelformat = V4L2_PIX_FMT_RGB24; // libv4l2 converts to it
    format.fmt.pix.field = V4L2_FIELD_ANY;
    // The driver may adjust the request and still succeed, so the pixel format is checked here and
    // the size is read back from format below.
    if (Ioctl(fd, VIDIOC_S_FMT, &format) < 0 || format.fmt.pix.pixelformat != V4L2_PIX_FMT_RGB24) {
        Fail("cannot set RGB pictures on " + device);
        v4l2.close(fd);
        return;
    }
    const int width = int(format.fmt.pix.width);
    const int height = int(format.fmt.pix.height);
    // Rows may be padded; a bytesperline of 0 is taken as tightly packed, 640 * 3 = 1920 bytes for
    // a width of 640.
    const size_t stride =
        format.fmt.pix.bytesperline ? format.fmt.pix.bytesperline : size_t(width) * 3;
    std::vector<uint8_t> buffer(std::max<size_t>(format.fmt.pix.sizeimage, stride * height));
    {
        std::lock_guard lock(mutex);
        state = State::Running;
    }
    Image picture;
    while (!stop) {
        // Wait a little at a time, so that the destructor is never kept waiting long.
        fd_set set;
        FD_ZERO(&set);
        FD_SET(fd, &set);
        timeval timeout{0, 100 * 1000};
        int r = ::select(fd + 1, &set, nullptr, nullptr, &timeout);
        if (r < 0 && errno != EINTR) {
            Fail("cannot wait for " + device);
            break;
        }
        if (r <= 0)
            continue;
        ssize_t got = v4l2.read(fd, buffer.data(), buffer.size());
        if (got < 0) {
            if (errno == EAGAIN || errno == EINTR)
                continue;
            Fail("cannot read " + device);
            break;
        }
        // The last row needs no padding: at 640 by 480 with a stride of 2048, 2048 * 479 + 1920 =
        // 982912 bytes are enough.
        if (size_t(got) < stride * (height - 1) + size_t(width) * 3)
            continue; // a short picture: skip it
        // The swap below leaves an older buffer, or an empty one, in picture, so its size is set
        // again on each pass.
        picture.width = width;
        picture.height = height;
        picture.rgba.resize(size_t(width) * height * 4);
        for (int y = 0; y < height; ++y) {
            const uint8_t* src = buffer.data() + stride * y;
            uint8_t* dst = picture.Pixel(0, y);
            for (int x = 0; x < width; ++x, src += 3, dst += 4) {
                dst[0] = src[0];
                dst[1] = src[1];
                dst[2] = src[2];
                dst[3] = 255;
            }
        }
        std::lock_guard lock(mutex);
        std::swap(ready, picture); // an older picture not yet taken is dropped
        hasReady = true;
    }
    v4l2.close(fd);
}

} // namespace plat
