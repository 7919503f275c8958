// The host of a top-level window with a menu: a real menu bar over a canvas that shows the client
// framebuffer pixel for pixel, with the core's bars laid over its edges where the core put them.
#include <QLabel>
#include <QMainWindow>
#include <QPainter>
#include <QPaintEvent>

#include <cmath>

#include "platform/qt/qt_hosts.h"

namespace win32::qt {

namespace {

// At most this often a status text is painted while the program does not return to Qt's loop.
constexpr qint64 kStatusRepaintMs = 33;

RECT ClientOf(HWND hwnd) {
    RECT r{};
    GetClientRect(hwnd, &r);
    return r;
}

class Canvas : public QWidget {
public:
    Canvas(QtBackend& backend, HWND hwnd) : backend_(backend), hwnd_(hwnd) {
        setMouseTracking(true);
        setFocusPolicy(Qt::StrongFocus);
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

    double Ratio() const { return devicePixelRatioF(); }
    QSize DeviceSize(QSize logical) const {
        return QSize(static_cast<int>(std::lround(logical.width() * Ratio())),
                     static_cast<int>(std::lround(logical.height() * Ratio())));
    }
    QRect Logical(const RECT& r) const {
        return QRectF(r.left / Ratio(), r.top / Ratio(), (r.right - r.left) / Ratio(), (r.bottom - r.top) / Ratio())
            .toAlignedRect();
    }

    // Only the rectangles that changed are copied, and only they are painted again.
    void Present(const core::FrameUpdate& frame) {
        QImage shown(reinterpret_cast<const uchar*>(frame.pixels), frame.width, frame.height,
                     static_cast<qsizetype>(frame.stride * sizeof(std::uint32_t)), QImage::Format_RGBX8888);
        bool whole = image_.width() != frame.width || image_.height() != frame.height || image_.devicePixelRatio() != Ratio();
        if (whole) {
            image_ = QImage(frame.width, frame.height, QImage::Format_RGB32);
            image_.setDevicePixelRatio(1);
        }
        {
            QPainter painter(&image_);
            painter.setCompositionMode(QPainter::CompositionMode_Source);
            if (whole)
                painter.drawImage(0, 0, shown);
            else
                for (const RECT& r : frame.changed) painter.drawImage(QRect(r.left, r.top, r.right - r.left, r.bottom - r.top), shown, QRect(r.left, r.top, r.right - r.left, r.bottom - r.top));
        }
        image_.setDevicePixelRatio(Ratio());
        if (whole) {
            update();
            return;
        }
        for (const RECT& r : frame.changed) update(Logical(r));
    }

protected:
    void paintEvent(QPaintEvent* event) override {
        QPainter painter(this);
        painter.fillRect(event->rect(), Qt::white);
        painter.drawImage(QPointF(0, 0), image_);
    }
    void mousePressEvent(QMouseEvent* e) override { Mouse(*e); }
    void mouseReleaseEvent(QMouseEvent* e) override { Mouse(*e); }
    void mouseDoubleClickEvent(QMouseEvent* e) override { Mouse(*e); }
    void mouseMoveEvent(QMouseEvent* e) override { Mouse(*e); }
    void keyPressEvent(QKeyEvent* e) override { PostKey(backend_, hwnd_, *e, true); }
    void keyReleaseEvent(QKeyEvent* e) override { PostKey(backend_, hwnd_, *e, false); }
    void resizeEvent(QResizeEvent*) override {
        QSize size = DeviceSize(this->size());
        backend_.ClientResized(hwnd_, size.width(), size.height());
    }
    bool focusNextPrevChild(bool) override { return false; }

private:
    // The exact framebuffer pixel under the pointer, whatever the desktop's scale.
    void Mouse(const QMouseEvent& e) {
        QPointF p = e.position() * Ratio();
        PostMouse(backend_, hwnd_, e, QPoint(static_cast<int>(std::floor(p.x())), static_cast<int>(std::floor(p.y()))));
    }

    QtBackend& backend_;
    HWND hwnd_;
    QImage image_;
};

// A core child window laid over the canvas; the pointer over it is the child's input.
class ChildOverlay : public QLabel {
public:
    ChildOverlay(QtBackend& backend, HWND hwnd, Canvas* canvas) : QLabel(canvas), backend_(backend), hwnd_(hwnd), canvas_(canvas) {
        setMouseTracking(true);
        setAutoFillBackground(true);
        setFrameStyle(QFrame::Panel | QFrame::Sunken);
        setMargin(1);
        repainted_.start();
    }

