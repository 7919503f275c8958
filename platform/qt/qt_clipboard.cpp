// The core's clipboard image on the system clipboard, as PNG and BMP for other programs.
#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>

#include <cstring>

#include "platform/qt/qt_backend.h"

namespace win32::qt {

namespace {

QByteArray Encoded(const QImage& image, const char* format) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

}  // namespace

void QtBackend::ClipboardChanged(const core::Bitmap* bitmap) {
    Guarded([&] {
        QClipboard* clipboard = QGuiApplication::clipboard();
        int width = 0, height = 0;
        std::vector<std::uint32_t> rows;
        if (!core::user::CopyBitmapPixels(bitmap, &width, &height, &rows) || width <= 0 || height <= 0) {
            clipboard->clear();
            return;
        }
        QImage image(width, height, QImage::Format_RGB32);
        for (int y = 0; y < height; ++y)
            std::memcpy(image.scanLine(y), rows.data() + static_cast<std::size_t>(y) * width,
                        static_cast<std::size_t>(width) * sizeof(std::uint32_t));
        auto* data = new QMimeData;
        data->setImageData(image);
        data->setData("image/png", Encoded(image, "PNG"));
        data->setData("image/bmp", Encoded(image, "BMP"));
        clipboard->setMimeData(data);
    });
}

}  // namespace win32::qt
