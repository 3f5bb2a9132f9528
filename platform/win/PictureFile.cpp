/*
 * Reads the first frame of a picture file through the Windows Imaging Component into RGBA rows.
 * ReadPictureFile checks that the path is a disk file of a known format, enters COM and calls
 * Decode. There the frame passes through a format converter and, for a step above 1, a scaler,
 * before its pixels are copied out. Decode also takes the frame's pixel count off the caller's
 * work budget.
 */
#include "platform/PictureFile.h"

#include "platform/PictureSizing.h"

#include <windows.h>
#include <wincodec.h>

#include <algorithm>
#include <cstring>
#include <new>

namespace {

// Releases a COM object when it goes.
template <class T>
struct Com {
    T* p = nullptr;
    ~Com() {
        if (p) p->Release();
    }
    // For out-parameters: call it while p is null, as a pointer already held would be overwritten
    // without its Release.
    T** operator&() { return &p; }
    T* operator->() const { return p; }
};

struct Handle {
    HANDLE h = INVALID_HANDLE_VALUE;
    ~Handle() {
        if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
    }
};

// The formats read: PNG, JPEG, TIFF and BMP, told by their first bytes.
bool KnownFormat(HANDLE h) {
    uint8_t magic[8] = {0};
    DWORD got = 0;
    if (!ReadFile(h, magic, sizeof magic, &got, nullptr)) return false;
    // The test moved the file pointer, so it is put back to the start before the handle goes to
    // the decoder.
    LARGE_INTEGER zero{};
    SetFilePointerEx(h, zero, nullptr, FILE_BEGIN);
    return PictureFormatOf(magic, got) != PictureFormat::None;
}

// The COM apartment of the calling thread, entered for the read when the
// host has not entered one.
struct Apartment {
    HRESULT hr;
    // Fails with RPC_E_CHANGED_MODE when the thread is already in a single-threaded apartment,
    // which then stays as it is. S_FALSE, already entered, counts as success and needs its
    // CoUninitialize too.
    Apartment() : hr(CoInitializeEx(nullptr, COINIT_MULTITHREADED)) {}
    ~Apartment() {
        if (SUCCEEDED(hr)) CoUninitialize();
    }
};

PictureRead Decode(HANDLE file, uint64_t fileBytes, PictureLimits& limits, Picture& out) {
    Com<IWICImagingFactory> factory;
    if (FAILED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                                reinterpret_cast<void**>(&factory))))
        return PictureRead::NotPicture;
    Com<IWICBitmapDecoder> decoder;
    if (FAILED(factory->CreateDecoderFromFileHandle(reinterpret_cast<ULONG_PTR>(file), nullptr,
                                                    WICDecodeMetadataCacheOnDemand, &decoder)))
        return PictureRead::Damaged;
    Com<IWICBitmapFrameDecode> frame;
    if (FAILED(decoder->GetFrame(0, &frame))) return PictureRead::Damaged;
    UINT width = 0, height = 0;
    if (FAILED(frame->GetSize(&width, &height))) return PictureRead::Damaged;
    if (!PictureSizeBelievable(width, height, fileBytes)) return PictureRead::TooLarge;
    // The charge is for source pixels, before any reduction: 4000 x 3000 costs 12,000,000. It is
    // not given back when a later step fails.
    const uint64_t work = uint64_t(width) * height;
    if (work > limits.work) return PictureRead::OverBudget;
    limits.work -= work;
    WICPixelFormatGUID format{};
    frame->GetPixelFormat(&format);
    Com<IWICFormatConverter> converter;
    if (FAILED(factory->CreateFormatConverter(&converter)) ||
        FAILED(converter->Initialize(frame.p, GUID_WICPixelFormat32bppRGBA, WICBitmapDitherTypeNone, nullptr, 0,
                                     WICBitmapPaletteTypeCustom)))
        return PictureRead::NotPicture;
    const uint32_t step = PictureStep(width, height, limits.maxPixels);
    out.sourceWidth = width;
    out.sourceHeight = height;
    out.width = SteppedSide(width, step);
    out.height = SteppedSide(height, step);
    // Told from the frame's own format, since the converter's output is 32-bit whatever the file
    // holds.
    out.bitonal = IsEqualGUID(format, GUID_WICPixelFormatBlackWhite) != 0;
    IWICBitmapSource* source = converter.p;
    // A reduced picture through the scaler, which takes every step-th pixel
    // as the rows are asked for.
    Com<IWICBitmapScaler> scaler;
    if (step > 1) {
        if (FAILED(factory->CreateBitmapScaler(&scaler)) ||
            FAILED(scaler->Initialize(converter.p, out.width, out.height, WICBitmapInterpolationModeNearestNeighbor)))
            return PictureRead::Damaged;
        source = scaler.p;
    }
    out.rgba.assign(size_t(out.width) * out.height * 4, 255);
    const UINT stride = out.width * 4;
    // Bands of up to 4 MiB: width 1000 has a stride of 4000 and gets 1048 rows. A wider row than 4
    // MiB would give 0 rows and a loop that never advances, hence the minimum of 1.
    const UINT band = std::max<UINT>(1, UINT((4u << 20) / stride));
    for (UINT y = 0; y < out.height; y += band) {
        const UINT rows = std::min(band, out.height - y);
        const WICRect rect{0, INT(y), INT(out.width), INT(rows)};
        if (FAILED(source->CopyPixels(&rect, stride, stride * rows, out.rgba.data() + size_t(y) * stride)))
            return PictureRead::Damaged;
    }
    return PictureRead::Read;
}

}  // namespace

PictureRead ReadPictureFile(const std::wstring& path, PictureLimits& limits, Picture& out) {
    out = Picture{};
    if (path.empty()) return PictureRead::NotFound;
    // Asked before opening, because CreateFileW with these flags fails on a directory, which would
    // then be reported as NotFound.
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return PictureRead::NotFound;
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) return PictureRead::NotRegular;
    Handle file;
    file.h = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                         nullptr);
    if (file.h == INVALID_HANDLE_VALUE) return PictureRead::NotFound;
    // A device or a pipe is refused before anything is read from it.
    if (GetFileType(file.h) != FILE_TYPE_DISK) return PictureRead::NotRegular;
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(file.h, &size)) return PictureRead::Damaged;
    if (!KnownFormat(file.h)) return PictureRead::NotPicture;
    // Entered out here so that the COM pointers inside Decode are released before CoUninitialize
    // runs.
    Apartment apartment;
    PictureRead result = PictureRead::Damaged;
    try {
        result = Decode(file.h, uint64_t(size.QuadPart), limits, out);
    } catch (const std::bad_alloc&) {
        result = PictureRead::TooLarge;
    }
    // Decode sets the sizes and the buffer before its last steps can fail, so a partial picture is
    // dropped here.
    if (result != PictureRead::Read) out = Picture{};
    return result;
}
