#pragma once
// GDI for system fonts: device contexts of the screen, a window or a surface,
// fonts made from a face name, their metrics, measuring and drawing text.
//
// Faces come from the installed fonts (DejaVu Sans when nothing usable
// matches). Text is windows-1251 bytes. Logical pixels are 96 per inch.
// Drawing reaches only surface DCs (platform/dc.h); a screen or window DC
// measures.
#include "platform/dc.h"
#include "platform/window.h"

#include <cstdint>

namespace platform::gdi {

using BYTE = std::uint8_t;
using LONG = std::int32_t;
using UINT = std::uint32_t;
using BOOL = int;
using COLORREF = std::uint32_t; // red | green << 8 | blue << 16
using HWND = window::Handle;

class Font;
using HFONT = Font*;
using HGDIOBJ = void*;

struct RECT {
  LONG left;
  LONG top;
  LONG right;
  LONG bottom;
};

constexpr int LF_FACESIZE = 32;

struct LOGFONTA {
  LONG lfHeight; // < 0: the em height in pixels; > 0: the cell height
  LONG lfWidth;
  LONG lfEscapement;
  LONG lfOrientation;
  LONG lfWeight; // 400 normal, 700 bold
  BYTE lfItalic;
  BYTE lfUnderline;
  BYTE lfStrikeOut;
  BYTE lfCharSet;
  BYTE lfOutPrecision;
  BYTE lfClipPrecision;
  BYTE lfQuality;
  BYTE lfPitchAndFamily;
  char lfFaceName[LF_FACESIZE];
};

struct TEXTMETRICA {
  LONG tmHeight; // ascent + descent
  LONG tmAscent;
  LONG tmDescent;
  LONG tmInternalLeading;
  LONG tmExternalLeading;
  LONG tmAveCharWidth;
  LONG tmMaxCharWidth;
  LONG tmWeight;
  LONG tmOverhang;
  LONG tmDigitizedAspectX;
  LONG tmDigitizedAspectY;
  BYTE tmFirstChar;
  BYTE tmLastChar;
  BYTE tmDefaultChar;
  BYTE tmBreakChar;
  BYTE tmItalic;
  BYTE tmUnderlined;
  BYTE tmStruckOut;
  BYTE tmPitchAndFamily;
  BYTE tmCharSet;
};

// GetDeviceCaps indices.
constexpr int HORZRES = 8;
constexpr int VERTRES = 10;
constexpr int BITSPIXEL = 12;
constexpr int LOGPIXELSX = 88;
constexpr int LOGPIXELSY = 90;

constexpr int FW_NORMAL = 400;
constexpr int FW_BOLD = 700;

constexpr BYTE OUT_TT_PRECIS = 4;
constexpr BYTE CLIP_DEFAULT_PRECIS = 0;
constexpr BYTE ANTIALIASED_QUALITY = 4;

// DrawTextExA formats.
constexpr UINT DT_SINGLELINE = 0x00000020;
constexpr UINT DT_CALCRECT = 0x00000400;
constexpr UINT DT_NOPREFIX = 0x00000800;

// Background modes.
constexpr int TRANSPARENT = 1;
constexpr int OPAQUE = 2;

// IntersectClipRect's answers.
constexpr int REGION_ERROR = 0;
constexpr int NULLREGION = 1;
constexpr int SIMPLEREGION = 2;

constexpr COLORREF CLR_INVALID = 0xFFFFFFFFu;

// The screen's DC for null, else the window's; both measure and answer the
// device caps. Each must go back through ReleaseDC.
HDC GetDC(HWND window);
int ReleaseDC(HWND window, HDC dc);
int GetDeviceCaps(HDC dc, int index);
// a × b / c rounded half away from zero; -1 when c is 0 or the result does
// not fit.
int MulDiv(int a, int b, int c);

// Never null: a face that cannot be had gives a font that measures 0 and
// draws nothing.
HFONT CreateFontA(int height, int width, int escapement, int orientation, int weight,
                  UINT italic, UINT underline, UINT strike_out, UINT charset,
                  UINT out_precision, UINT clip_precision, UINT quality, UINT pitch_and_family,
                  const char* face_name);
HFONT CreateFontIndirectA(const LOGFONTA* font);
// A font's LOGFONTA; with a null buffer the size it needs. 0 on failure.
int GetObjectA(HGDIOBJ object, int size, void* buffer);
// The font selected before, or null when the object is no font.
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);
BOOL DeleteObject(HGDIOBJ object);

BOOL GetTextMetricsA(HDC dc, TEXTMETRICA* metrics);
// With DT_CALCRECT: the rectangle grows right to the widest line and down by
// the lines' heights; lines break at '\n'. Without it the text is drawn from
// the rectangle's corner. A length of -1 reads to the terminating zero.
// Answers the text's height.
int DrawTextExA(HDC dc, char* text, int length, RECT* rect, UINT format, void* params);
int SetBkMode(HDC dc, int mode);
int IntersectClipRect(HDC dc, int left, int top, int right, int bottom);
COLORREF SetTextColor(HDC dc, COLORREF color);
// One line from the cell's top-left corner, without line breaking.
BOOL TextOutA(HDC dc, int x, int y, const char* text, int length);

} // namespace platform::gdi
