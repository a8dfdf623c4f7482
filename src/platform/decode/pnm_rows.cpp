// PBM, PGM and PPM through Netpbm's library, a row at a time. The library reads from a C
// stream, which here is one over the picture file that reads through FileReader, and leaves
// a failing call by a jump whose target, like its message hook, is the library's global
// state: one reading at a time holds it.

#include <netpbm/pnm.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "platform/core/messages.h"
#include "platform/decode/decode_failure.h"
#include "platform/decode/file_reader.h"
#include "platform/decode/format_decoders.h"
#include "platform/decode/grey_levels.h"

namespace plotwick::platform::decode {

namespace {

std::mutex gNetpbm;
char gComplaint[300];

void onComplaint(const char* message) {
    std::strncpy(gComplaint, message, sizeof gComplaint - 1);
}

void onMessage(const char*) {}

ssize_t onStreamRead(void* cookie, char* into, std::size_t count) {
    auto* reader = static_cast<FileReader*>(cookie);
    return ssize_t(reader->readAvailable({reinterpret_cast<std::uint8_t*>(into), count}));
}

int onStreamClose(void*) {
    return 0;
}

// A C stream reading through `reader`, closed with whatever holds it.
struct Stream {
    FILE* file = nullptr;
    Stream() = default;
    Stream(const Stream&) = delete;
    Stream& operator=(const Stream&) = delete;
    ~Stream() { reset(); }
    void open(FileReader& reader) {
        reset();
        cookie_io_functions_t functions{onStreamRead, nullptr, nullptr, onStreamClose};
        file = fopencookie(&reader, "r", functions);
    }
    void reset() {
        if (file)
            std::fclose(file);
        file = nullptr;
    }
};

// A call into Netpbm behind its own jump target: Netpbm leaves a failing call by longjmp,
// which must not cross a frame with anything to destroy. Returns false when it failed.
// gNetpbm is held around each.
template <typename Call>
bool underJump(Call call) {
    std::jmp_buf jump;
    std::jmp_buf* saved = nullptr;
    if (setjmp(jump)) {
        pm_setjmpbuf(saved);
        return false;
    }
    pm_setjmpbufsave(&jump, &saved);
    call();
    pm_setjmpbuf(saved);
    return true;
}

bool readHeader(FILE* file, int& columns, int& rows, xelval& maxval, int& format) {
    return underJump([&] { pnm_readpnminit(file, &columns, &rows, &maxval, &format); });
}

bool readRow(FILE* file, xel* row, int columns, xelval maxval, int format) {
    return underJump([&] { pnm_readpnmrow(file, row, columns, maxval, format); });
}

void prepareNetpbm() {
    static std::once_flag once;
    std::call_once(once, [] {
        pm_setusererrormsgfn(onComplaint);
        pm_setusermessagefn(onMessage);
    });
}

class PnmRows final : public GreyRows {
  public:
    PnmRows(PictureFile file, std::uint64_t memoryLimit) : reader_(std::move(file)) {
        prepareNetpbm();
        start();
        checkSize(facts_.format, std::uint64_t(std::max(0, columns_)),
                  std::uint64_t(std::max(0, rows_)), 2 * sizeof(xel) * std::uint64_t(columns_),
                  memoryLimit);
        facts_.width = columns_;
        facts_.height = rows_;
        facts_.oneBit = PNM_FORMAT_TYPE(format_) == PBM_TYPE;
        const bool colour = PNM_FORMAT_TYPE(format_) == PPM_TYPE;
        const std::int32_t sampleBits = facts_.oneBit ? 1 : maxval_ > 255 ? 16 : 8;
        facts_.bitsPerPixel = colour ? 3 * sampleBits : sampleBits;
        facts_.samples = colour ? PixelSamples::colour : PixelSamples::grey;
    }

    const PictureFacts& facts() const override { return facts_; }

    void nextRowDown(std::span<std::uint8_t> grey) override {
        if (row_.empty())
            row_.resize(std::size_t(columns_));
        {
            const std::lock_guard hold(gNetpbm);
            gComplaint[0] = 0;
            if (!readRow(stream_.file, row_.data(), columns_, maxval_, format_))
                refuseDecoding(reader_, facts_.format, gComplaint);
        }
        const bool colour = PNM_FORMAT_TYPE(format_) == PPM_TYPE;
        for (std::size_t x = 0; x < row_.size(); ++x) {
            const xel& p = row_[x];
            const unsigned r = eight(colour ? PPM_GETR(p) : PNM_GET1(p));
            const unsigned g = eight(colour ? PPM_GETG(p) : PNM_GET1(p));
            const unsigned b = eight(colour ? PPM_GETB(p) : PNM_GET1(p));
            grey[x] = facts_.oneBit ? oneBitLevelOf(r, g, b) : lumaOf(r, g, b);
        }
    }

    void rewind() override {
        reader_.restart();
        start();
    }

  private:
    void start() {
        facts_.format = formatName(reader_);
        stream_.open(reader_);
        if (!stream_.file)
            refuse(messages::fileNoMemory());
        const std::lock_guard hold(gNetpbm);
        gComplaint[0] = 0;
        if (!readHeader(stream_.file, columns_, rows_, maxval_, format_))
            refuseDecoding(reader_, facts_.format, gComplaint);
    }

    // "PBM", "PGM" or "PPM" by the magic number, before the library has read a byte of it.
    // Netpbm's library reads other kinds too (PAM), whose refusals it cannot leave cleanly:
    // those are not handed to it.
    static std::string formatName(FileReader& reader) {
        std::uint8_t magic[2] = {};
        const std::size_t got = reader.read(magic);
        reader.seek(0);
        if (got == 2 && magic[0] == 'P') {
            switch (magic[1]) {
                case '1':
                case '4':
                    return "PBM";
                case '2':
                case '5':
                    return "PGM";
                case '3':
                case '6':
                    return "PPM";
                default:
                    break;
            }
        }
        refuse(messages::pictureKindUnknown());
    }

    // A sample of 0 .. maxval as 0 .. 255, rounded to the nearest, a half up: for a maxval of
    // 65535 this is round(v / 257).
    unsigned eight(xelval v) const {
        const std::uint64_t m = maxval_;
        return unsigned((2 * 255 * std::uint64_t(v) + m) / (2 * m));
    }

    FileReader reader_;
    Stream stream_;
    PictureFacts facts_;
    int columns_ = 0;
    int rows_ = 0;
    xelval maxval_ = 1;
    int format_ = 0;
    std::vector<xel> row_;
};

}  // namespace

std::unique_ptr<GreyRows> openPnm(PictureFile file, std::uint64_t memoryLimit) {
    return std::make_unique<PnmRows>(std::move(file), memoryLimit);
}

}  // namespace plotwick::platform::decode
