// Qt's keys and mouse events as the core's input messages.
#include <QApplication>
#include <QtGui/qguiapplication_platform.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/qt/qt_hosts.h"

namespace win32::qt {

namespace {

struct KeyPair {
    int qt;
    WORD vk;
};
constexpr WORD kInsert = 0x2D;
constexpr WORD kDelete = 0x2E;
constexpr KeyPair kKeys[] = {
    {Qt::Key_Return, VK_RETURN}, {Qt::Key_Enter, VK_RETURN},    {Qt::Key_Escape, VK_ESCAPE},
    {Qt::Key_Tab, VK_TAB},       {Qt::Key_Backtab, VK_TAB},     {Qt::Key_Backspace, VK_BACK},
    {Qt::Key_Space, VK_SPACE},   {Qt::Key_PageUp, VK_PRIOR},    {Qt::Key_PageDown, VK_NEXT},
    {Qt::Key_End, VK_END},       {Qt::Key_Home, VK_HOME},       {Qt::Key_Left, VK_LEFT},
    {Qt::Key_Up, VK_UP},         {Qt::Key_Right, VK_RIGHT},     {Qt::Key_Down, VK_DOWN},
    {Qt::Key_Shift, VK_SHIFT},   {Qt::Key_Control, VK_CONTROL}, {Qt::Key_Alt, VK_MENU},
    {Qt::Key_Insert, kInsert},   {Qt::Key_Delete, kDelete},     {Qt::Key_Plus, VK_OEM_PLUS},
    {Qt::Key_Equal, VK_OEM_PLUS}, {Qt::Key_Minus, VK_OEM_MINUS},
};
constexpr int kFunctionKeys = 24;

struct Modifier {
    Qt::KeyboardModifier qt;
    WORD vk;
};
constexpr Modifier kModifiers[] = {
    {Qt::ShiftModifier, VK_SHIFT}, {Qt::ControlModifier, VK_CONTROL}, {Qt::AltModifier, VK_MENU}};

WORD VirtualKeyOf(int key) {
    if ((key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9)) return static_cast<WORD>(key);
    if (key >= Qt::Key_F1 && key < Qt::Key_F1 + kFunctionKeys) return static_cast<WORD>(VK_F1 + (key - Qt::Key_F1));
    auto it = std::find_if(std::begin(kKeys), std::end(kKeys), [key](const KeyPair& k) { return k.qt == key; });
    return it == std::end(kKeys) ? 0 : it->vk;
}

void PostKeyMessage(QtBackend& backend, HWND hwnd, WORD vk, bool down, bool alt, bool repeat) {
    std::uint32_t flags = 1;  // repeat count
    if (alt) flags |= 1u << 29;
    if (repeat) flags |= 1u << 30;
    if (!down) flags |= 1u << 30 | 1u << 31;
    UINT message = alt ? (down ? WM_SYSKEYDOWN : WM_SYSKEYUP) : (down ? WM_KEYDOWN : WM_KEYUP);
    backend.Post(hwnd, message, vk, static_cast<LPARAM>(flags));
}

}  // namespace

// A modifier pressed or released while another window of the desktop had the keys (a file dialog,
// a message box) is told first, so the core's key state is the desktop's.
void PostKey(QtBackend& backend, HWND hwnd, const QKeyEvent& event, bool down) {
    WORD vk = VirtualKeyOf(event.key());
    if (!vk || (!down && event.isAutoRepeat())) return;
    bool alt = (event.modifiers() & Qt::AltModifier) || vk == VK_MENU;
    for (const Modifier& m : kModifiers) {
        bool held = (event.modifiers() & m.qt) != 0;
        if (m.vk != vk && held != (GetKeyState(m.vk) < 0)) PostKeyMessage(backend, hwnd, m.vk, held, alt, false);
    }
    PostKeyMessage(backend, hwnd, vk, down, alt, down && event.isAutoRepeat());
}

// On a scaled desktop Qt rounds the pointer to whole logical pixels, which lose the device pixel
// between them; the X server still knows it, and its answer is taken while it lies within a
// logical pixel of Qt's, the pointer not having moved on meanwhile.
QPoint DevicePixelOf(const QWidget& widget, const QMouseEvent& event) {
    double ratio = widget.devicePixelRatioF();
    QPointF p = event.position() * ratio;
    QPoint rounded(static_cast<int>(std::floor(p.x())), static_cast<int>(std::floor(p.y())));
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    const QWidget* top = widget.window();
    if (ratio == 1 || !x11 || !top || !top->windowHandle()) return rounded;
    xcb_connection_t* connection = x11->connection();
    xcb_query_pointer_reply_t* reply = xcb_query_pointer_reply(
        connection, xcb_query_pointer(connection, static_cast<xcb_window_t>(top->winId())), nullptr);
    if (!reply) return rounded;
    QPointF origin = QPointF(widget.mapTo(top, QPoint(0, 0))) * ratio;
    QPoint exact(reply->win_x - static_cast<int>(std::lround(origin.x())),
                 reply->win_y - static_cast<int>(std::lround(origin.y())));
    std::free(reply);
    int slack = static_cast<int>(std::ceil(ratio));
    return std::abs(exact.x() - rounded.x()) <= slack && std::abs(exact.y() - rounded.y()) <= slack ? exact : rounded;
}

namespace {

WPARAM KeysOf(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers) {
    WPARAM keys = 0;
    if (buttons & Qt::LeftButton) keys |= MK_LBUTTON;
    if (buttons & Qt::RightButton) keys |= MK_RBUTTON;
    if (buttons & Qt::MiddleButton) keys |= MK_MBUTTON;
    if (modifiers & Qt::ShiftModifier) keys |= MK_SHIFT;
    if (modifiers & Qt::ControlModifier) keys |= MK_CONTROL;
    return keys;
}

}  // namespace

// A turn across (a tilting wheel, a touchpad) counts as Shift and a turn down.
void PostWheel(QtBackend& backend, HWND hwnd, const QWheelEvent& event, QPoint at) {
    QPoint turn = event.angleDelta();
    WPARAM keys = KeysOf(event.buttons(), event.modifiers());
    int delta = turn.y();
    if (turn.y() == 0 && turn.x() != 0) {
        keys |= MK_SHIFT;
        delta = turn.x();
    }
    if (delta != 0) backend.PostWheel(hwnd, keys, delta, at.x(), at.y());
}

void PostMouse(QtBackend& backend, HWND hwnd, const QMouseEvent& event, QPoint at) {
    WPARAM keys = KeysOf(event.buttons(), event.modifiers());
    UINT message = WM_MOUSEMOVE;
    bool press = event.type() == QEvent::MouseButtonPress || event.type() == QEvent::MouseButtonDblClick;
    if (press || event.type() == QEvent::MouseButtonRelease) {
        if (event.button() == Qt::LeftButton)
            message = press ? WM_LBUTTONDOWN : WM_LBUTTONUP;
        else if (event.button() == Qt::RightButton)
            message = press ? WM_RBUTTONDOWN : WM_RBUTTONUP;
        else if (event.button() == Qt::MiddleButton)
            message = press ? WM_MBUTTONDOWN : WM_MBUTTONUP;
        else
            return;
    }
    backend.Post(hwnd, message, keys, MAKELPARAM(static_cast<WORD>(at.x()), static_cast<WORD>(at.y())));
}

}  // namespace win32::qt
