#include "platform/qt/picture.h"

#include <QBuffer>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <span>
#include <utility>

#include "platform/core/bmp_reader.h"
#include "platform/core/errors.h"
#include "platform/core/file_bytes.h"
#include "platform/core/messages.h"
#include "platform/qt/message_text.h"

namespace plotwick::platform {

namespace {

// Qt's allocation limit is one setting for the whole process; it is raised only for the
// one read that needs more and put back afterwards.
class AllocationLimit {
  public:
    explicit AllocationLimit(int megabytes) : saved_(QImageReader::allocationLimit()) {
        if (megabytes > saved_)
            QImageReader::setAllocationLimit(megabytes);
    }
    ~AllocationLimit() { QImageReader::setAllocationLimit(saved_); }
    AllocationLimit(const AllocationLimit&) = delete;
    AllocationLimit& operator=(const AllocationLimit&) = delete;

  private:
    int saved_;
};

// How much memory Qt may take to decode the picture, in MiB. Uncompressed rows are all in
// the file (the reader checked), so their decoding is as large as the picture says. A
// compressed stream may claim any size; it is allowed what a file of its length could
// fairly expand to (an RLE run of 255 pixels costs 2 bytes), and never less than Qt's own
// default.
int decodeLimitMiB(const BmpFormat& format, std::size_t fileSize) {
    const std::uint64_t decoded = std::uint64_t(format.width) * std::uint64_t(format.height) * 4;
    const bool plain = format.stride != 0;
    const std::uint64_t allowed =
        plain ? decoded : std::min(decoded, std::uint64_t(fileSize) * 512);
    const std::uint64_t mib = allowed / (1024 * 1024) + 1;
    return int(std::min<std::uint64_t>(mib, std::numeric_limits<int>::max()));
}

QImage readWithQt(std::span<const std::uint8_t> bytes, const char* qtFormat, int limitMiB) {
    const QByteArray data = QByteArray::fromRawData(reinterpret_cast<const char*>(bytes.data()),
                                                    qsizetype(bytes.size()));
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, qtFormat);
    reader.setDecideFormatFromContent(false);
    const AllocationLimit limit(limitMiB);
    return reader.read();
}

// Qt's BMP reader knows the 12-, 40-, 64-, 108- and 124-byte headers; it refuses the 52-
// and 56-byte ones, short OS/2 2.x headers, BI_ALPHABITFIELDS and colour tables longer than
// the depth can index. Those get the plain header first.
bool qtNeedsPlainHeader(const BmpFormat& f) {
    const std::uint32_t h = f.headerSize;
    const bool knownHeader = h == 12 || h == 40 || h == 64 || h == 108 || h == 124;
    const bool longTable = f.bitCount <= 8 && f.paletteEntries > (1u << f.bitCount);
    return !knownHeader || f.compression == BmpCompression::AlphaBitfields || longTable;
}

// The picture for display, or a null image where neither Qt nor a plain header can decode
// it (a depth of 2 or 64 bits, Huffman, RLE24, damaged data).
QImage decodeForDisplay(const BmpPicture& picture) {
    const BmpFormat& f = picture.format;
    const std::span<const std::uint8_t> bytes = picture.undecoded;
    const int limit = decodeLimitMiB(f, bytes.size());
    // An embedded JPEG or PNG stream is a whole picture file of its own kind.
    if (f.compression == BmpCompression::Jpeg || f.compression == BmpCompression::Png)
        return readWithQt(bytes.subspan(f.pixelOffset),
                          f.compression == BmpCompression::Jpeg ? "jpeg" : "png", limit);
    if (qtNeedsPlainHeader(f)) {
        const auto plain = withPlainHeader(f, bytes);
        return plain ? readWithQt(*plain, "bmp", limit) : QImage();
    }
    return readWithQt(bytes, "bmp", limit);
}

QString displayName(const QString& fileName) {
    return QDir::toNativeSeparators(fileName);
}

[[noreturn]] void refuse(const QString& fileName, const QString& reason) {
    throw EInvalidGraphic(
        messages::pictureCannotBeLoaded(displayName(fileName).toStdString(), reason.toStdString()));
}

std::filesystem::path toPath(const QString& fileName) {
    return std::filesystem::path(fileName.toStdU16String());
}

std::vector<std::uint8_t> bytesOrRefuse(const QString& fileName) {
    auto bytes = readFileBytes(toPath(fileName));
    if (auto* reason = std::get_if<std::string>(&bytes))
        refuse(fileName, qtText(*reason));
    return std::move(std::get<std::vector<std::uint8_t>>(bytes));
}

std::uint16_t le16(std::span<const std::uint8_t> b, std::size_t at) {
    return std::uint16_t(b[at] | b[at + 1] << 8);
}
std::uint32_t le32(std::span<const std::uint8_t> b, std::size_t at) {
    return std::uint32_t(le16(b, at)) | std::uint32_t(le16(b, at + 2)) << 16;
}
std::int32_t sle32(std::span<const std::uint8_t> b, std::size_t at) {
    return std::int32_t(le32(b, at));
}
std::int16_t sle16(std::span<const std::uint8_t> b, std::size_t at) {
    return std::int16_t(le16(b, at));
}

// An enhanced metafile starts with its header record: type 1, a record size of at least 88
// bytes that fits the file, and the signature " EMF" at byte 40. Returns the size of its
// bounds rectangle in device pixels, or an empty optional with the reason in `why`.
std::optional<QSize> emfSize(std::span<const std::uint8_t> b, QString& why) {
    if (b.size() < 88) {
        why = qtText(messages::emfTooShort());
        return std::nullopt;
    }
    const std::uint32_t type = le32(b, 0);
    const std::uint32_t recordSize = le32(b, 4);
    if (type != 1 || le32(b, 40) != 0x464D4520) {
        why = qtText(messages::emfNoHeader());
        return std::nullopt;
    }
    if (recordSize < 88 || recordSize % 4 != 0 || recordSize > b.size()) {
        why = qtText(messages::emfBadHeaderSize());
        return std::nullopt;
    }
    const std::int64_t width = std::int64_t(sle32(b, 16)) - sle32(b, 8) + 1;
    const std::int64_t height = std::int64_t(sle32(b, 20)) - sle32(b, 12) + 1;
    return QSize(int(std::clamp<std::int64_t>(width, 0, 1 << 30)),
                 int(std::clamp<std::int64_t>(height, 0, 1 << 30)));
}

// A Windows metafile: an optional placeable header (key 0x9AC6CDD7, a checksum over its
// first ten words, the picture's bounds and units per inch), then the metafile header of 9
// words, type 1 or 2, version 0x100 or 0x300.
std::optional<QSize> wmfSize(std::span<const std::uint8_t> b, QString& why) {
    QSize size(0, 0);  // a metafile without a placeable header states no bounds
    std::size_t at = 0;
    if (b.size() >= 22 && le32(b, 0) == 0x9AC6CDD7) {
        std::uint16_t sum = 0;
        for (std::size_t i = 0; i < 10; ++i)
            sum ^= le16(b, 2 * i);
        if (sum != le16(b, 20)) {
            why = qtText(messages::wmfBadChecksum());
            return std::nullopt;
        }
        const int perInch = le16(b, 14) != 0 ? le16(b, 14) : 1440;
        size = QSize(int(std::abs(sle16(b, 10) - sle16(b, 6)) * 96 / perInch),
                     int(std::abs(sle16(b, 12) - sle16(b, 8)) * 96 / perInch));
        at = 22;
    }
    if (b.size() < at + 18) {
        why = qtText(messages::wmfTooShort());
        return std::nullopt;
    }
    const std::uint16_t type = le16(b, at);
    const std::uint16_t headerWords = le16(b, at + 2);
    const std::uint16_t version = le16(b, at + 4);
    if ((type != 1 && type != 2) || headerWords != 9 || (version != 0x100 && version != 0x300)) {
        why = qtText(messages::wmfNoHeader());
        return std::nullopt;
    }
    return size;
}

}  // namespace

