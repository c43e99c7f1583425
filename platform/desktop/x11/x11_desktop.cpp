/*
 * Drives an X display through Xlib: it lists titled top-level windows, moves the focus and types
 * keys with XTest. A window manager that answers is asked through its root properties and
 * messages; otherwise the window tree is walked and windows are raised and focused directly. X
 * errors are absorbed, so calls are judged by their return values or by looking at the state
 * again. SendKeys checks the focus before each stroke, and keycodes borrowed on the way stay in
 * scratch_ until ReleaseScratchKeycodes gives them back.
 */
#include "platform/desktop/x11/x11_desktop.h"

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>
#include <thread>

namespace lumetra {

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// Xlib's default handler ends the process on any error; a window that closes while
// we look at it (BadWindow) is an everyday event here, so errors are only noted.
int AbsorbXError(Display*, XErrorEvent*) { return 0; }

// Holds a copy of the data, so nothing of Xlib's has to be freed by the caller. A property that is
// absent or unreadable has type None and no bytes.
struct Property {
  Atom type = None;
  int format = 0;
  unsigned long count = 0;
  std::vector<unsigned char> bytes;  // format 32 items are longs, as Xlib returns them
};

Property ReadProperty(Display* d, Window w, Atom name, Atom type = AnyPropertyType) {
  Property p;
  unsigned char* data = nullptr;
  unsigned long after = 0;
  // The length limit counts 32-bit units, so up to 256 KB are read; what remains is reported in
  // after and not fetched.
  if (XGetWindowProperty(d, w, name, 0, 1 << 16, False, type, &p.type, &p.format, &p.count, &after,
                         &data) != Success)
    return {};
  if (data) {
    // Where long has 8 bytes, three atoms of format 32 take 24 bytes here, although the format
    // suggests 12.
    const size_t itemSize = p.format == 32 ? sizeof(long) : p.format / 8;
    p.bytes.assign(data, data + p.count * itemSize);
    XFree(data);
  }
  return p;
}

// Latin-1 bytes equal their code points, so two UTF-8 bytes are enough: E9 becomes C3 A9.
std::string Latin1ToUtf8(const unsigned char* text, size_t length) {
  std::string out;
  for (size_t i = 0; i < length; ++i) {
    const unsigned char c = text[i];
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else {
      out += static_cast<char>(0xc0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3f));
    }
  }
  return out;
}

bool IsLetterKeysym(uint32_t keysym) { return keysym >= 'a' && keysym <= 'z'; }

}  // namespace

std::unique_ptr<X11Desktop> X11Desktop::Open(const char* displayName) {
  // The error handler belongs to the process, not to one display, so it is set once, before the
  // first connection is opened.
  static const bool handlerInstalled = [] {
    XSetErrorHandler(AbsorbXError);
    return true;
  }();
  (void)handlerInstalled;
  Display* display = XOpenDisplay(displayName);
  if (!display) return nullptr;
  return std::unique_ptr<X11Desktop>(new X11Desktop(display));
}

X11Desktop::X11Desktop(Display* display) : display_(display), root_(DefaultRootWindow(display)) {}

X11Desktop::~X11Desktop() {
  // Must run before the display is closed: giving back the keycodes needs the connection.
  ReleaseScratchKeycodes();
  XCloseDisplay(display_);
}

unsigned long X11Desktop::AtomNamed(const char* name) {
  auto it = atoms_.find(name);
  if (it != atoms_.end()) return it->second;
  // False makes the server create an unknown name, so a missing atom is no special case. The map
  // saves a round trip to the server on later uses.
  const Atom atom = XInternAtom(display_, name, False);
  atoms_.emplace(name, atom);
  return atom;
}

std::vector<unsigned long> X11Desktop::WindowListProperty(WindowId window, const char* name) {
  const Property p = ReadProperty(display_, window, AtomNamed(name));
  // Also reads atom lists and process ids, which are format 32 too. Another format would make the
  // cast to long below read past the bytes.
  if (p.format != 32 || p.bytes.empty()) return {};
  std::vector<unsigned long> items(p.count);
  std::copy_n(reinterpret_cast<const long*>(p.bytes.data()), p.count, items.begin());
  return items;
}

