/*
 * Writes a PNG whose rows are filtered and deflated in strips on several threads, while the
 * calling thread writes the finished strips in row order. The strips are pieces of one zlib
 * stream: its header goes out first, the last strip closes the deflate data, and the checksum
 * combined from the strips follows. Workers claim strips through an atomic counter and announce
 * them under a mutex, so they may finish in any order.
 */
#include "cli/PngStrips.h"

#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <new>
#include <thread>
#include <vector>

namespace {

// About this many bytes of rows in a strip: large enough that the strips
// compress nearly as well as one stream, small enough to share out.
constexpr size_t kStripBytes = 1 << 20;

// Most significant byte first, as PNG and the zlib trailer need: 0x01020304 is pushed as 1, 2, 3,
// 4.
void Put32(std::vector<uint8_t>& v, uint32_t x) {
    for (int s = 24; s >= 0; s -= 8) v.push_back(uint8_t(x >> s));
}

bool WriteChunk(std::FILE* out, const char type[4], const uint8_t* data, size_t size) {
    std::vector<uint8_t> head;
    Put32(head, uint32_t(size));
    head.insert(head.end(), type, type + 4);
    // The CRC covers the type and the data but not the length.
    uLong crc = crc32(0, reinterpret_cast<const Bytef*>(type), 4);
    // crc32 takes at most uInt bytes a call.
    for (size_t done = 0; done < size;) {
        const uInt n = uInt(std::min<size_t>(size - done, 1u << 30));
        crc = crc32(crc, data + done, n);
        done += n;
    }
    std::vector<uint8_t> tail;
    Put32(tail, uint32_t(crc));
    return std::fwrite(head.data(), 1, head.size(), out) == head.size() &&
           (size == 0 || std::fwrite(data, 1, size, out) == size) &&
           std::fwrite(tail.data(), 1, tail.size(), out) == tail.size();
}

// A worker fills the other fields before it sets done under the mutex; the writer reads them only
// after seeing done. adler and rawBytes describe the filtered bytes before compression, which is
// what adler32_combine needs.
struct Strip {
    std::vector<uint8_t> deflated;
    uLong adler = 1;
    size_t rawBytes = 0;
    bool done = false, failed = false;
};

// Filters and deflates rows [y0, y1); the last strip ends the stream.
void Encode(const PngStripsImage& image, int y0, int y1, bool last, Strip& strip) {
    const size_t rowBytes = size_t(image.width) * (image.alpha ? 4 : 3) + 1;
    std::vector<uint8_t> raw(rowBytes * size_t(y1 - y0));
    // Up filter: each byte less the one above it (the row above the strip
    // is made once more for it).
    std::vector<uint8_t> above(rowBytes - 1, 0), row(rowBytes - 1);
    // Row 0 has nothing above it and is filtered against zeros.
    if (y0 > 0) image.row(y0 - 1, above.data());
    for (int y = y0; y < y1; ++y) {
        uint8_t* r = raw.data() + rowBytes * size_t(y - y0);
        image.row(y, row.data());
        r[0] = 2;
        // The difference wraps modulo 256: 10 below 250 is stored as 16.
        for (size_t i = 0; i < row.size(); ++i) r[1 + i] = uint8_t(row[i] - above[i]);
        above.swap(row);
    }
    strip.rawBytes = raw.size();
    strip.adler = adler32_z(1, raw.data(), raw.size());
    z_stream z{};
    // Negative window bits give raw deflate with no header or trailer of its own, so that the
    // strips can be joined into one stream.
    if (deflateInit2(&z, 1, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
        strip.failed = true;
        return;
    }
    // The extra bytes leave room for the empty block that a sync flush appends.
    strip.deflated.resize(deflateBound(&z, uLong(raw.size())) + 16);
    z.next_in = raw.data();
    z.avail_in = uInt(raw.size());
    z.next_out = strip.deflated.data();
    z.avail_out = uInt(strip.deflated.size());
    // A sync flush ends on a byte boundary without marking a final block, so the next strip can
    // follow directly. Z_FINISH marks the end, which only the last strip may do.
    const int rc = deflate(&z, last ? Z_FINISH : Z_SYNC_FLUSH);
    strip.failed = last ? rc != Z_STREAM_END : rc != Z_OK || z.avail_in != 0;
    strip.deflated.resize(z.total_out);
    deflateEnd(&z);
}

}  // namespace

bool WritePngStrips(std::FILE* out, const PngStripsImage& image, unsigned threads, std::string& error) {
    if (image.width <= 0 || image.height <= 0 || !image.row) {
        error = "bitmap has no pixels";
        return false;
    }
    const size_t rowBytes = size_t(image.width) * (image.alpha ? 4 : 3) + 1;
    // An RGB image 1000 wide has rows of 3001 bytes, so 349 rows to a strip; 1000 rows then make
    // strips of 349, 349 and 302. A row longer than kStripBytes still gets a strip to itself.
    const int rowsPerStrip = int(std::clamp<size_t>(kStripBytes / rowBytes, 1, size_t(image.height)));
    const size_t count = (size_t(image.height) + size_t(rowsPerStrip) - 1) / size_t(rowsPerStrip);
    if (threads == 0) threads = std::max(1u, std::thread::hardware_concurrency());
    threads = unsigned(std::min<size_t>(threads, count));

    std::vector<Strip> strips;
    try {
        strips.resize(count);
    } catch (const std::bad_alloc&) {
        error = "out of memory";
        return false;
    }
    std::mutex m;
    std::condition_variable changed;
    std::atomic<size_t> next{0};
    std::atomic<bool> stop{false};
    auto work = [&] {
        // fetch_add hands each index to one worker. stop is looked at between strips, so a strip
        // already begun is completed.
        for (size_t i; !stop && (i = next.fetch_add(1)) < count;) {
            Strip& s = strips[i];
            const int y0 = int(i) * rowsPerStrip, y1 = std::min(image.height, y0 + rowsPerStrip);
            try {
                Encode(image, y0, y1, i + 1 == count, s);
            } catch (const std::bad_alloc&) {
                s.failed = true;
            }
            // Setting done under the lock keeps the writer from missing the wake-up between its
            // test and its wait.
            std::lock_guard<std::mutex> lock(m);
            s.done = true;
            changed.notify_all();
        }
    };
    std::vector<std::thread> pool;
    // Counts from 1 because the calling thread takes part as the writer.
    for (unsigned t = 1; t < threads; ++t) {
        try {
            pool.emplace_back(work);
        } catch (const std::system_error&) {
            break;  // fewer threads then
        }
    }

    static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<uint8_t> ihdr;
    Put32(ihdr, uint32_t(image.width));
    Put32(ihdr, uint32_t(image.height));
    // Eight bits a channel, colour type 6 (RGBA) or 2 (RGB), then the standard compression and
    // filter methods and no interlacing.
    ihdr.insert(ihdr.end(), {8, uint8_t(image.alpha ? 6 : 2), 0, 0, 0});
    bool ok = std::fwrite(kSignature, 1, 8, out) == 8 && WriteChunk(out, "IHDR", ihdr.data(), ihdr.size());
    if (ok && image.dpi > 0) {
        // Dots per inch to pixels per metre, rounded: 300 gives 11811. The unit byte 1 below means
        // metres.
        const uint32_t perMetre = uint32_t(image.dpi / 0.0254 + 0.5);
        std::vector<uint8_t> phys;
        Put32(phys, perMetre);
        Put32(phys, perMetre);
        phys.push_back(1);
        ok = WriteChunk(out, "pHYs", phys.data(), phys.size());
    }
    // The zlib header (deflate, 32K window, fastest), then the strips in order
    // as they are done, then the Adler-32 of all the rows.
    const uint8_t zhead[2] = {0x78, 0x01};
    ok = ok && WriteChunk(out, "IDAT", zhead, 2);
    uLong adler = 1;
    bool failed = false;
    // Without helper threads the strips are all encoded here first, or the wait below would never
    // end.
    if (pool.empty()) work();
    for (size_t i = 0; i < count && ok && !failed; ++i) {
        {
            std::unique_lock<std::mutex> lock(m);
            changed.wait(lock, [&] { return strips[i].done; });
        }
        Strip& s = strips[i];
        failed = s.failed;
        if (failed) break;
        // Combining depends on order: the strip's sum must be joined to that of all rows before
        // it.
        adler = adler32_combine(adler, s.adler, z_off_t(s.rawBytes));
        ok = WriteChunk(out, "IDAT", s.deflated.data(), s.deflated.size());
        // The swap releases the buffer at once, where clear() would keep its capacity.
        std::vector<uint8_t>().swap(s.deflated);
    }
    // After an early exit this keeps workers from starting more strips. They use this function's
    // locals, so they must be joined before it returns.
    stop = true;
    for (std::thread& t : pool) t.join();
    if (failed) {
        error = "PNG encoding failed";
        return false;
    }
    if (ok) {
        std::vector<uint8_t> tail;
        Put32(tail, uint32_t(adler));
        ok = WriteChunk(out, "IDAT", tail.data(), tail.size()) && WriteChunk(out, "IEND", nullptr, 0);
    }
    if (!ok) error = std::strerror(errno);
    return ok;
}
