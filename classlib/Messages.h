// Messages are dispatched by number, as the controls' authors know them from
// Windows and from the class library we stand in for, so a control handles
// "0xBC2B" exactly as it would there.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Platform.h"

namespace vcl {

struct TMessage {
    unsigned Msg = 0;
    std::uintptr_t WParam = 0;
    std::intptr_t LParam = 0;
    std::intptr_t Result = 0;
};

// Windows messages.
enum : unsigned {
    WM_SETFOCUS = 0x0007,
    WM_KILLFOCUS = 0x0008,
    WM_DRAWITEM = 0x002B,
    WM_MEASUREITEM = 0x002C,
    WM_KEYDOWN = 0x0100,
    WM_KEYUP = 0x0101,
    WM_CHAR = 0x0102,
    WM_MOUSEMOVE = 0x0200,
    WM_LBUTTONDOWN = 0x0201,
    WM_LBUTTONUP = 0x0202,
    WM_LBUTTONDBLCLK = 0x0203,
    WM_CAPTURECHANGED = 0x0215,
};

// The class library's own notifications.
enum : unsigned {
    CM_BASE = 0xB000,
    CM_ENABLEDCHANGED = CM_BASE + 12,
    CM_FONTCHANGED = CM_BASE + 14,
    CM_MOUSEENTER = CM_BASE + 19,
    CM_MOUSELEAVE = CM_BASE + 20,
    CM_ENTER = CM_BASE + 27,
    CM_EXIT = CM_BASE + 28,
    CM_DIALOGKEY = CM_BASE + 30,
    CM_DIALOGCHAR = CM_BASE + 31,
    CM_FOCUSCHANGED = CM_BASE + 32,
    // A control's own copy of a notification Windows sends to its parent.
    CN_BASE = 0xBC00,
    CN_DRAWITEM = CN_BASE + WM_DRAWITEM,
    CN_MEASUREITEM = CN_BASE + WM_MEASUREITEM,
};

// Mouse key-state bits of WParam and the packed position of LParam.
enum : unsigned { MK_LBUTTON = 0x0001 };
constexpr std::intptr_t MakePoint(int x, int y) {
    return std::intptr_t((std::uint32_t(std::uint16_t(x))) | (std::uint32_t(std::uint16_t(y)) << 16));
}
constexpr int PointX(std::intptr_t lparam) { return std::int16_t(std::uint32_t(lparam) & 0xFFFF); }
constexpr int PointY(std::intptr_t lparam) { return std::int16_t((std::uint32_t(lparam) >> 16) & 0xFFFF); }

// Owner-draw records, with what a button's drawing reads and its measuring
// answers of Windows' DRAWITEMSTRUCT and MEASUREITEMSTRUCT.
enum : unsigned { ODS_SELECTED = 0x0001, ODS_FOCUS = 0x0010 };

struct TDrawItemStruct {
    unsigned itemState = 0;
    plat::DeviceContext* hDC = nullptr;
};

struct TMeasureItemStruct {
    unsigned itemWidth = 0;
    unsigned itemHeight = 0;
};

// Window styles of a push button.
enum : std::uint32_t {
    BS_PUSHBUTTON = 0x00000000,
    BS_DEFPUSHBUTTON = 0x00000001,
    BS_OWNERDRAW = 0x0000000B,
    BS_TYPEMASK = 0x0000000F,
    WS_TABSTOP = 0x00010000,
    WS_VISIBLE = 0x10000000,
    WS_CHILD = 0x40000000,
};

// A message handler table: a class lists the numbers it handles and the
// method for each; anything not listed goes to the base class.
template <class T>
struct MessageEntry {
    unsigned msg;
    void (T::*handler)(TMessage&);
};

template <class T, std::size_t N>
bool DispatchByTable(T* self, const MessageEntry<T> (&table)[N], TMessage& message) {
    for (const MessageEntry<T>& entry : table) {
        if (entry.msg == message.Msg) {
            (self->*entry.handler)(message);
            return true;
        }
    }
    return false;
}

}  // namespace vcl
