#include "platform/qt/picture_preview.h"

#include <QFileInfo>
#include <QPixmap>
#include <QVBoxLayout>
#include <algorithm>
#include <exception>

#include "platform/qt/picture.h"

namespace plotwick::platform {

namespace {

constexpr int kSide = 160;

QSize fitted(QSize size, int side) {
    if (size.width() <= side && size.height() <= side)
        return size;
    return size.scaled(side, side, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
}

QImage sampledMono(const MonoBitmap& mono, QSize to) {
    QImage image(to, QImage::Format_Mono);
    image.setColorCount(2);
    for (int i = 0; i < 2; ++i) {
        const Colour c = mono.palette()[std::size_t(i)];
        image.setColor(i, qRgb(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)));
    }
    image.fill(0);
    for (int ty = 0; ty < to.height(); ++ty) {
        const auto row =
            mono.rowUnchecked(std::int32_t(std::int64_t(ty) * mono.height() / to.height()));
        for (int tx = 0; tx < to.width(); ++tx) {
            const std::int64_t x = std::int64_t(tx) * mono.width() / to.width();
            const int bit = (row[std::size_t(x / 8)] >> (7 - x % 8)) & 1;
            image.setPixel(tx, ty, uint(bit));
        }
    }
    return image;
}

}  // namespace

QImage previewImage(TPicture& picture, const QString& fileName, int side) {
    switch (picture.kind()) {
        case TPicture::Kind::Bitmap: {
            const TBitmap& bitmap = picture.Bitmap();
            if (bitmap.Width() <= 0 || bitmap.Height() <= 0)
                return {};
            const QSize to = fitted(QSize(bitmap.Width(), bitmap.Height()), side);
            if (const MonoBitmap* mono = bitmap.mono())
                return sampledMono(*mono, to);
            if (bitmap.image().isNull())
                return {};
            return bitmap.image().scaled(to, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        }
        case TPicture::Kind::Icon: {
            const QImage icon(fileName);
            if (icon.isNull())
                return {};
            return icon.scaled(fitted(icon.size(), side), Qt::KeepAspectRatio,
                               Qt::SmoothTransformation);
        }
        case TPicture::Kind::Metafile:
        case TPicture::Kind::Empty:
            break;
    }
    return {};
}

PicturePreview::PicturePreview(QWidget* parent)
    : QWidget(parent), image_(new QLabel(this)), size_(new QLabel(this)) {
    setObjectName(QStringLiteral("picturePreview"));
    image_->setFixedSize(kSide, kSide);
    image_->setAlignment(Qt::AlignCenter);
    image_->setFrameShape(QFrame::StyledPanel);
    size_->setAlignment(Qt::AlignCenter);
    size_->setTextFormat(Qt::PlainText);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(image_);
    layout->addWidget(size_);
    layout->addStretch();
}

void PicturePreview::showFile(const QString& fileName) {
    if (!QFileInfo(fileName).isFile()) {
        clear();
        return;
    }
    try {
        TPicture picture;
        picture.LoadFromFile(fileName);
        const int width = picture.Width();
        const int height = picture.Height();
        thumbnail_ = previewImage(picture, fileName, kSide);
        image_->setPixmap(thumbnail_.isNull() ? QPixmap() : QPixmap::fromImage(thumbnail_));
        size_->setText(QStringLiteral("%1 x %2").arg(width).arg(height));
    } catch (const std::exception&) {
        clear();
    }
}

void PicturePreview::clear() {
    thumbnail_ = QImage();
    image_->setPixmap(QPixmap());
    size_->clear();
}

}  // namespace plotwick::platform