    void Update() {
        RECT r{};
        core::user::ClientPlacement(hwnd_, &r);
        setGeometry(canvas_->Logical(r));
        setVisible(GetWindowLongA(hwnd_, GWL_STYLE) & WS_VISIBLE);
        QString shown = QString::fromStdString(core::user::WindowText(hwnd_));
        if (shown == text()) return;
        setText(shown);
        if (repainted_.elapsed() >= kStatusRepaintMs) {
            repaint();
            backend_.Flush();
            repainted_.restart();
        }
    }

protected:
    void mousePressEvent(QMouseEvent* e) override { Mouse(*e); }
    void mouseReleaseEvent(QMouseEvent* e) override { Mouse(*e); }
    void mouseMoveEvent(QMouseEvent* e) override { Mouse(*e); }

private:
    void Mouse(const QMouseEvent& e) {
        QPointF p = e.position() * canvas_->Ratio();
        PostMouse(backend_, hwnd_, e, QPoint(static_cast<int>(std::floor(p.x())), static_cast<int>(std::floor(p.y()))));
    }

    QtBackend& backend_;
    HWND hwnd_;
    Canvas* canvas_;
    QElapsedTimer repainted_;
};

class MainWindow : public QMainWindow {
public:
    MainWindow(QtBackend& backend, HWND hwnd) : backend_(backend), hwnd_(hwnd) {}

protected:
    void closeEvent(QCloseEvent* e) override {
        e->ignore();
        backend_.Post(hwnd_, WM_CLOSE, 0, 0);
    }

private:
    QtBackend& backend_;
    HWND hwnd_;
};

class MainHost : public Host {
public:
    MainHost(QtBackend& backend, HWND hwnd) : backend_(backend), hwnd_(hwnd), window_(backend, hwnd) {
        canvas_ = new Canvas(backend, hwnd);
        window_.setCentralWidget(canvas_);
        window_.setFocusProxy(canvas_);
        window_.setWindowTitle(QString::fromStdString(core::user::WindowText(hwnd)));
        MenuChanged();
    }

    QWidget* Window() override { return &window_; }
    QWidget* CursorArea() override { return canvas_; }
    void Present(const core::FrameUpdate& frame) override { canvas_->Present(frame); }
    void MenuChanged() override { menuStale_ = true; }

    void ChildCreated(HWND child) override {
        if (GetParent(child) != hwnd_ || core::user::WindowClassName(child) != STATUSCLASSNAMEA) return;
        overlays_[child] = new ChildOverlay(backend_, child, canvas_);
        overlays_[child]->Update();
    }

    void ChildChanged(HWND child) override {
        auto it = overlays_.find(child);
        if (it == overlays_.end()) return;
        if (!IsWindow(child)) {
            delete it->second;
            overlays_.erase(it);
            return;
        }
        it->second->Update();
    }

    void Shown(bool visible) override {
        Sync();
        if (visible && !sized_) {
            sized_ = true;
            RECT client = ClientOf(hwnd_);
            QSize logical = canvas_->Logical(client).size();
            int menuHeight = window_.menuBar()->isVisible() || !window_.menuBar()->actions().isEmpty()
                                 ? window_.menuBar()->sizeHint().height() : 0;
            window_.resize(logical.width(), logical.height() + menuHeight);
        }
        window_.setVisible(visible);
        if (visible) canvas_->setFocus();
    }

    // Disabling took the keyboard focus from the canvas; keys go to it again.
    void Enabled(bool enabled) override {
        window_.setEnabled(enabled);
        if (enabled) canvas_->setFocus();
    }

    void Sync() override {
        if (!menuStale_) return;
        menuStale_ = false;
        HMENU menu = GetMenu(hwnd_);
        window_.menuBar()->setVisible(menu != nullptr);
        HWND hwnd = hwnd_;
        QtBackend* backend = &backend_;
        BuildMenuBar(window_.menuBar(), menu, [backend, hwnd](WORD id) {
            backend->Post(hwnd, WM_COMMAND, MAKEWPARAM(id, 0), 0);
        });
    }

private:
    QtBackend& backend_;
    HWND hwnd_;
    MainWindow window_;
    Canvas* canvas_;
    std::map<HWND, ChildOverlay*> overlays_;
    bool menuStale_ = false;
    bool sized_ = false;
};

}  // namespace

std::unique_ptr<Host> MakeMainHost(QtBackend& backend, HWND hwnd) { return std::make_unique<MainHost>(backend, hwnd); }

}  // namespace win32::qt
