#include "RandrMonitors.h"

// Xlib's request and reply plumbing, for a request it has no call for.
#include <X11/Xlibint.h>
#include <X11/extensions/randrproto.h>

#include <cstring>

namespace plat::x11 {

namespace {

static_assert(sizeof(xRRGetMonitorsReq) == sz_xRRGetMonitorsReq && sizeof(xRRMonitorInfo) == sz_xRRMonitorInfo,
              "RandR's wire layout");

// More than any real layout sends; a reply claiming more is not read.
constexpr unsigned long kMostReplyWords = 64 * 1024;

}  // namespace

int RandrRequestCode(Display* dpy) {
    int code = 0, firstEvent = 0, firstError = 0;
    return XQueryExtension(dpy, RANDR_NAME, &code, &firstEvent, &firstError) ? code : 0;
}

std::vector<Monitor> ActiveMonitors(Display* dpy, int randrRequestCode, ::Window root) {
    std::vector<Monitor> monitors;
    if (!randrRequestCode) return monitors;
    std::vector<unsigned char> data;
    xRRGetMonitorsReply reply{};
    LockDisplay(dpy);
    xRRGetMonitorsReq* request = nullptr;
    GetReq(RRGetMonitors, request);
    request->reqType = CARD8(randrRequestCode);
    request->randrReqType = X_RRGetMonitors;
    request->window = CARD32(root);
    request->get_active = xTrue;
    // An error (no such request before RandR 1.5) goes to the error handler
    // and leaves no reply.
    bool answered = _XReply(dpy, reinterpret_cast<xReply*>(&reply), (sz_xRRGetMonitorsReply - sz_xReply) >> 2, xFalse);
    if (answered && reply.length > kMostReplyWords) {
        _XEatDataWords(dpy, reply.length);
        answered = false;
    } else if (answered) {
        data.resize(reply.length * 4);
        _XRead(dpy, reinterpret_cast<char*>(data.data()), long(data.size()));
    }
    UnlockDisplay(dpy);
    SyncHandle();
    if (!answered) return monitors;

    // Each monitor, then the outputs it spans, which we do not need.
    std::size_t at = 0;
    for (CARD32 i = 0; i < reply.nmonitors && at + sz_xRRMonitorInfo <= data.size(); ++i) {
        xRRMonitorInfo info;
        std::memcpy(&info, data.data() + at, sz_xRRMonitorInfo);
        at += sz_xRRMonitorInfo + std::size_t(info.noutput) * 4;
        monitors.push_back({{info.x, info.y, info.x + info.width, info.y + info.height}, info.primary != 0});
    }
    return monitors;
}

}  // namespace plat::x11
