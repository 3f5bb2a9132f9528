// The link of the notice dialog: window class STATIC_HYPER, drawn as blue
// underlined text, with the hand cursor; a click opens the address.
#pragma once

#include <windows.h>

#include <string>

class CHyperlink {
public:
    virtual ~CHyperlink();

    // Creates the visible child window of `parent` showing the text.
    HWND Create(HWND parent, int x, int y, int width, int height);

    std::wstring text;   // the address, also the text shown
    HWND window = nullptr;
};

// The one link object of the process.
CHyperlink& Hyperlink();

// Registers STATIC_HYPER and picks the link cursor; once per process.
void RegisterHyperlinkClass();

// The maker's web page (a build setting).
const wchar_t* MakerWebPage();
