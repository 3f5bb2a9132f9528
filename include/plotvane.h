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

#ifdef __cplusplus
}
#endif

#endif
