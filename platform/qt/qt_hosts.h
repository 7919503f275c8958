// The hosts of top-level windows and the pieces they share: input translation, menus, the dialog
// font and cursors.
#pragma once

#include <QFont>
#include <QImage>
#include <QKeyEvent>
#include <QMenuBar>
#include <QMouseEvent>
#include <QWheelEvent>

#include <functional>
#include <memory>

#include "platform/qt/qt_backend.h"

namespace win32::qt {

std::unique_ptr<Host> MakeMainHost(QtBackend& backend, HWND hwnd);
// owner: the widget of the dialog's owner, or null.
std::unique_ptr<Host> MakeDialogHost(QtBackend& backend, HWND dialog, const DialogTemplate& t, QWidget* owner);

// ---- input (qt_input.cpp)
void PostKey(QtBackend& backend, HWND hwnd, const QKeyEvent& event, bool down);
// A mouse event at `at`, in the window's client pixels.
void PostMouse(QtBackend& backend, HWND hwnd, const QMouseEvent& event, QPoint at);
// The wheel turned over a window with the pointer at `at`, in its client pixels.
void PostWheel(QtBackend& backend, HWND hwnd, const QWheelEvent& event, QPoint at);
// The device pixel of a widget under a mouse event, whatever the desktop's scale.
QPoint DevicePixelOf(const QWidget& widget, const QMouseEvent& event);

// ---- menus (qt_menus.cpp): the bar shows the core's menu; choosing an item calls command.
void BuildMenuBar(QMenuBar* bar, HMENU menu, const std::function<void(WORD id)>& command);

// ---- pictures of icons and cursor frames (qt_cursors.cpp)
QImage PictureOf(const core::IconImage& image);

// ---- the dialog font and its base units (qt_dialogs.cpp)
QFont DialogFont(const char* name, int points);
void BaseUnitsOf(const QFont& font, int* cx, int* cy);

}  // namespace win32::qt