bool X11Desktop::IsKeptAbove(WindowId window) {
  const auto state = WindowListProperty(window, "_NET_WM_STATE");
  return std::find(state.begin(), state.end(), AtomNamed("_NET_WM_STATE_ABOVE")) != state.end();
}

bool X11Desktop::HasWindowManager() {
  const auto check = WindowListProperty(root_, "_NET_SUPPORTING_WM_CHECK");
  if (check.empty()) return false;
  // A window manager that has gone leaves the property behind; its check window
  // then no longer exists or no longer points at itself.
  const auto self = WindowListProperty(check[0], "_NET_SUPPORTING_WM_CHECK");
  return !self.empty() && self[0] == check[0];
}

bool X11Desktop::WmSupports(const char* atomName) {
  const auto supported = WindowListProperty(root_, "_NET_SUPPORTED");
  return std::find(supported.begin(), supported.end(), AtomNamed(atomName)) != supported.end();
}

bool X11Desktop::HasWmState(WindowId window) {
  // Only the presence of the property counts, not its value, so a minimised client has it as well.
  return ReadProperty(display_, window, AtomNamed("WM_STATE")).type != None;
}

bool X11Desktop::IsShown(WindowId window) {
  XWindowAttributes a;
  // Viewable means that the window and its ancestors are all mapped; a minimised window fails
  // this.
  return XGetWindowAttributes(display_, window, &a) && a.map_state == IsViewable;
}

WindowId X11Desktop::Parent(WindowId window) {
  Window rootReturn = 0, parent = 0, *children = nullptr;
  unsigned int count = 0;
  if (!XQueryTree(display_, window, &rootReturn, &parent, &children, &count)) return 0;
  // Xlib allocates the child list even though only the parent is wanted.
  if (children) XFree(children);
  return parent;
}

std::string X11Desktop::Title(WindowId window) {
  const Atom utf8 = AtomNamed("UTF8_STRING");
  const Property name = ReadProperty(display_, window, AtomNamed("_NET_WM_NAME"), utf8);
  // The type is checked because a property stored with another type still reports that type, but
  // without its data.
  if (name.type == utf8 && name.format == 8 && !name.bytes.empty())
    return std::string(name.bytes.begin(), name.bytes.end());

  std::string title;
  XTextProperty text{};
  if (XGetWMName(display_, window, &text) && text.value && text.nitems > 0) {
    if (text.encoding == XA_STRING) {
      title = Latin1ToUtf8(text.value, text.nitems);
    } else if (text.encoding == utf8) {
      title.assign(reinterpret_cast<const char*>(text.value), text.nitems);
    } else {
      char** list = nullptr;
      int count = 0;
      // A positive result counts characters that could not be converted, and the text is still
      // usable; only negative values are failures.
      if (Xutf8TextPropertyToTextList(display_, &text, &list, &count) >= Success && count > 0 &&
          list)
        title = list[0];
      if (list) XFreeStringList(list);
    }
  }
  if (text.value) XFree(text.value);
  return title;
}

