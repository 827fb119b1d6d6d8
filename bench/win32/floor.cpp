// The Windows floor: what no Win32 launcher can skip before its first frame.
// It decodes the picture with the same libjpeg-turbo, opens the first frame's
// three fonts, shows a borderless 492x473 window centred in the work area and
// paints the picture and the four captions, each centred on its button's
// place, in white or black, whichever the picture behind it shows up; nothing
// more (no button faces or edges). Autorun.exe's figures under
// Wine are read against this one's, run the same way beside it.
#include <cstdio>  // jpeglib.h needs FILE and size_t declared first
#include <cstring>

#include <jpeglib.h>

#define UNICODE  // the wide calls, as the launcher makes them
#include <windows.h>

extern const unsigned char FloorSplashJpeg[];
extern const std::size_t FloorSplashJpegSize;

namespace {

constexpr int kWidth = 492, kHeight = 473;

// B1 has the focus, so its caption is bold; the close button's caption is
// last, so that a check on it sees the whole frame.
struct Caption {
    const wchar_t* text;
    const wchar_t* family;
    int height;
    bool bold;
    RECT place;
    COLORREF colour;  // white on the dark band; the picture's top right corner is light
    HFONT font;
};
Caption captions[] = {
    {L"Instalare Velmora", L"MS Sans Serif", -11, true, {150, 386, 260, 411}, RGB(255, 255, 255), nullptr},
    {L"Informatii", L"MS Sans Serif", -11, false, {264, 386, 374, 411}, RGB(255, 255, 255), nullptr},
    {L"Exit", L"MS Sans Serif", -11, false, {378, 386, 488, 411}, RGB(255, 255, 255), nullptr},
    {L"X", L"Arial", -12, true, {472, 4, 490, 22}, RGB(0, 0, 0), nullptr},
};

HDC pictureDc = nullptr;

// The picture as a top-down 32-bit DIB, written by the decoder itself.
HBITMAP DecodePicture() {
    jpeg_decompress_struct cinfo{};
    jpeg_error_mgr errors{};
    cinfo.err = jpeg_std_error(&errors);  // a broken picture ends the program
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, FloorSplashJpeg, FloorSplashJpegSize);
    jpeg_read_header(&cinfo, TRUE);
    cinfo.out_color_space = JCS_EXT_BGRX;
    jpeg_start_decompress(&cinfo);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = LONG(cinfo.output_width);
    info.bmiHeader.biHeight = -LONG(cinfo.output_height);
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    while (bitmap && cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = static_cast<unsigned char*>(bits) + std::size_t(cinfo.output_width) * 4 * cinfo.output_scanline;
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    GdiFlush();
    return bitmap;
}

LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_PAINT: {
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(hwnd, &paint);
        BitBlt(dc, 0, 0, kWidth, kHeight, pictureDc, 0, 0, SRCCOPY);
        SetBkMode(dc, TRANSPARENT);
        for (const Caption& c : captions) {
            SelectObject(dc, c.font);
            SetTextColor(dc, c.colour);
            RECT place = c.place;
            DrawTextW(dc, c.text, -1, &place, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        }
        EndPaint(hwnd, &paint);
        return 0;
    }
    case WM_ERASEBKGND:
        return 1;
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    HBITMAP picture = DecodePicture();
    if (!picture) return 1;
    pictureDc = CreateCompatibleDC(nullptr);
    SelectObject(pictureDc, picture);
    for (Caption& c : captions)
        c.font = CreateFontW(c.height, 0, 0, 0, c.bold ? FW_BOLD : FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                             OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE,
                             c.family);

    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = WindowProc;
    wc.hInstance = instance;
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.lpszClassName = L"Floor";
    RegisterClassExW(&wc);
    RECT work{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    HWND hwnd = CreateWindowExW(0, L"Floor", L"Floor", WS_POPUP, work.left + (work.right - work.left - kWidth) / 2,
                                work.top + (work.bottom - work.top - kHeight) / 2, kWidth, kHeight, nullptr, nullptr,
                                instance, nullptr);
    ShowWindow(hwnd, SW_SHOWNORMAL);
    UpdateWindow(hwnd);
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
    return 0;
}
