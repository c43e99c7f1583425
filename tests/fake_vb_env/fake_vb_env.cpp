// A stand-in for the Visual Basic environment's main window, for the integration
// tests of the environment link. It shows a top-level window with the title given
// on the command line and writes to LOGFILE, one line each:
//   ready                      once the window is shown
//   key <keysym> <modifiers>   every key it receives ("key R Alt+Shift", "key e -")
//   title <new title>          after Alt+R then E ended a run: "[run]"/"[break]" -> "[design]"
//   dialog                     after Alt+F then O opened the "Open Project" dialog
//   path <text>                the text typed into that dialog when Enter was pressed
// With --ignore-end the run never ends (as when the traced program shows a modal
// message box): Alt+R then E are logged but the title stays. With --no-dialog the
// "Open Project" dialog never opens (the environment is busy elsewhere).
// Usage: fake-vb-env LOGFILE TITLE [--ignore-end] [--no-dialog]
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

Display* display;
Window mainWindow, dialog;
std::FILE* logFile;

void Log(const std::string& line) {
  std::fprintf(logFile, "%s\n", line.c_str());
  std::fflush(logFile);
}

void SetTitle(Window w, const std::string& title) {
  XStoreName(display, w, title.c_str());
  XChangeProperty(display, w, XInternAtom(display, "_NET_WM_NAME", False),
                  XInternAtom(display, "UTF8_STRING", False), 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(title.data()),
                  static_cast<int>(title.size()));
  XFlush(display);
}

Window MakeWindow(const std::string& title, int width, int height) {
  const int screen = DefaultScreen(display);
  Window w = XCreateSimpleWindow(display, RootWindow(display, screen), 40, 40, width, height, 1,
                                 BlackPixel(display, screen), WhitePixel(display, screen));
  XSelectInput(display, w, KeyPressMask | StructureNotifyMask | FocusChangeMask);
  XWMHints hints{};
  hints.flags = InputHint | StateHint;
  hints.input = True;
  hints.initial_state = NormalState;
  XSetWMHints(display, w, &hints);
  // WM_CLIENT_MACHINE and the process id: windows of one program belong together.
  char host[256] = {};
  gethostname(host, sizeof host - 1);
  char* hostList[] = {host};
  XTextProperty machine;
  if (XStringListToTextProperty(hostList, 1, &machine)) {
    XSetWMClientMachine(display, w, &machine);
    XFree(machine.value);
  }
  const long pid = getpid();
  XChangeProperty(display, w, XInternAtom(display, "_NET_WM_PID", False), XA_CARDINAL, 32,
                  PropModeReplace, reinterpret_cast<const unsigned char*>(&pid), 1);
  SetTitle(w, title);
  return w;
}

std::string Modifiers(unsigned state) {
  std::string text;
  const auto add = [&](const char* name) { text += text.empty() ? name : std::string("+") + name; };
  if (state & ControlMask) add("Ctrl");
  if (state & Mod1Mask) add("Alt");
  if (state & ShiftMask) add("Shift");
  return text.empty() ? "-" : text;
}

void AppendUtf8(std::string& out, KeySym sym) {
  unsigned long cp = sym >= 0x01000000 ? sym - 0x01000000 : sym;
  if (sym > 0xff && sym < 0x01000000) return;  // not a character
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xc0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3f));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xe0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3f));
    out += static_cast<char>(0x80 | (cp & 0x3f));
  } else {
    out += static_cast<char>(0xf0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3f));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3f));
    out += static_cast<char>(0x80 | (cp & 0x3f));
  }
}

bool EndsWithNoCase(const std::string& text, const std::string& tail) {
  if (text.size() < tail.size()) return false;
  for (size_t i = 0; i < tail.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(text[text.size() - tail.size() + i])) !=
        std::tolower(static_cast<unsigned char>(tail[i])))
      return false;
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  bool ignoreEnd = false, noDialog = false, usageError = argc < 3;
  for (int i = 3; i < argc; ++i) {
    if (std::strcmp(argv[i], "--ignore-end") == 0)
      ignoreEnd = true;
    else if (std::strcmp(argv[i], "--no-dialog") == 0)
      noDialog = true;
    else
      usageError = true;
  }
  if (usageError) {
    std::fprintf(stderr, "usage: fake-vb-env LOGFILE TITLE [--ignore-end] [--no-dialog]\n");
    return 2;
  }
  logFile = std::fopen(argv[1], "a");
  display = XOpenDisplay(nullptr);
  if (!logFile || !display) {
    std::fprintf(stderr, "fake-vb-env: cannot open the log file or the display\n");
    return 1;
  }
  std::string title = argv[2];
  mainWindow = MakeWindow(title, 480, 240);
  XMapWindow(display, mainWindow);

  enum class Menu { Closed, Run, File } menu = Menu::Closed;
  std::string typed;
  for (;;) {
    XEvent e;
    XNextEvent(display, &e);
    if (e.type == MappingNotify) {
      XRefreshKeyboardMapping(&e.xmapping);
      continue;
    }
    if (e.type == MapNotify) {
      if (e.xmap.window == mainWindow) {
        Log("ready");
      } else if (e.xmap.window == dialog) {
        // The environment gives its dialog the focus, as the real one does.
        XSetInputFocus(display, dialog, RevertToParent, CurrentTime);
        XFlush(display);
        Log("dialog");
      }
      continue;
    }
    if (e.type != KeyPress) continue;

    char buffer[16];
    KeySym sym = NoSymbol;
    XLookupString(&e.xkey, buffer, sizeof buffer, &sym, nullptr);
    if (sym == NoSymbol || IsModifierKey(sym)) continue;
    const char* name = XKeysymToString(sym);
    Log(std::string("key ") + (name ? name : "?") + " " + Modifiers(e.xkey.state));

    if (e.xkey.window == dialog && dialog) {
      if (sym == XK_Return || sym == XK_KP_Enter) {
        Log("path " + typed);
        typed.clear();
        XDestroyWindow(display, dialog);
        dialog = 0;
        XSetInputFocus(display, mainWindow, RevertToParent, CurrentTime);
        XFlush(display);
      } else {
        AppendUtf8(typed, sym);
      }
      continue;
    }
    const KeySym lower = sym < 0x80 ? std::tolower(static_cast<int>(sym)) : sym;
    if (menu == Menu::Run) {
      menu = Menu::Closed;
      if (lower == XK_e && !ignoreEnd &&
          (EndsWithNoCase(title, "[run]") || EndsWithNoCase(title, "[break]"))) {
        title = title.substr(0, title.rfind('[')) + "[design]";
        SetTitle(mainWindow, title);
        Log("title " + title);
      }
    } else if (menu == Menu::File) {
      menu = Menu::Closed;
      if (lower == XK_o && !dialog && !noDialog) {
        dialog = MakeWindow("Open Project", 320, 120);
        XSetTransientForHint(display, dialog, mainWindow);
        XMapWindow(display, dialog);
        XFlush(display);
      }
    } else if (e.xkey.state & Mod1Mask) {
      if (lower == XK_r) menu = Menu::Run;
      if (lower == XK_f) menu = Menu::File;
    }
  }
}
