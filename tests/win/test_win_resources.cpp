// Plotvane.dll as the viewer sees it: the four exports and the resources
// (dialog templates read back field by field, logo, manifest, version).
#include "resources/PluginResources.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <cwctype>
#include <string>
#include <vector>

namespace {

// The DLL is loaded on the first call and stays loaded, so resource pointers taken from it remain
// valid for all the tests.
HMODULE Dll() {
    static HMODULE dll = LoadLibraryW(L"Plotvane.dll");
    return dll;
}

// One control of a dialog. Position and size are in dialog units, as the template stores them, not
// in pixels.
struct Item {
    DWORD style = 0;
    short x = 0, y = 0, cx = 0, cy = 0;
    DWORD id = 0;
    std::wstring cls;     // "#128" style for ordinals
    std::wstring text;    // "#102" for an ordinal
};

struct Template {
    DWORD style = 0;
    short cx = 0, cy = 0;
    std::wstring caption, font;
    WORD pointSize = 0;
    std::vector<Item> items;
};

// Reads a DLGTEMPLATEEX.
class Reader {
public:
    // Keeps only the pointer, so the bytes must outlive the reader.
    Reader(const BYTE* p, size_t n) : p_(p), n_(n) {}
    template <class T> T Get() {
        T v{};
        // A read past the end gives zero but still moves pos_ on. pos_ then stays beyond n_, so a
        // single Ok() after the last field tells whether any read ran over.
        if (pos_ + sizeof(T) <= n_) std::memcpy(&v, p_ + pos_, sizeof(T));
        pos_ += sizeof(T);
        return v;
    }
    // Reads a field that is either a string or an ordinal. A first word of 0 means empty, and
    // 0xFFFF means that an ordinal follows, so FFFF 0080 gives "#128". Any other word is already
    // the first character of a string ending in 0.
    std::wstring SzOrOrd() {
        WORD first = Get<WORD>();
        if (first == 0) return std::wstring();
        if (first == 0xFFFF) return L"#" + std::to_wstring(Get<WORD>());
        std::wstring s(1, wchar_t(first));
        for (WORD c; (c = Get<WORD>()) != 0 && pos_ <= n_;) s.push_back(wchar_t(c));
        return s;
    }
    // Rounds up to a multiple of 4 counted from the start of the template: 30 becomes 32, and 32
    // stays.
    void Align4() { pos_ = (pos_ + 3) & ~size_t(3); }
    void Skip(size_t k) { pos_ += k; }
    bool Ok() const { return pos_ <= n_; }

private:
    const BYTE* p_;
    size_t n_;
    size_t pos_ = 0;
};

// A predefined class may be named or given by its ordinal; both mean the same.
std::wstring ClassOrdinal(std::wstring cls) {
    // Class names aren't case-sensitive, so "Button" and "BUTTON" must give the same ordinal. A
    // "#128" passes through unchanged.
    for (auto& c : cls) c = wchar_t(towupper(c));
    if (cls == L"BUTTON") return L"#128";
    if (cls == L"EDIT") return L"#129";
    if (cls == L"STATIC") return L"#130";
    return cls;
}

// The template has no index, so the fields must be read in exactly this order, including those
// that are thrown away. Returns false when the resource is missing, isn't an extended template or
// ends too early.
bool LoadTemplate(int id, Template& t) {
    HRSRC res = FindResourceW(Dll(), MAKEINTRESOURCEW(id), RT_DIALOG);
    if (!res) return false;
    // The memory belongs to the loaded module and isn't freed.
    const BYTE* p = static_cast<const BYTE*>(LockResource(LoadResource(Dll(), res)));
    Reader r(p, SizeofResource(Dll(), res));
    // A version of 1 followed by 0xFFFF marks the extended format. The two reads depend on ||
    // working from left to right.
    if (r.Get<WORD>() != 1 || r.Get<WORD>() != 0xFFFF) return false;
    r.Get<DWORD>();  // help id
    r.Get<DWORD>();  // extended style
    t.style = r.Get<DWORD>();
    WORD count = r.Get<WORD>();
    // The dialog's own x and y, which no test looks at.
    r.Get<short>();
    r.Get<short>();
    t.cx = r.Get<short>();
    t.cy = r.Get<short>();
    r.SzOrOrd();  // menu
    r.SzOrOrd();  // class
    t.caption = r.SzOrOrd();
    // Size, weight, italic, character set and face name are in the template only when its style
    // asks for a font, so this reader suits only dialogs that set one.
    t.pointSize = r.Get<WORD>();
    r.Get<WORD>();
    r.Get<BYTE>();
    r.Get<BYTE>();
    t.font = r.SzOrOrd();
    for (WORD i = 0; i < count; ++i) {
        // Each item starts on a 4-byte boundary, but the texts before it can end on any even
        // offset. Without this step every later field would be read from the wrong place.
        r.Align4();
        Item it;
        // The item's help id and extended style come before its style, which is the order of the
        // extended format only.
        r.Get<DWORD>();
        r.Get<DWORD>();
        it.style = r.Get<DWORD>();
        it.x = r.Get<short>();
        it.y = r.Get<short>();
        it.cx = r.Get<short>();
        it.cy = r.Get<short>();
        // The extended format has 32-bit ids, so an id of -1 reads as 0xFFFFFFFF.
        it.id = r.Get<DWORD>();
        it.cls = ClassOrdinal(r.SzOrOrd());
        it.text = r.SzOrOrd();
        // The last word of an item gives the number of bytes of creation data that follow it.
        r.Skip(r.Get<WORD>());
        t.items.push_back(it);
    }
    return r.Ok();
}

const wchar_t kButton[] = L"#128", kEdit[] = L"#129", kStatic[] = L"#130";

void ExpectItem(const Item& it, DWORD id, const wchar_t* cls, const std::wstring& text, short x, short y, short cx,
                short cy) {
    // Names the control in a failure message. The narrowing works because the texts passed in are
    // plain ASCII.
    SCOPED_TRACE(std::string(text.begin(), text.end()));
    EXPECT_EQ(it.id, id);
    EXPECT_EQ(it.cls, cls);
    EXPECT_EQ(it.text, text);
    EXPECT_EQ(it.x, x);
    EXPECT_EQ(it.y, y);
    EXPECT_EQ(it.cx, cx);
    EXPECT_EQ(it.cy, cy);
}

TEST(PluginDll, ExportsUnderPlainNames) {
    ASSERT_NE(Dll(), nullptr);
    for (const char* name : {"ReadDXF", "ReadDWG", "GetPlugInInfo", "ShowPlugInOptions"})
        EXPECT_NE(reinterpret_cast<void*>(GetProcAddress(Dll(), name)), nullptr) << name;
}

TEST(PluginDll, OptionsDialogTemplate) {
    Template t;
    ASSERT_TRUE(LoadTemplate(IDD_OPTIONS, t));
    EXPECT_EQ(t.caption, L"Plotvane PlugIn Options");
    EXPECT_EQ(t.font, L"MS Shell Dlg");
    EXPECT_EQ(t.pointSize, 8);
    EXPECT_EQ(t.cx, 240);
    EXPECT_EQ(t.cy, 142);
    EXPECT_TRUE(t.style & DS_MODALFRAME);
    // The items are reached by index below, so a wrong count has to end the test here. Their order
    // matters as well, since it is the dialog's tab order.
    ASSERT_EQ(t.items.size(), 10u);
    const DWORD none = 0xFFFFFFFF;
    ExpectItem(t.items[0], 1, kButton, L"OK", 131, 117, 50, 14);
    ExpectItem(t.items[1], 2, kButton, L"Cancel", 183, 117, 50, 14);
    ExpectItem(t.items[2], none, kButton, L"DXF Image Size", 7, 7, 226, 106);
    // The button kind sits in the low bits of the style beside flags such as WS_VISIBLE, so it is
    // masked out before comparing.
    EXPECT_EQ(t.items[2].style & BS_TYPEMASK, DWORD(BS_GROUPBOX));
    ExpectItem(t.items[3], none, kStatic, L"Width:", 16, 23, 25, 8);
    ExpectItem(t.items[4], none, kStatic, L"Height:", 16, 39, 25, 8);
    ExpectItem(t.items[5], IDC_WIDTH, kEdit, L"", 44, 21, 42, 12);
    ExpectItem(t.items[6], IDC_HEIGHT, kEdit, L"", 44, 37, 42, 12);
    ExpectItem(t.items[7], none, kStatic,
               L"If \"Lock drawing extent ratio\" is checked, then plugin will take max. of specified (width,height) "
               L"to keep drawing extent ratio.",
               16, 90, 209, 18);
    ExpectItem(t.items[8], IDC_RATIO, kButton, L"Lock drawing extent ratio", 15, 76, 101, 9);
    ExpectItem(t.items[9], IDC_BLACKBG, kButton, L"Black background color", 15, 61, 89, 9);
    EXPECT_EQ(t.items[8].style & BS_TYPEMASK, DWORD(BS_AUTOCHECKBOX));
    EXPECT_EQ(t.items[9].style & BS_TYPEMASK, DWORD(BS_AUTOCHECKBOX));
}

TEST(PluginDll, NoticeDialogTemplate) {
    Template t;
    ASSERT_TRUE(LoadTemplate(IDD_NOTICE, t));
    EXPECT_EQ(t.caption, L"Plotvane Plug-In");
    EXPECT_EQ(t.font, L"MS Shell Dlg");
    EXPECT_EQ(t.pointSize, 8);
    EXPECT_EQ(t.cx, 247);
    EXPECT_EQ(t.cy, 71);
    EXPECT_TRUE(t.style & DS_SYSMODAL);
    EXPECT_TRUE(t.style & DS_CENTER);
    ASSERT_EQ(t.items.size(), 3u);
    ExpectItem(t.items[0], 1, kButton, L"Close", 190, 44, 50, 14);
    ExpectItem(t.items[1], 0xFFFFFFFF, kStatic,
               L"Plotvane is a plug-in for IrfanView as a part of Tarnvek - free CAD software. Download Tarnvek to "
               L"create, edit and plot *.DWG, *.DXF files.",
               63, 7, 175, 25);
    // The text field of this control holds an ordinal instead of a string, 102, which names the
    // bitmap to show.
    ExpectItem(t.items[2], IDC_LOGO, kStatic, L"#102", 7, 7, 44, 41);
    EXPECT_EQ(t.items[2].style & SS_TYPEMASK, DWORD(SS_BITMAP));
}

TEST(PluginDll, LogoIs64By64With256Colours) {
    HRSRC res = FindResourceW(Dll(), MAKEINTRESOURCEW(IDB_LOGO), RT_BITMAP);
    ASSERT_NE(res, nullptr);
    // A bitmap resource starts directly with the info header; the file header of a .bmp isn't
    // stored.
    const BITMAPINFOHEADER* h = static_cast<const BITMAPINFOHEADER*>(LockResource(LoadResource(Dll(), res)));
    EXPECT_EQ(h->biWidth, 64);
    EXPECT_EQ(h->biHeight, 64);
    EXPECT_EQ(h->biBitCount, 8);
    EXPECT_EQ(h->biClrUsed, 256u);
    // 40 for the header, 1024 for the palette and 4096 for the pixels make 5160 bytes. A width of
    // 64 needs no row padding at one byte per pixel.
    EXPECT_EQ(SizeofResource(Dll(), res), 40u + 256 * 4 + 64 * 64);
}

TEST(PluginDll, ManifestNamesCommonControls6AndVersionIsSet) {
    // Windows looks for a DLL's manifest under id 2; id 1 is the one for programs.
    HRSRC res = FindResourceW(Dll(), MAKEINTRESOURCEW(2), RT_MANIFEST);
    ASSERT_NE(res, nullptr);
    // The resource isn't terminated by a 0, so its length has to come from SizeofResource.
    std::string manifest(static_cast<const char*>(LockResource(LoadResource(Dll(), res))), SizeofResource(Dll(), res));
    EXPECT_NE(manifest.find("Microsoft.Windows.Common-Controls"), std::string::npos);
    EXPECT_NE(manifest.find("version=\"6.0.0.0\""), std::string::npos);

    wchar_t path[MAX_PATH];
    ASSERT_GT(GetModuleFileNameW(Dll(), path, MAX_PATH), 0u);
    DWORD handle = 0, size = GetFileVersionInfoSizeW(path, &handle);
    ASSERT_GT(size, 0u);
    std::vector<BYTE> info(size);
    ASSERT_TRUE(GetFileVersionInfoW(path, 0, size, info.data()));
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT len = 0;
    // "\" asks for the fixed part of the version block. The pointer returned leads into info, so
    // info must stay alive while it is used.
    ASSERT_TRUE(VerQueryValueW(info.data(), L"\\", reinterpret_cast<void**>(&fixed), &len));
    // The high word is the major and the low word the minor number, so 0x00010002 is 1.2, the
    // version that the host program expects from GetPlugInInfo.
    EXPECT_EQ(HIWORD(fixed->dwFileVersionMS), 1);
    EXPECT_EQ(LOWORD(fixed->dwFileVersionMS), 2);
    EXPECT_EQ(fixed->dwFileType, DWORD(VFT_DLL));
}

}  // namespace