int TBitmap::Width() const {
    if (mono_)
        return mono_->width();
    return image_.width();
}

int TBitmap::Height() const {
    if (mono_)
        return mono_->height();
    return image_.height();
}

void TPicture::LoadFromFile(const QString& fileName) {
    const QString extension = QFileInfo(fileName).suffix().toLower();
    if (extension == QLatin1String("bmp")) {
        auto result = loadBmpFile(toPath(fileName));
        if (auto* error = std::get_if<BmpError>(&result))
            refuse(fileName, qtText(error->message));
        BmpPicture& read = std::get<BmpPicture>(result);
        TBitmap bitmap;
        bitmap.format_ = read.format;
        if (read.mono)
            bitmap.mono_ = std::make_shared<const MonoBitmap>(std::move(*read.mono));
        else
            bitmap.image_ = decodeForDisplay(read);
        bitmap_ = std::move(bitmap);
        kind_ = Kind::Bitmap;
        icon_ = QImage();
        metafileSize_ = QSize();
    } else if (extension == QLatin1String("ico")) {
        const auto bytes = bytesOrRefuse(fileName);
        QImage icon = readWithQt(bytes, "ico", 0);
        if (icon.isNull())
            refuse(fileName, qtText(messages::iconUnreadable()));
        icon_ = std::move(icon);
        bitmap_ = TBitmap();
        kind_ = Kind::Icon;
        metafileSize_ = QSize();
    } else if (extension == QLatin1String("emf") || extension == QLatin1String("wmf")) {
        const auto bytes = bytesOrRefuse(fileName);
        QString why;
        const auto size =
            extension == QLatin1String("emf") ? emfSize(bytes, why) : wmfSize(bytes, why);
        if (!size)
            refuse(fileName, why);
        metafileSize_ = *size;
        bitmap_ = TBitmap();
        icon_ = QImage();
        kind_ = Kind::Metafile;
    } else {
        refuse(
            fileName,
            qtText(messages::unknownPictureExtension(QFileInfo(fileName).suffix().toStdString())));
    }
    changed();
}

TBitmap& TPicture::Bitmap() {
    if (kind_ == Kind::Icon || kind_ == Kind::Metafile) {
        kind_ = Kind::Bitmap;
        bitmap_ = TBitmap();
        icon_ = QImage();
        metafileSize_ = QSize();
        changed();
    }
    return bitmap_;
}

int TPicture::Width() const {
    switch (kind_) {
        case Kind::Bitmap:
            return bitmap_.Width();
        case Kind::Icon:
            return icon_.width();
        case Kind::Metafile:
            return metafileSize_.width();
        case Kind::Empty:
            break;
    }
    return 0;
}

int TPicture::Height() const {
    switch (kind_) {
        case Kind::Bitmap:
            return bitmap_.Height();
        case Kind::Icon:
            return icon_.height();
        case Kind::Metafile:
            return metafileSize_.height();
        case Kind::Empty:
            break;
    }
    return 0;
}

QStringList TPicture::fileFilters() {
    // In the window's language, as every text the user sees. The dialog matches the masks
    // without regard to case, so "PICTURE.BMP" is offered too.
    return {
        qtText(messages::allPicturesFilter()), qtText(messages::bitmapFilter()),
        qtText(messages::iconFilter()),        qtText(messages::enhancedMetafileFilter()),
        qtText(messages::metafileFilter()),
    };
}

void TPicture::changed() {
    if (onChange_)
        onChange_();
}

}  // namespace plotwick::platform
