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
#include "platform/core/metafile_header.h"
#include "platform/decode/picture_kind.h"
#include "platform/qt/file_name_text.h"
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
    return pathOfFileName(fileName);
}

std::vector<std::uint8_t> bytesOrRefuse(const QString& fileName) {
    auto bytes = readFileBytes(toPath(fileName));
    if (auto* reason = std::get_if<std::string>(&bytes))
        refuse(fileName, qtText(*reason));
    return std::move(std::get<std::vector<std::uint8_t>>(bytes));
}

// The size a metafile's header states, or a refusal with what is wrong with it.
QSize metafileSizeOrRefuse(const QString& fileName, const QString& extension,
                           std::span<const std::uint8_t> bytes) {
    const MetafileHeaderResult header =
        extension == QLatin1String("emf") ? readEmfHeader(bytes) : readWmfHeader(bytes);
    if (const auto* why = std::get_if<std::string>(&header))
        refuse(fileName, qtText(*why));
    const MetafileSize size = std::get<MetafileSize>(header);
    return QSize(size.width, size.height);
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
    // A BMP is one by its first bytes whatever its name ("logo.png" saved as a BMP); a file
    // named .bmp that holds none is the BMP reader's to refuse, in its own words.
    if (extension == QLatin1String("bmp") ||
        decode::pictureKindOfFile(toPath(fileName)) == decode::PictureKind::bmp) {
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
        metafileSize_ = metafileSizeOrRefuse(fileName, extension, bytesOrRefuse(fileName));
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

TBitmap& TPicture::discardForBitmap() {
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
    QStringList filters = {
        qtText(messages::allPicturesFilter()), qtText(messages::bitmapFilter()),
        qtText(messages::iconFilter()),        qtText(messages::enhancedMetafileFilter()),
        qtText(messages::metafileFilter()),
    };
    for (const std::string& kind : messages::readPictureFilters())
        filters << qtText(kind);
    return filters;
}

void TPicture::changed() {
    if (onChange_)
        onChange_();
}

void TPicture::AssignReduced(BmpFormat format, std::shared_ptr<const MonoBitmap> mono,
                             QImage original) {
    TBitmap bitmap;
    bitmap.format_ = format;
    bitmap.mono_ = std::move(mono);
    bitmap.original_ = std::move(original);
    bitmap_ = std::move(bitmap);
    kind_ = Kind::Bitmap;
    icon_ = QImage();
    metafileSize_ = QSize();
    changed();
}

void TPicture::ReplaceReduced(std::shared_ptr<const MonoBitmap> mono) {
    if (kind_ != Kind::Bitmap || bitmap_.original_.isNull())
        return;
    bitmap_.mono_ = std::move(mono);
    pixelsChanged();
}

void TPicture::ShowOriginal(bool show) {
    if (bitmap_.showsOriginal_ == show)
        return;
    bitmap_.showsOriginal_ = show;
    pixelsChanged();
}

void TPicture::pixelsChanged() {
    if (onPixelsChange_)
        onPixelsChange_();
}

}  // namespace plotwick::platform
