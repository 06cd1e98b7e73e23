/* The reference for the menu's texts: each argument after the folder drawn as the menu panel
   draws a row's text (the program's font request, code page 932 through TextOutA, black on an
   opaque white background) into FOLDER\N.bmp, exactly as large as its extent. Run in the same
   prefix as the program, so the same font and renderer make both. */
#include <windows.h>
#include <shellapi.h>
#include <stdio.h>
#include <string.h>

static int render(HDC dc, const wchar_t* text, const wchar_t* path) {
    char bytes[512];
    int n = WideCharToMultiByte(932, 0, text, -1, bytes, sizeof bytes, NULL, NULL);
    if (n <= 0) return 0;
    n -= 1;
    SIZE size;
    if (!GetTextExtentPoint32A(dc, bytes, n, &size) || size.cx <= 0 || size.cy <= 0) return 0;

    BITMAPINFO info;
    memset(&info, 0, sizeof info);
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = size.cx;
    info.bmiHeader.biHeight = size.cy;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    void* bits = NULL;
    HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, NULL, 0);
    if (!bitmap) return 0;
    HGDIOBJ old = SelectObject(dc, bitmap);
    SetBkMode(dc, OPAQUE);
    SetBkColor(dc, RGB(255, 255, 255));
    SetTextColor(dc, RGB(0, 0, 0));
    TextOutA(dc, 0, 0, bytes, n);
    GdiFlush();

    const int stride = (size.cx * 3 + 3) & ~3;
    BITMAPFILEHEADER file;
    memset(&file, 0, sizeof file);
    file.bfType = 0x4D42;
    file.bfOffBits = sizeof file + sizeof info.bmiHeader;
    file.bfSize = file.bfOffBits + (DWORD)(stride * size.cy);
    info.bmiHeader.biSizeImage = (DWORD)(stride * size.cy);
    int ok = 0;
    FILE* out = _wfopen(path, L"wb");
    if (out) {
        ok = fwrite(&file, sizeof file, 1, out) == 1 && fwrite(&info.bmiHeader, sizeof info.bmiHeader, 1, out) == 1 &&
             fwrite(bits, (size_t)(stride * size.cy), 1, out) == 1;
        ok = fclose(out) == 0 && ok;
    }
    SelectObject(dc, old);
    DeleteObject(bitmap);
    return ok;
}

int main(void) {
    int argc = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    if (!argv || argc < 2) return 2;
    HDC dc = CreateCompatibleDC(NULL);
    /* As InitLogFont fills it for the menu panel. */
    LOGFONTA description;
    memset(&description, 0, sizeof description);
    description.lfHeight = 12;
    description.lfWeight = FW_NORMAL;
    description.lfCharSet = DEFAULT_CHARSET;
    description.lfPitchAndFamily = FIXED_PITCH;
    strcpy(description.lfFaceName, "MS UI Gothic");
    HFONT font = CreateFontIndirectA(&description);
    SelectObject(dc, font);
    int status = 0;
    for (int i = 2; i < argc; ++i) {
        wchar_t path[600];
        _snwprintf(path, 600, L"%ls\\%d.bmp", argv[1], i - 2);
        path[599] = 0;
        if (!render(dc, argv[i], path)) status = 1;
    }
    DeleteDC(dc);
    DeleteObject(font);
    return status;
}
