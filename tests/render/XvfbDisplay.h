// A display for the window tests: $DISPLAY when it is set, else a private Xvfb started for the
// test process (and stopped with it). Xvfb reports the display it took through -displayfd, so
// parallel test processes never collide.
#pragma once

#include <string>
#include <sys/types.h>

namespace testsupport {

class XvfbDisplay {
public:
    XvfbDisplay();
    ~XvfbDisplay();
    XvfbDisplay(const XvfbDisplay&) = delete;
    XvfbDisplay& operator=(const XvfbDisplay&) = delete;

    bool Ready() const { return ready; }
    // Why there is no display (Xvfb missing, or it did not start).
    const std::string& Problem() const { return problem; }
    bool XvfbMissing() const { return missing; }

private:
    pid_t pid = -1;
    bool ready = false;
    bool missing = false;
    std::string problem;
};

} // namespace testsupport
