// Xvfb runs without a window manager, so the atoms one creates (WM_PROTOCOLS, WM_STATE, ...) do not
// exist. The framework (7.0.5) sets and reads those properties on every window it puts on screen
// without checking that the atoms exist, and the X error that follows ends the process. Creating the
// atoms before the framework connects lets the editor tests show the editor and its menus in windows,
// as on a desktop.
//
// Without a window manager some requests still fail now and then (a BadAtom once in a few thousand
// windows under the sanitizers), and Xlib's default handler ends the process on any error. Hosts and
// the framework's own applications install a handler that reports and carries on; so do the tests.
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <initializer_list>

namespace
{
/** The fields of Xlib's XErrorEvent that the report needs, laid out as Xlib lays them out. */
struct XErrorEventView
{
    int type;
    void* display;
    unsigned long resourceid;
    unsigned long serial;
    unsigned char error_code;
    unsigned char request_code;
    unsigned char minor_code;
};

int reportAndContinue (void*, XErrorEventView* event)
{
    std::fprintf (stderr,
                  "X error %d on request %d (resource 0x%lx), ignored as a host would\n",
                  (int) event->error_code,
                  (int) event->request_code,
                  event->resourceid);
    return 0;
}

/** A connection that creates the atoms and stays open until the process ends: the server forgets its
    atoms when its last client leaves. */
class WindowManagerAtoms
{
public:
    WindowManagerAtoms()
    {
        if (std::getenv ("DISPLAY") == nullptr)
            return;

        // Through the library the framework loads itself, so the tests need no X development files.
        auto* x11 = dlopen ("libX11.so.6", RTLD_NOW | RTLD_LOCAL);

        if (x11 == nullptr)
            return;

        using OpenDisplay = void* (*) (const char*);
        using InternAtom = unsigned long (*) (void*, const char*, int);
        const auto openDisplay = reinterpret_cast<OpenDisplay> (dlsym (x11, "XOpenDisplay"));
        const auto internAtom = reinterpret_cast<InternAtom> (dlsym (x11, "XInternAtom"));
        using ErrorHandler = int (*) (void*, XErrorEventView*);
        using SetErrorHandler = ErrorHandler (*) (ErrorHandler);

        if (const auto setErrorHandler = reinterpret_cast<SetErrorHandler> (dlsym (x11, "XSetErrorHandler")))
            setErrorHandler (reportAndContinue);

        closeDisplay = reinterpret_cast<CloseDisplay> (dlsym (x11, "XCloseDisplay"));

        if (openDisplay == nullptr || internAtom == nullptr || closeDisplay == nullptr)
            return;

        display = openDisplay (nullptr);

        if (display == nullptr)
            return;

        for (const auto* name : { "WM_PROTOCOLS",
                                  "WM_TAKE_FOCUS",
                                  "WM_DELETE_WINDOW",
                                  "WM_CHANGE_STATE",
                                  "WM_STATE",
                                  "_NET_WM_PING",
                                  "_NET_WM_WINDOW_TYPE",
                                  "_NET_WM_STATE",
                                  "_NET_WM_STATE_HIDDEN" })
            internAtom (display, name, 0);
    }

    ~WindowManagerAtoms()
    {
        if (display != nullptr)
            closeDisplay (display);
    }

private:
    using CloseDisplay = int (*) (void*);
    CloseDisplay closeDisplay = nullptr;
    void* display = nullptr;
};

const WindowManagerAtoms windowManagerAtoms;
} // namespace