std::vector<TopLevelWindow> X11Desktop::Windows() {
  std::vector<WindowId> candidates;
  if (HasWindowManager()) {
    // The manager's clients are the windows it shows or keeps minimised; windows
    // never mapped (Qt's selection owner) are not among them.
    const auto stacking = WindowListProperty(root_, "_NET_CLIENT_LIST_STACKING");
    // The stacking list runs from bottom to top, hence the reverse copy. The plain client list
    // does not tell the stacking, so with it the order is not top-most first.
    if (!stacking.empty())
      candidates.assign(stacking.rbegin(), stacking.rend());  // top-most first
    else
      candidates = WindowListProperty(root_, "_NET_CLIENT_LIST");
  }
  // Reached without a manager, and also when the manager lists no clients. This walk takes only
  // viewable windows, so minimised ones are not found here.
  if (candidates.empty()) {
    Window rootReturn = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(display_, root_, &rootReturn, &parent, &children, &count)) {
      // XQueryTree gives children from bottom to top, so counting down yields the top-most first;
      // the test before the decrement also handles a count of 0.
      for (unsigned int i = count; i-- > 0;) {
        const Window child = children[i];
        XWindowAttributes a;
        // Windows with override_redirect are menus, tooltips and the like, which managers leave
        // alone.
        if (!XGetWindowAttributes(display_, child, &a) || a.override_redirect ||
            a.map_state != IsViewable)
          continue;
        if (HasWmState(child) || !Title(child).empty()) {
          candidates.push_back(child);
          continue;
        }
        // A frame of a window manager without the client list: the client inside
        // carries WM_STATE.
        Window r2 = 0, p2 = 0, *inner = nullptr;
        unsigned int innerCount = 0;
        if (XQueryTree(display_, child, &r2, &p2, &inner, &innerCount)) {
          for (unsigned int j = 0; j < innerCount; ++j)
            if (HasWmState(inner[j])) {
              candidates.push_back(inner[j]);
              break;
            }
          if (inner) XFree(inner);
        }
      }
      if (children) XFree(children);
    }
  }

  std::vector<TopLevelWindow> windows;
  for (WindowId id : candidates) {
    std::string title = Title(id);
    // A window that closed since it was listed yields an empty title and drops out here together
    // with the untitled ones.
    if (!title.empty()) windows.push_back({id, std::move(title)});
  }
  return windows;
}

