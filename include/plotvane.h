/* Plotvane: renders CAD drawings (DXF; DWG R13 to R2018) into images.
 *
 * The exports follow the image viewer's plug-in convention. A conversion
 * returns a packed device-independent bitmap (a 40-byte BITMAPINFOHEADER,
 * no colour table, bottom-up rows of 24-bit BGR pixels padded to 4 bytes) in
 * a movable memory block that the caller owns.
 *
 * On Windows the block is an HGLOBAL: lock it with GlobalLock, size it with
 * GlobalSize, free it with GlobalFree. Elsewhere use the PlotvaneBlock*
 * functions below (they work on Windows as well).
 *
 * Threads: every call of ReadDXF or ReadDWG works on a drawing, glyph cache,
 * view and image of its own, so a host may convert several files at once on
 * different threads (each call blocks its own thread until its image is
 * done). The PlotvaneBlock* functions may be called on any thread, for
 * different blocks at the same time. ShowPlugInOptions runs a modal dialog:
 * call it from the host's window thread. GetPlugInInfo only copies constants. */
#ifndef PLOTVANE_H
#define PLOTVANE_H

#include <stddef.h>

#if defined(_WIN32)
#define PLOTVANE_API __declspec(dllexport)
#else
#define PLOTVANE_API __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

typedef void* PlotvaneHandle;

/* Converts the DXF file at `path` (8-bit text in the system's encoding, any
 * length). `options` is read as the option string, e.g.
 * "w=1024;h=768;prop=1;blackbg=0;" (keys "w=", "h=", "prop=", "blackbg=";
 * 50 characters or more are ignored as a whole), and receives the result
 * text: empty on success, an English message on failure. It must be writable
 * and hold at least 64 bytes. Returns the packed DIB, or 0 on failure. */
PLOTVANE_API PlotvaneHandle ReadDXF(const char* path, char* options);

/* The same for a DWG file of releases R13 to R2018; other releases are
 * refused with a message naming the release. Either function reads a file
 * by its content, so a DWG file named .dxf (or the reverse) converts too. */
PLOTVANE_API PlotvaneHandle ReadDWG(const char* path, char* options);

/* Writes the version "1.2" into `version` (at least 4 bytes) and the format
 * description "CAD drawings - DWG, DXF" into `formats` (at least 24 bytes).
 * Returns 0. */
PLOTVANE_API int GetPlugInInfo(char* version, char* formats);

/* Shows the settings dialog for the image size, the aspect-ratio lock and the
 * black background, stored in the INI file at `iniPath`. Returns 0. Where
 * there is no dialog toolkit (Linux) it shows nothing and writes nothing. */
PLOTVANE_API int ShowPlugInOptions(void* parentWindow, const char* iniPath);

/* The returned block: its bytes (valid until unlocked and freed), its size,
 * and its release. Each function accepts 0 and then does nothing. */
PLOTVANE_API void* PlotvaneBlockLock(PlotvaneHandle block);
PLOTVANE_API void PlotvaneBlockUnlock(PlotvaneHandle block);
PLOTVANE_API size_t PlotvaneBlockSize(PlotvaneHandle block);
PLOTVANE_API void PlotvaneBlockFree(PlotvaneHandle block);

/* The conversion API (Linux): the command's conversions and information for
 * programs and language bindings, with the command's options, exit statuses
 * and messages. Every call works on a drawing of its own and may run on any
 * thread, several at once.
 *
 * Fill the options with PlotvaneOptionsInit, which sets `size` to the size
 * of the struct this header declares; the library reads only the fields that
 * `size` covers, so a caller built against an older header keeps working. */
/* A flag that stops conversions from another thread: made by
 * PlotvaneCancelCreate, set by PlotvaneCancelSet (on any thread, at any
 * time, also from a signal handler's thread), released by PlotvaneCancelFree
 * once no conversion uses it. A conversion given a set flag stops within a
 * short time, writes nothing and returns status 130, "cancelled". */
typedef struct PlotvaneCancel PlotvaneCancel;

typedef struct PlotvaneOptions {
    size_t size;                     /* sizeof(PlotvaneOptions) */
    int width;                       /* pixels; 0: from the height, or 1460 */
    int height;                      /* pixels; 0: from the width and the drawing's aspect */
    const char* const* layers;       /* draw only these layers (names, any case); NULL: every layer */
    size_t layerCount;
    const char* const* hiddenLayers; /* leave these layers out */
    size_t hiddenLayerCount;
    const char* background;          /* a colour name or #rrggbb; NULL: white */
    const char* format;              /* NULL or "": the image's pixels; "png", "bmp", "jpeg", "tiff",
                                        "webp", "svg", "pdf": the bytes of that file */
    const char* layout;              /* a layout's name; NULL or "": model space */
    const char* lineWeights;         /* "on", "off"; NULL: as the drawing says */
    const char* colors;              /* "as-is", "mono", "gray"; NULL: as-is */
    const char* output;              /* a file to write (UTF-8; replaced only when complete) instead of
                                        returning the bytes; its extension names the format unless
                                        `format` does. NULL: none */
    PlotvaneCancel* cancel;          /* stops the conversion once set; NULL: it cannot be stopped */
} PlotvaneOptions;

/* The outcome of a call. `status` is 0 or the exit status the plotvane
 * command gives the same failure (2 bad options, 3 no such file, 4 cannot be
 * read, 5 a folder, 6 not a DXF or DWG file, 7 a DWG release not read,
 * 8 a damaged drawing, 9 nothing to draw, 10 no image could be made, 11 not
 * written, 130 cancelled), `message` the command's message ("" on success, never NULL).
 * `data` holds `dataSize` bytes: the pixels (rows top down, 3 bytes a pixel,
 * R G B, no padding; `width` x `height`), the file's bytes, or the JSON text
 * of PlotvaneInfo (zero-terminated); NULL on failure. */
typedef struct PlotvaneResult {
    int status;
    const char* message;
    int width;
    int height;
    unsigned char* data;
    size_t dataSize;
} PlotvaneResult;

/* Every option at its default, `size` set. */
PLOTVANE_API void PlotvaneOptionsInit(PlotvaneOptions* options);

/* Converts the drawing at `path` (UTF-8), or the `size` bytes at `data` (a
 * whole DXF or DWG file), with `options` (NULL: the defaults). Returns a
 * result to release with PlotvaneResultFree; NULL only when no memory was
 * left for the result itself. */
PLOTVANE_API PlotvaneResult* PlotvaneConvert(const char* path, const PlotvaneOptions* options);
PLOTVANE_API PlotvaneResult* PlotvaneConvertData(const void* data, size_t size, const PlotvaneOptions* options);

/* What `plotvane --info --json` prints for the drawing, as `data`. */
PLOTVANE_API PlotvaneResult* PlotvaneInfo(const char* path);
PLOTVANE_API PlotvaneResult* PlotvaneInfoData(const void* data, size_t size);

/* Releases a result; accepts NULL. */
PLOTVANE_API void PlotvaneResultFree(PlotvaneResult* result);

/* The cancel flag (see PlotvaneCancel); Create returns NULL when no memory
 * is left. Set and Free accept NULL. */
PLOTVANE_API PlotvaneCancel* PlotvaneCancelCreate(void);
PLOTVANE_API void PlotvaneCancelSet(PlotvaneCancel* cancel);
PLOTVANE_API void PlotvaneCancelFree(PlotvaneCancel* cancel);

#ifdef __cplusplus
}
#endif

#endif
