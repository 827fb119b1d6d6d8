// The one way the Win32 layer and its tests see windows.h.
#pragma once

// Platform.h must come first: windows.h makes macros of names it declares
// (VK_RETURN, BF_RECT, DT_CENTER, ...), which would break its enums.
#include "Platform.h"

namespace win32::contract {
// Platform.h's numbers, captured before windows.h hides them.
constexpr unsigned raisedOuter = plat::BDR_RAISEDOUTER, sunkenOuter = plat::BDR_SUNKENOUTER;
constexpr unsigned raisedInner = plat::BDR_RAISEDINNER, sunkenInner = plat::BDR_SUNKENINNER;
constexpr unsigned left = plat::BF_LEFT, top = plat::BF_TOP, right = plat::BF_RIGHT, bottom = plat::BF_BOTTOM;
constexpr unsigned center = plat::DT_CENTER, vcenter = plat::DT_VCENTER, singleLine = plat::DT_SINGLELINE;
constexpr int back = plat::VK_BACK, tab = plat::VK_TAB, enter = plat::VK_RETURN, escape = plat::VK_ESCAPE;
constexpr int space = plat::VK_SPACE, leftKey = plat::VK_LEFT, upKey = plat::VK_UP;
constexpr int rightKey = plat::VK_RIGHT, downKey = plat::VK_DOWN;
constexpr int shift = plat::VK_SHIFT, control = plat::VK_CONTROL, alt = plat::VK_MENU, pause = plat::VK_PAUSE;
constexpr int capsLock = plat::VK_CAPITAL, pageUp = plat::VK_PRIOR, pageDown = plat::VK_NEXT, end = plat::VK_END;
constexpr int home = plat::VK_HOME, insert = plat::VK_INSERT, del = plat::VK_DELETE, apps = plat::VK_APPS;
constexpr int f1 = plat::VK_F1;
}  // namespace win32::contract

// Our windows are Unicode windows (typed characters arrive as UTF-16).
#ifndef UNICODE
#define UNICODE
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#include <windowsx.h>
#include <shellapi.h>

// The A/W switches would rename Platform's members of the same names.
#undef CreateWindow
#undef DrawText
#undef MessageBox

namespace win32::contract {
// The layer passes these straight to Windows.
static_assert(raisedOuter == BDR_RAISEDOUTER && sunkenOuter == BDR_SUNKENOUTER);
static_assert(raisedInner == BDR_RAISEDINNER && sunkenInner == BDR_SUNKENINNER);
static_assert(left == BF_LEFT && top == BF_TOP && right == BF_RIGHT && bottom == BF_BOTTOM);
static_assert(center == DT_CENTER && vcenter == DT_VCENTER && singleLine == DT_SINGLELINE);
static_assert(back == VK_BACK && tab == VK_TAB && enter == VK_RETURN && escape == VK_ESCAPE);
static_assert(space == VK_SPACE && leftKey == VK_LEFT && upKey == VK_UP);
static_assert(rightKey == VK_RIGHT && downKey == VK_DOWN);
static_assert(shift == VK_SHIFT && control == VK_CONTROL && alt == VK_MENU && pause == VK_PAUSE);
static_assert(capsLock == VK_CAPITAL && pageUp == VK_PRIOR && pageDown == VK_NEXT && end == VK_END);
static_assert(home == VK_HOME && insert == VK_INSERT && del == VK_DELETE && apps == VK_APPS && f1 == VK_F1);
static_assert(int(plat::BkMode::Transparent) == TRANSPARENT && int(plat::BkMode::Opaque) == OPAQUE);
// The platform's SysColor hands its index straight to GetSysColor.
using Sys = plat::SysColorIndex;
static_assert(int(Sys::ActiveCaption) == COLOR_ACTIVECAPTION && int(Sys::InactiveCaption) == COLOR_INACTIVECAPTION);
static_assert(int(Sys::WindowFrame) == COLOR_WINDOWFRAME && int(Sys::WindowText) == COLOR_WINDOWTEXT);
static_assert(int(Sys::CaptionText) == COLOR_CAPTIONTEXT && int(Sys::ButtonFace) == COLOR_BTNFACE);
static_assert(int(Sys::ButtonShadow) == COLOR_BTNSHADOW && int(Sys::ButtonText) == COLOR_BTNTEXT);
static_assert(int(Sys::InactiveCaptionText) == COLOR_INACTIVECAPTIONTEXT);
static_assert(int(Sys::ButtonHighlight) == COLOR_BTNHIGHLIGHT && int(Sys::DarkShadow3D) == COLOR_3DDKSHADOW);
static_assert(int(Sys::Light3D) == COLOR_3DLIGHT);
}  // namespace win32::contract