void X11Desktop::SendClientMessage(WindowId window, const char* type, long d0, long d1, long d2) {
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = window;
  e.xclient.message_type = AtomNamed(type);
  e.xclient.format = 32;
  e.xclient.data.l[0] = d0;
  e.xclient.data.l[1] = d1;
  e.xclient.data.l[2] = d2;
  e.xclient.data.l[3] = 2;  // for _NET_WM_STATE: the request comes from a direct user action
  // Sent to the root with these masks, the message reaches the window manager, which acts for the
  // window named in the event. Flushing does not wait for it, so a caller has to look for the
  // effect itself.
  XSendEvent(display_, root_, False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
  XFlush(display_);
}

bool X11Desktop::Activate(WindowId window, milliseconds timeout) {
  if (!window) return false;
  const auto start = Clock::now();
  const bool viaManager = HasWindowManager() && WmSupports("_NET_ACTIVE_WINDOW");
  // Source 2: a direct user request, which managers honour without focus-stealing
  // checks. The manager also restores a minimised window on activation.
  if (viaManager) {
    SendClientMessage(window, "_NET_ACTIVE_WINDOW", 2, CurrentTime, 0);
  } else {
    XMapRaised(display_, window);
    XSetInputFocus(display_, window, RevertToParent, CurrentTime);
    XFlush(display_);
  }
  // Without a manager the direct way has just been taken, so the loop only waits.
  bool directTried = !viaManager;
  for (;;) {
    if (FocusedWindow() == window) return true;
    const auto now = Clock::now();
    if (now - start >= timeout) return false;
    // A manager that ignores the request gets half the time: with a timeout of 1000 ms the focus
    // is set directly after 500 ms. IsShown is asked first because X refuses the focus to a window
    // that is not viewable.
    if (!directTried && now - start >= timeout / 2 && IsShown(window)) {
      XRaiseWindow(display_, window);
      XSetInputFocus(display_, window, RevertToParent, CurrentTime);
      XFlush(display_);
      directTried = true;
    }
    std::this_thread::sleep_for(milliseconds(10));
  }
}

void X11Desktop::Minimise(WindowId window) {
  // This is a request that a window manager carries out.
  XIconifyWindow(display_, window, DefaultScreen(display_));
  XFlush(display_);
}

void X11Desktop::Restore(WindowId window) {
  XMapWindow(display_, window);  // maps an iconic window back to its normal state
  XFlush(display_);
}

void X11Desktop::KeepAbove(WindowId window, bool above) {
  if (HasWindowManager()) {
    SendClientMessage(window, "_NET_WM_STATE", above ? 1 : 0,
                      static_cast<long>(AtomNamed("_NET_WM_STATE_ABOVE")), 0);
  } else if (above) {
    // Without a manager nothing holds the window there: it is raised once, and above == false
    // changes nothing.
    XRaiseWindow(display_, window);
    XFlush(display_);
  }
}

WindowId X11Desktop::FocusedWindow() {
  Window focus = 0;
  int revert = 0;
  XGetInputFocus(display_, &focus, &revert);
  // These two values are special focus modes, not windows, and must not be looked up in the tree.
  if (focus == None || focus == PointerRoot) return 0;
  // The focus may sit on a child; the top-level is the client (WM_STATE) above it
  // or, without a window manager, the root's child on the way up.
  WindowId w = focus;
  // The depth limit ends the climb even if the tree is rearranged while it is being walked.
  for (int depth = 0; w && w != root_ && depth < 64; ++depth) {
    if (HasWmState(w)) return w;
    const WindowId parent = Parent(w);
    if (parent == root_ || parent == 0) return w;
    w = parent;
  }
  return 0;
}

bool X11Desktop::BelongsTo(WindowId window, WindowId owner) {
  if (!window || !owner) return false;
  if (window == owner) return true;
  WindowId w = window;
  // The limit also ends a circle of windows that name each other as transient. A hint naming the
  // root points at no particular owner, so the process ids decide then.
  for (int depth = 0; depth < 8; ++depth) {
    Window transientFor = 0;
    if (!XGetTransientForHint(display_, w, &transientFor) || !transientFor || transientFor == root_)
      break;
    if (transientFor == owner) return true;
    w = transientFor;
  }
  const auto pidOf = [&](WindowId id) {
    const auto pid = WindowListProperty(id, "_NET_WM_PID");
    return pid.empty() ? 0ul : pid[0];
  };
  const unsigned long pid = pidOf(window);
  // An unknown process id counts as no match; otherwise any two windows without the property would
  // pass as one process.
  if (pid == 0 || pid != pidOf(owner)) return false;
  // Process ids only mean the same process on the same machine.
  const auto machine = [&](WindowId id) {
    const Property p = ReadProperty(display_, id, AtomNamed("WM_CLIENT_MACHINE"));
    return std::string(p.bytes.begin(), p.bytes.end());
  };
  // Two windows that both lack the machine name compare equal, so the process id alone decides for
  // them.
  return machine(window) == machine(owner);
}

unsigned char X11Desktop::KeycodeFor(uint32_t keysym) {
  // Keysyms on the keyboard map need no change to it; 0 from this method means that the character
  // cannot be typed.
  if (const KeyCode code = XKeysymToKeycode(display_, keysym)) return code;
  if (auto it = scratch_.find(keysym); it != scratch_.end()) return it->second;

  // A character the keyboard map lacks is bound to a spare keycode while it is typed.
  int minCode = 0, maxCode = 0, perCode = 0;
  XDisplayKeycodes(display_, &minCode, &maxCode);
  KeySym* map = XGetKeyboardMapping(display_, minCode, maxCode - minCode + 1, &perCode);
  if (!map) return 0;
  int spare = 0;
  for (int code = maxCode; code >= minCode && !spare; --code) {
    // The map has one row of perCode keysyms for each keycode, starting at minCode: with minCode 8
    // and perCode 7, keycode 10 starts at entry 14.
    const KeySym* syms = map + (code - minCode) * perCode;
    const bool empty = std::all_of(syms, syms + perCode, [](KeySym s) { return s == NoSymbol; });
    const bool taken = std::any_of(scratch_.begin(), scratch_.end(),
                                   [&](const auto& e) { return e.second == code; });
    if (empty && !taken) spare = code;
  }
  XFree(map);
  if (!spare) return 0;
  // Both columns get the keysym, so the character comes out the same with or without Shift.
  KeySym syms[2] = {keysym, keysym};
  XChangeKeyboardMapping(display_, spare, 2, syms, 1);
  XSync(display_, False);
  std::this_thread::sleep_for(milliseconds(20));  // clients re-read the map on MappingNotify
  scratch_[keysym] = static_cast<unsigned char>(spare);
  return static_cast<unsigned char>(spare);
}

void X11Desktop::ReleaseScratchKeycodes() {
  if (scratch_.empty()) return;
  std::this_thread::sleep_for(milliseconds(50));  // let the last keys be read with the map
  KeySym none[2] = {NoSymbol, NoSymbol};
  for (const auto& [keysym, code] : scratch_) XChangeKeyboardMapping(display_, code, 2, none, 1);
  XSync(display_, False);
  // Forgotten together with the mapping: an entry kept here would make KeycodeFor return a keycode
  // that no longer types anything.
  scratch_.clear();
}

bool X11Desktop::PressStroke(const KeyStroke& stroke) {
  const KeyCode code = KeycodeFor(stroke.keysym);
  if (!code) return false;
  unsigned modifiers = stroke.modifiers;
  // With Caps Lock on, "a" is sent with Shift and "A", which asks for kShift, without it. Other
  // keys are not affected by Caps Lock and keep their modifiers.
  if (IsLetterKeysym(stroke.keysym)) {
    // With Caps Lock on, Shift gives the small letter: turn it round so the letter
    // arrives in the case asked for.
    unsigned int state = 0;
    if (XkbGetIndicatorState(display_, XkbUseCoreKbd, &state) == Success && (state & 1))
      modifiers ^= kShift;
  }
  std::vector<KeyCode> held;
  if (modifiers & kCtrl) held.push_back(XKeysymToKeycode(display_, XK_Control_L));
  if (modifiers & kAlt) held.push_back(XKeysymToKeycode(display_, XK_Alt_L));
  if (modifiers & kShift) held.push_back(XKeysymToKeycode(display_, XK_Shift_L));
  // Checked before the first press, so that a missing modifier key cannot leave another one held
  // down.
  if (std::find(held.begin(), held.end(), KeyCode{0}) != held.end()) return false;
  for (KeyCode k : held) XTestFakeKeyEvent(display_, k, True, CurrentTime);
  XTestFakeKeyEvent(display_, code, True, CurrentTime);
  XTestFakeKeyEvent(display_, code, False, CurrentTime);
  // Modifiers are released in reverse order, so Ctrl, Alt, Shift go up as Shift, Alt, Ctrl. The
  // sync below returns once the server has processed the events, before the next focus check.
  for (auto k = held.rbegin(); k != held.rend(); ++k)
    XTestFakeKeyEvent(display_, *k, False, CurrentTime);
  XSync(display_, False);
  return true;
}

bool X11Desktop::SendKeys(WindowId target, const std::vector<KeyStroke>& strokes) {
  int eventBase = 0, errorBase = 0, major = 0, minor = 0;
  if (!XTestQueryExtension(display_, &eventBase, &errorBase, &major, &minor)) return false;
  bool sent = true;
  // The focus is looked up anew for each stroke, since a stroke may itself open a dialog.
  // BelongsTo accepts that dialog, while a window of another program ends the typing with the
  // earlier strokes already sent.
  for (const KeyStroke& stroke : strokes) {
    // XTest types into whatever has the focus: never into a window we did not mean.
    const WindowId focused = FocusedWindow();
    if (!focused || !BelongsTo(focused, target) || !PressStroke(stroke)) {
      sent = false;
      break;
    }
  }
  // Runs after a stop halfway too, so borrowed keycodes do not stay in the keyboard map.
  ReleaseScratchKeycodes();
  return sent;
}

}  // namespace lumetra
