// The view's frame scaled to the window by the X server: the frame goes into
// memory shared with the server, and XRender stretches it onto the window
// with its bilinear filter. A software GL renderer scales at several
// nanoseconds a pixel on the game's own cores; the server's fixed-point
// scaler costs a fraction of that and runs in its own process beside the
// game. Xlib's names clash with Allegro's: this file has no Allegro header.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/Xrender.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <atomic>
#include <cstring>
#include <string>

#include "ol/core/Util.h"
#include "ol/gl/Desktop.h"
#include "ol/gl/ServerScale.h"

namespace ol {
namespace backend {

namespace {

struct Scaler {
    Display* d = nullptr;  // our own connection, used by the game's thread alone
    bool unavailable = false;
    int completion = 0;  // the ShmCompletion event's type
    Window window = None;
    Picture onWindow = None;
    int viewW = 0, viewH = 0;
    // Two frames' memory: one is written while the server takes the other.
    XShmSegmentInfo segment{};
    XImage* image = nullptr;  // its data is the half put last or to be put next
    char* halves[2] = {nullptr, nullptr};
    int next = 0;     // the half written next
    int pending = 0;  // copies out of the shared memory the server has not confirmed
    Pixmap frame = None;
    GC gc = nullptr;
    Picture source = None;
    ViewRect placed;  // of the last frame shown, for reading it back
    bool shown = false;
    // Where the bars were last made black; an exposure makes them again.
    ViewRect barsFor;
    int barsW = 0, barsH = 0;
};

Scaler& TheScaler() {
    static Scaler s;
    return s;
}

// Errors on our connection (a window gone under a picture) are ours to
// drop; all others go to the handler that was there before.
std::atomic<XErrorHandler> handlerBeforeScaler{nullptr};
std::atomic<bool> scalerFailed{false};
int OnScalerError(Display* d, XErrorEvent* e) {
    if (d == TheScaler().d) {
        scalerFailed = true;
        return 0;
    }
    const XErrorHandler previous = handlerBeforeScaler.load();
    return previous != nullptr ? previous(d, e) : 0;
}

void DropScalerFrame(Scaler& s) {
    if (s.source != None) XRenderFreePicture(s.d, s.source);
    if (s.frame != None) XFreePixmap(s.d, s.frame);
    if (s.gc != nullptr) XFreeGC(s.d, s.gc);
    if (s.image != nullptr) {
        XShmDetach(s.d, &s.segment);
        XSync(s.d, False);
        shmdt(s.segment.shmaddr);
        s.image->data = nullptr;
        XDestroyImage(s.image);
    }
    s.halves[0] = s.halves[1] = nullptr;
    s.next = 0;
    s.source = None;
    s.frame = None;
    s.gc = nullptr;
    s.image = nullptr;
    s.pending = 0;
    s.viewW = s.viewH = 0;
}

bool MakeScalerFrame(Scaler& s, int width, int height) {
    const int screen = DefaultScreen(s.d);
    s.image = XShmCreateImage(s.d, DefaultVisual(s.d, screen), 24, ZPixmap, nullptr, &s.segment,
                              static_cast<unsigned>(width), static_cast<unsigned>(height));
    if (s.image == nullptr || s.image->bits_per_pixel != 32 ||
        s.image->bytes_per_line != width * 4 || s.image->byte_order != LSBFirst) {
        if (s.image != nullptr) XDestroyImage(s.image);
        s.image = nullptr;
        return false;
    }
    const size_t half = static_cast<size_t>(width) * height * 4;
    s.segment.shmid = shmget(IPC_PRIVATE, 2 * half, IPC_CREAT | 0600);
    if (s.segment.shmid < 0) {
        XDestroyImage(s.image);
        s.image = nullptr;
        return false;
    }
    s.segment.shmaddr = static_cast<char*>(shmat(s.segment.shmid, nullptr, 0));
    // Marked for removal at once: it goes when both sides have let go.
    shmctl(s.segment.shmid, IPC_RMID, nullptr);
    if (s.segment.shmaddr == reinterpret_cast<char*>(-1)) {
        XDestroyImage(s.image);
        s.image = nullptr;
        return false;
    }
    s.image->data = s.halves[0] = s.segment.shmaddr;
    s.halves[1] = s.segment.shmaddr + half;
    s.next = 0;
    s.segment.readOnly = True;
    scalerFailed = false;
    XShmAttach(s.d, &s.segment);
    XSync(s.d, False);
    if (scalerFailed) {  // a server on another machine shares no memory with us
        shmdt(s.segment.shmaddr);
        s.image->data = nullptr;
        XDestroyImage(s.image);
        s.image = nullptr;
        return false;
    }
    const Window root = RootWindow(s.d, screen);
    s.frame = XCreatePixmap(s.d, root, static_cast<unsigned>(width), static_cast<unsigned>(height),
                            24);
    s.gc = XCreateGC(s.d, s.frame, 0, nullptr);
    XRenderPictureAttributes pad{};
    pad.repeat = RepeatPad;  // the edge texels continue past the edge, as GL clamps
    s.source = XRenderCreatePicture(s.d, s.frame, XRenderFindStandardFormat(s.d, PictStandardRGB24),
                                    CPRepeat, &pad);
    XRenderSetPictureFilter(s.d, s.source, FilterBilinear, nullptr, 0);
    s.viewW = width;
    s.viewH = height;
    XSync(s.d, False);
    return !scalerFailed;
}

bool ConnectScaler(Scaler& s) {
    if (s.d != nullptr) return true;
    if (s.unavailable) return false;
    const std::string name = ShownDisplayName();
    if (name.empty()) return false;
    // Kept for the process: the screen may open again.
    s.d = XOpenDisplay(name.c_str());
    int event = 0, error = 0, major = 0, minor = 0;
    Bool pixmaps = False;
    // Asked for by name first: Xlib's own query prints a line where it is missing.
    int opcode = 0, shmEvent = 0, shmError = 0;
    if (s.d == nullptr || !XQueryExtension(s.d, "MIT-SHM", &opcode, &shmEvent, &shmError) ||
        !XShmQueryVersion(s.d, &major, &minor, &pixmaps) ||
        !XRenderQueryExtension(s.d, &event, &error)) {
        if (s.d != nullptr) XCloseDisplay(s.d);
        s.d = nullptr;
        s.unavailable = true;
        Log("the X server cannot scale frames (no MIT-SHM or RENDER): the renderer scales them");
        return false;
    }
    s.completion = XShmGetEventBase(s.d) + ShmCompletion;
    handlerBeforeScaler = XSetErrorHandler(OnScalerError);
    return true;
}

Bool IsShmCompletion(Display*, XEvent* e, XPointer type) {
    return e->type == *reinterpret_cast<int*>(type) ? True : False;
}

// Waits until the server has copied out of the shared memory all but
// `left` of the frames put: the confirmations come in the order of the puts.
void WaitForTake(Scaler& s, int left = 0) {
    for (; s.pending > left; --s.pending) {
        XEvent e;
        XIfEvent(s.d, &e, IsShmCompletion, reinterpret_cast<XPointer>(&s.completion));
    }
}

// Black bars where the placement is new or the window was exposed.
void MakeBars(Scaler& s, const ViewRect& at, int windowW, int windowH) {
    XEvent e;
    bool exposed = false;
    while (XCheckTypedWindowEvent(s.d, s.window, Expose, &e)) exposed = true;
    const ViewRect& was = s.barsFor;
    if (!exposed && was.x == at.x && was.y == at.y && was.width == at.width &&
        was.height == at.height && s.barsW == windowW && s.barsH == windowH)
        return;
    s.barsFor = at;
    s.barsW = windowW;
    s.barsH = windowH;
    const XRenderColor black{0, 0, 0, 0xffff};
    const int right = at.x + at.width, bottom = at.y + at.height;
    XRectangle bars[4];
    int n = 0;
    auto bar = [&](int x, int y, int w, int h) {
        if (w > 0 && h > 0)
            bars[n++] = {static_cast<short>(x), static_cast<short>(y), static_cast<unsigned short>(w),
                         static_cast<unsigned short>(h)};
    };
    bar(0, 0, at.x, windowH);
    bar(right, 0, windowW - right, windowH);
    bar(at.x, 0, at.width, at.y);
    bar(at.x, bottom, at.width, windowH - bottom);
    if (n > 0) XRenderFillRectangles(s.d, PictOpSrc, s.onWindow, &black, bars, n);
}

}  // namespace

bool StartServerScaling(int viewW, int viewH) {
    Scaler& s = TheScaler();
    if (!ConnectScaler(s)) return false;
    const unsigned long window = GameWindowId();
    if (window == None) return false;
    if (window != s.window) {
        // A picture of a window gone went with it; freeing it is an error
        // the handler drops.
        WaitForTake(s);
        if (s.onWindow != None) XRenderFreePicture(s.d, s.onWindow);
        s.onWindow = None;
        s.window = window;
        s.shown = false;
        XWindowAttributes a{};
        scalerFailed = false;
        if (XGetWindowAttributes(s.d, s.window, &a) != 0) {
            XRenderPictFormat* f = XRenderFindVisualFormat(s.d, a.visual);
            if (f != nullptr) s.onWindow = XRenderCreatePicture(s.d, s.window, f, 0, nullptr);
            XSelectInput(s.d, s.window, ExposureMask);
            s.barsW = s.barsH = 0;
        }
        XSync(s.d, False);
        if (scalerFailed || s.onWindow == None) {
            s.window = None;
            s.onWindow = None;
            return false;
        }
    }
    if (s.viewW != viewW || s.viewH != viewH) {
        WaitForTake(s);
        DropScalerFrame(s);
        s.shown = false;
        if (!MakeScalerFrame(s, viewW, viewH)) {
            DropScalerFrame(s);
            s.unavailable = true;
            Log("the X server cannot share a frame's memory: the renderer scales frames");
            return false;
        }
    }
    return true;
}

unsigned char* ServerFrame() {
    Scaler& s = TheScaler();
    if (s.image == nullptr) return nullptr;
    WaitForTake(s, 1);
    return reinterpret_cast<unsigned char*>(s.halves[s.next]);
}

void ShowServerFrame(const ViewRect& at, int windowW, int windowH) {
    Scaler& s = TheScaler();
    if (s.image == nullptr || s.onWindow == None || at.width <= 0 || at.height <= 0) return;
    // The server tells when it has taken a half; the frame after next waits
    // for that, so no more than two frames of requests ever queue.
    s.image->data = s.halves[s.next];
    XShmPutImage(s.d, s.frame, s.gc, s.image, 0, 0, 0, 0, static_cast<unsigned>(s.viewW),
                 static_cast<unsigned>(s.viewH), True);
    ++s.pending;
    s.next ^= 1;
    // Window pixel centres to the frame's, whose rows run from the bottom.
    const double kx = static_cast<double>(s.viewW) / at.width;
    const double ky = static_cast<double>(s.viewH) / at.height;
    XTransform t{{{XDoubleToFixed(kx), 0, 0},
                  {0, XDoubleToFixed(-ky), XDoubleToFixed(s.viewH)},
                  {0, 0, XDoubleToFixed(1.0)}}};
    XRenderSetPictureTransform(s.d, s.source, &t);
    XRenderComposite(s.d, PictOpSrc, s.source, None, s.onWindow, 0, 0, 0, 0, at.x, at.y,
                     static_cast<unsigned>(at.width), static_cast<unsigned>(at.height));
    MakeBars(s, at, windowW, windowH);
    XFlush(s.d);
    s.placed = at;
    s.shown = true;
}

bool ReadServerFrame(int x, int y, int w, int h, int windowH, unsigned char* rgba) {
    Scaler& s = TheScaler();
    if (!s.shown || w <= 0 || h <= 0) return false;
    const ViewRect& at = s.placed;
    // GL counts rows from the bottom, X from the top.
    const int top = windowH - y - h;
    if (x < at.x || top < at.y || x + w > at.x + at.width || top + h > at.y + at.height)
        return false;
    // The same scaling into a pixmap of the rectangle alone: the pixels shown.
    const Pixmap copy = XCreatePixmap(s.d, RootWindow(s.d, DefaultScreen(s.d)),
                                      static_cast<unsigned>(w), static_cast<unsigned>(h), 24);
    const Picture into =
        XRenderCreatePicture(s.d, copy, XRenderFindStandardFormat(s.d, PictStandardRGB24), 0, nullptr);
    XRenderComposite(s.d, PictOpSrc, s.source, None, into, x - at.x, top - at.y, 0, 0, 0, 0,
                     static_cast<unsigned>(w), static_cast<unsigned>(h));
    XImage* got = XGetImage(s.d, copy, 0, 0, static_cast<unsigned>(w), static_cast<unsigned>(h),
                            AllPlanes, ZPixmap);
    XRenderFreePicture(s.d, into);
    XFreePixmap(s.d, copy);
    if (got == nullptr) return false;
    for (int row = 0; row < h; ++row) {
        unsigned char* out = rgba + static_cast<size_t>(h - 1 - row) * w * 4;
        for (int col = 0; col < w; ++col) {
            const unsigned long p = XGetPixel(got, col, row);
            out[col * 4 + 0] = static_cast<unsigned char>(p >> 16);
            out[col * 4 + 1] = static_cast<unsigned char>(p >> 8);
            out[col * 4 + 2] = static_cast<unsigned char>(p);
            out[col * 4 + 3] = 255;
        }
    }
    XDestroyImage(got);
    return true;
}

}  // namespace backend
}  // namespace ol
