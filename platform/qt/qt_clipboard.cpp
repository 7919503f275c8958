// The core's clipboard image on the system clipboard, as PNG and BMP for other programs; what
// other programs copied, handed to the core as the file's bytes or as paths, never decoded here.
#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QUrl>

#include <cstring>

#include "platform/qt/qt_backend.h"

namespace win32::qt {

namespace {

// The image types other programs offer, in the order they are preferred.
constexpr const char* kImageTypes[] = {"image/png", "image/bmp", "image/jpeg", "image/webp", "image/tiff", "image/gif"};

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

bool QtBackend::ReadSystemClipboard(core::SystemClipboard* content) {
    bool taken = false;
    Guarded([&] {
        QClipboard* clipboard = QGuiApplication::clipboard();
        if (clipboard->ownsClipboard()) return;
        taken = true;
        const QMimeData* data = clipboard->mimeData();
        if (!data) return;
        if (data->hasUrls()) {
            for (const QUrl& url : data->urls())
                if (url.isLocalFile()) content->paths.push_back(url.toLocalFile().toStdString());
            if (!content->paths.empty()) return;
        }
        for (const char* type : kImageTypes) {
            if (!data->hasFormat(type)) continue;
            const QByteArray bytes = data->data(type);
            content->image.assign(bytes.begin(), bytes.end());
            return;
        }
    });
    return taken;
}

}  // namespace win32::qt
