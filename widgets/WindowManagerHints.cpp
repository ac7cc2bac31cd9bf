// SPDX-License-Identifier: MIT
#include "widgets/WindowManagerHints.h"

#include <xcb/xcb.h>
#include <QGuiApplication>

#include <cstdint>
#include <cstdlib>

namespace widgets {
namespace {

// The Motif window manager hints, which X11 window managers read for the
// functions and decorations a window's frame offers. Qt sets only the
// decorations, so the window manager still offers every function.
struct MotifHints {
  std::uint32_t flags, functions, decorations;
  std::int32_t inputMode;
  std::uint32_t status;
};
constexpr std::uint32_t kHintFunctions = 1u << 0, kHintDecorations = 1u << 1;
constexpr std::uint32_t kFuncMove = 1u << 2, kFuncClose = 1u << 5;
constexpr std::uint32_t kDecorBorder = 1u << 1, kDecorTitle = 1u << 3, kDecorMenu = 1u << 4;

// The property's atom, asked of the X server once a connection rather than at
// every showing of a dialog (each asking is a round trip).
constexpr xcb_atom_t kNoAtom = XCB_ATOM_NONE;

xcb_atom_t MotifHintsAtom(xcb_connection_t* connection) {
  static xcb_connection_t* askedOn = nullptr;
  static xcb_atom_t atom = kNoAtom;
  if (connection != askedOn) {
    static const char kName[] = "_MOTIF_WM_HINTS";
    xcb_intern_atom_reply_t* reply =
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, sizeof kName - 1, kName), nullptr);
    atom = reply != nullptr ? reply->atom : kNoAtom;
    std::free(reply);
    askedOn = connection;
  }
  return atom;
}

}  // namespace

void OfferCloseOnly(QWidget& window) {
  // The offscreen platform answers for X11 too, without a window manager.
  if (QGuiApplication::platformName() != QLatin1String("xcb")) return;
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  xcb_connection_t* connection = x11 != nullptr ? x11->connection() : nullptr;
  if (connection == nullptr) return;
  const xcb_atom_t atom = MotifHintsAtom(connection);
  if (atom == kNoAtom) return;
  const MotifHints hints{kHintFunctions | kHintDecorations, kFuncMove | kFuncClose,
                         kDecorBorder | kDecorTitle | kDecorMenu, 0, 0};
  xcb_change_property(connection, XCB_PROP_MODE_REPLACE, static_cast<xcb_window_t>(window.winId()), atom, atom, 32, 5,
                      &hints);
  xcb_flush(connection);
}

}  // namespace widgets
