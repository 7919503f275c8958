// The host of a top-level window with a menu: a real menu bar over a canvas that shows the client
// framebuffer pixel for pixel, with the core's bars laid over its edges where the core put them,
// and the window's scroll bars beside it.
#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QIcon>
#include <QLabel>
#include <QMainWindow>
#include <QPainter>
#include <QPaintEvent>
#include <QScrollBar>
#include <QTimer>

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
        bool whole = image_.width() != frame.width || image_.height() != frame.height;
        if (whole) image_ = QImage(frame.width, frame.height, QImage::Format_RGB32);
        image_.setDevicePixelRatio(Ratio());
        if (whole)
            Repaint(frame, RECT{0, 0, frame.width, frame.height});
        else
            for (const RECT& r : frame.changed) Repaint(frame, r);
    }

protected:
    // Rectangle by rectangle: the bounding rectangle of a marquee's edges is most of the canvas.
    // Each is clipped to itself: under the clip of several rectangles Qt blends the image span
    // by span, on its thread pool, instead of copying its rows.
    void paintEvent(QPaintEvent* event) override {
        QPainter painter(this);
        QRect shown = QRectF(QPointF(0, 0), image_.deviceIndependentSize()).toAlignedRect();
        for (const QRect& r : event->region()) {
            painter.setClipRect(r);
            QRect inside = r & shown;
            if (inside != r) painter.fillRect(r, Qt::white);
            if (inside.isEmpty()) continue;
            QRectF source(inside.topLeft() * Ratio(), inside.size() * Ratio());
            painter.drawImage(QRectF(inside), image_, source);
        }
    }
    void mousePressEvent(QMouseEvent* e) override { Mouse(*e); }
    void mouseReleaseEvent(QMouseEvent* e) override { Mouse(*e); }
    void mouseDoubleClickEvent(QMouseEvent* e) override { Mouse(*e); }
    void mouseMoveEvent(QMouseEvent* e) override { Mouse(*e); }
    void wheelEvent(QWheelEvent* e) override {
        QPointF p = e->position() * Ratio();
        QPoint at(static_cast<int>(std::floor(p.x())), static_cast<int>(std::floor(p.y())));
        PostWheel(backend_, hwnd_, *e, at);
    }
    void keyPressEvent(QKeyEvent* e) override { PostKey(backend_, hwnd_, *e, true); }
    void keyReleaseEvent(QKeyEvent* e) override { PostKey(backend_, hwnd_, *e, false); }
    bool focusNextPrevChild(bool) override { return false; }

private:
    void Mouse(const QMouseEvent& e) { PostMouse(backend_, hwnd_, e, DevicePixelOf(*this, e)); }

    void Repaint(const core::FrameUpdate& frame, const RECT& r) {
        auto* rows = reinterpret_cast<std::uint32_t*>(image_.bits());
        auto stride = static_cast<std::size_t>(image_.bytesPerLine() / 4);
        LONG left = std::max<LONG>(r.left, 0), right = std::min<LONG>(r.right, frame.width);
        for (LONG y = std::max<LONG>(r.top, 0); y < std::min<LONG>(r.bottom, frame.height); ++y) {
            const std::uint32_t* from = frame.pixels + y * frame.stride;
            std::uint32_t* to = rows + static_cast<std::size_t>(y) * stride;
            for (LONG x = left; x < right; ++x) to[x] = core::ArgbOf(from[x], 0xFF);
        }
        update(Logical(r));
    }

    QtBackend& backend_;
    HWND hwnd_;
    QImage image_;
};

// Where the core put a child, and whether it is shown; a long operation asks once per column.
void Place(QWidget* widget, HWND hwnd, const Canvas& canvas) {
    RECT r{};
    core::user::ClientPlacement(hwnd, &r);
    QRect placed = canvas.Logical(r);
    if (widget->geometry() != placed) widget->setGeometry(placed);
    bool shown = (GetWindowLongA(hwnd, GWL_STYLE) & WS_VISIBLE) != 0;
    if (widget->isVisible() != shown) widget->setVisible(shown);
}

class Updating {
public:
    virtual ~Updating() = default;
    // Shows the child as the core holds it now.
    virtual void Update() = 0;
    // Only its text changed.
    virtual void TextChanged() { Update(); }
};

// A core child window laid over the canvas where the core put it. The pointer over it is the
// child's input, in its pixels.
template <class Widget>
class Overlay : public Widget, public Updating {
public:
    Overlay(QtBackend& backend, HWND hwnd, Canvas* canvas)
        : Widget(canvas), backend_(backend), hwnd_(hwnd), canvas_(canvas) {
        this->setMouseTracking(true);
        this->setAutoFillBackground(true);
    }

protected:
    void mousePressEvent(QMouseEvent* e) override { Forward(*e); }
    void mouseReleaseEvent(QMouseEvent* e) override { Forward(*e); }
    void mouseMoveEvent(QMouseEvent* e) override { Forward(*e); }
    void Forward(const QMouseEvent& e) { PostMouse(backend_, hwnd_, e, DevicePixelOf(*this, e)); }

    QtBackend& backend_;
    HWND hwnd_;
    Canvas* canvas_;
};

// The status bar. A long operation writes a text per column without returning to Qt's loop: a
// new text is painted at once when the last one was painted kStatusRepaintMs ago, otherwise it
// waits for that moment, or for Qt's loop, so the operation is not slowed by texts nobody reads.
// The first text after a quiet spell waits too, so an operation shorter than that paints none.
class StatusOverlay : public Overlay<QLabel> {
public:
    StatusOverlay(QtBackend& backend, HWND hwnd, Canvas* canvas) : Overlay(backend, hwnd, canvas) {
        setFrameStyle(QFrame::Panel | QFrame::Sunken);
        setMargin(1);
        repainted_.start();
        written_.start();
        late_.setSingleShot(true);
        QObject::connect(&late_, &QTimer::timeout, [this] { Show(false); });
    }

    void Update() override {
        Place(this, hwnd_, *canvas_);
        TextChanged();
    }
    // A long operation's text per column is only timed here; the text is read when it is shown.
    void TextChanged() override {
        if (!late_.isActive() && written_.elapsed() >= kStatusRepaintMs) repainted_.restart();
        written_.restart();
        qint64 since = repainted_.elapsed();
        if (since >= kStatusRepaintMs)
            Show(true);
        else if (!late_.isActive())
            late_.start(static_cast<int>(kStatusRepaintMs - since));
    }

private:
    // now: paint before returning, as the program may not come back to Qt's loop for long.
    void Show(bool now) {
        late_.stop();
        repainted_.restart();
        QString shown = QString::fromStdString(core::user::WindowText(hwnd_));
        if (shown == text()) return;
        setText(shown);
        if (!now) return;
        repaint();
        backend_.Flush();
    }

    QElapsedTimer repainted_, written_;
    QTimer late_;
};

// The toolbar: its buttons where the core put them, the hot image under the pointer, pressed
// buttons sunk. The core decides what the pointer does to them.
class ToolbarOverlay : public Overlay<QWidget> {
public:
    using Overlay::Overlay;

    void Update() override {
        Place(this, hwnd_, *canvas_);
        core::user::ToolbarButtonsOf(hwnd_, &buttons_);
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.scale(1 / canvas_->Ratio(), 1 / canvas_->Ratio());
        for (const core::user::ToolbarButtonView& b : buttons_) {
            QRect r(b.rect.left, b.rect.top, b.rect.right - b.rect.left, b.rect.bottom - b.rect.top);
            if (b.separator) continue;
            if (b.pressed || b.hot) {
                painter.setPen(palette().color(b.pressed ? QPalette::Dark : QPalette::Light));
                painter.drawLine(r.topLeft(), r.topRight());
                painter.drawLine(r.topLeft(), r.bottomLeft());
                painter.setPen(palette().color(b.pressed ? QPalette::Light : QPalette::Dark));
                painter.drawLine(r.bottomLeft(), r.bottomRight());
                painter.drawLine(r.topRight(), r.bottomRight());
            }
            const core::IconImage& image = b.hot && b.hotImage.width > 0 ? b.hotImage : b.image;
            if (image.width <= 0) continue;
            QPoint at(r.left() + (r.width() - image.width) / 2 + (b.pressed ? 1 : 0),
                      r.top() + (r.height() - image.height) / 2 + (b.pressed ? 1 : 0));
            painter.setOpacity(b.greyed ? 0.35 : 1.0);
            painter.drawImage(at, PictureOf(image));
            painter.setOpacity(1.0);
        }
    }
    void leaveEvent(QEvent*) override { backend_.Post(hwnd_, WM_MOUSELEAVE, 0, 0); }

private:
    std::vector<core::user::ToolbarButtonView> buttons_;
};

// The area inside the frame: the canvas and the window's scroll bars beside it. Its size is what
// the desktop gives the window; the core says how much of it the client area takes.
class Inside : public QWidget {
public:
    Inside(QtBackend& backend, HWND hwnd, Canvas* canvas) : backend_(backend), hwnd_(hwnd), canvas_(canvas) {
        setAutoFillBackground(true);
    }

protected:
    void resizeEvent(QResizeEvent*) override {
        QSize size = canvas_->DeviceSize(this->size());
        backend_.ClientResized(hwnd_, size.width(), size.height());
    }

private:
    QtBackend& backend_;
    HWND hwnd_;
    Canvas* canvas_;
};

// One of the window's scroll bars, shown as the core holds it; what the user does to it goes back
// to the core as the SB_ code it means, and the core moves it.
class ScrollBarShown : public QScrollBar {
public:
    ScrollBarShown(QtBackend& backend, HWND hwnd, int bar, QWidget* parent)
        : QScrollBar(bar == SB_HORZ ? Qt::Horizontal : Qt::Vertical, parent),
          backend_(backend),
          hwnd_(hwnd),
          bar_(bar) {
        setFocusPolicy(Qt::NoFocus);
        hide();
        QObject::connect(this, &QAbstractSlider::actionTriggered, [this](int action) { Act(action); });
        QObject::connect(this, &QAbstractSlider::sliderReleased, [this] {
            backend_.PostScroll(hwnd_, bar_, SB_THUMBPOSITION, sliderPosition());
            backend_.PostScroll(hwnd_, bar_, SB_ENDSCROLL, sliderPosition());
        });
    }

    void Update(const Canvas& canvas) {
        core::user::ScrollBarView view;
        if (!core::user::ScrollBarOf(hwnd_, bar_, &view)) return;
        QRect placed = canvas.Logical(view.rect);
        if (geometry() != placed) setGeometry(placed);
        QSignalBlocker quiet(this);
        int page = static_cast<int>(view.page);
        setRange(view.min, std::max(view.min, view.max - std::max(page, 1) + 1));
        setPageStep(std::max(page, 1));
        if (!isSliderDown()) setValue(view.pos);
        if (isVisible() != view.shown) setVisible(view.shown);
    }

private:
    struct ActionCode {
        int action;
        WORD code;
    };
    void Act(int action) {
        static constexpr ActionCode kCodes[] = {
            {SliderSingleStepSub, SB_LINEUP}, {SliderSingleStepAdd, SB_LINEDOWN}, {SliderPageStepSub, SB_PAGEUP},
            {SliderPageStepAdd, SB_PAGEDOWN}, {SliderToMinimum, SB_TOP},          {SliderToMaximum, SB_BOTTOM},
            {SliderMove, SB_THUMBTRACK},
        };
        for (const ActionCode& c : kCodes)
            if (c.action == action) backend_.PostScroll(hwnd_, bar_, c.code, sliderPosition());
    }

    QtBackend& backend_;
    HWND hwnd_;
    int bar_;
};

// Files from a file manager: the local ones go to the core.
std::vector<std::string> LocalFiles(const QMimeData* data) {
    std::vector<std::string> paths;
    if (data && data->hasUrls())
        for (const QUrl& url : data->urls())
            if (url.isLocalFile()) paths.push_back(url.toLocalFile().toStdString());
    return paths;
}

class MainWindow : public QMainWindow {
public:
    MainWindow(QtBackend& backend, HWND hwnd) : backend_(backend), hwnd_(hwnd) { setAcceptDrops(true); }

protected:
    void dragEnterEvent(QDragEnterEvent* e) override {
        if (!LocalFiles(e->mimeData()).empty()) e->acceptProposedAction();
    }
    void dragMoveEvent(QDragMoveEvent* e) override {
        if (!LocalFiles(e->mimeData()).empty()) e->acceptProposedAction();
    }
    void dropEvent(QDropEvent* e) override {
        std::vector<std::string> paths = LocalFiles(e->mimeData());
        if (paths.empty()) return;
        e->acceptProposedAction();
        backend_.DropFiles(hwnd_, std::move(paths));
    }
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
        inside_ = new Inside(backend, hwnd, canvas_);
        canvas_->setParent(inside_);
        for (int bar : {SB_HORZ, SB_VERT}) bars_[bar] = new ScrollBarShown(backend, hwnd, bar, inside_);
        window_.setCentralWidget(inside_);
        Layout();
        window_.setFocusProxy(canvas_);
        window_.setWindowTitle(QString::fromStdString(core::user::WindowText(hwnd)));
        QIcon icon;
        for (bool small : {false, true}) {
            core::IconImage image;
            if (core::user::IconImageOf(core::user::WindowIcon(hwnd, small), &image) && image.width > 0)
                icon.addPixmap(QPixmap::fromImage(PictureOf(image)));
        }
        window_.setWindowIcon(icon);
        MenuChanged();
    }

    QWidget* Window() override { return &window_; }
    QWidget* CursorArea() override { return canvas_; }
    void ScrollBarsChanged() override { Layout(); }
    void Present(const core::FrameUpdate& frame) override { canvas_->Present(frame); }
    void MenuChanged() override { menuStale_ = true; }

    void ChildCreated(HWND child) override {
        if (GetParent(child) != hwnd_) return;
        std::string cls = core::user::WindowClassName(child);
        if (cls == STATUSCLASSNAMEA)
            AddOverlay(child, new StatusOverlay(backend_, child, canvas_));
        else if (cls == TOOLBARCLASSNAMEA)
            AddOverlay(child, new ToolbarOverlay(backend_, child, canvas_));
    }

    void ChildChanged(HWND child) override {
        auto it = overlays_.find(child);
        if (it == overlays_.end()) return;
        if (!IsWindow(child)) {
            delete it->second.widget;
            overlays_.erase(it);
            return;
        }
        it->second.overlay->Update();
    }

    void ChildTextChanged(HWND child) override {
        auto it = overlays_.find(child);
        if (it != overlays_.end()) it->second.overlay->TextChanged();
    }

    void Shown(bool visible) override {
        Sync();
        if (visible && !sized_) {
            sized_ = true;
            QSize logical = canvas_->Logical(InsideArea()).size();
            int menuHeight = window_.menuBar()->isVisible() || !window_.menuBar()->actions().isEmpty()
                                 ? window_.menuBar()->sizeHint().height()
                                 : 0;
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

    // The bar is built again while none of its menus is open, which rebuilding would tear away.
    void Sync() override {
        Layout();
        if (!menuStale_ || QApplication::activePopupWidget()) return;
        menuStale_ = false;
        HMENU menu = GetMenu(hwnd_);
        window_.menuBar()->setVisible(menu != nullptr);
        HWND hwnd = hwnd_;
        QtBackend* backend = &backend_;
        BuildMenuBar(window_.menuBar(), menu,
                     [backend, hwnd](WORD id) { backend->Post(hwnd, WM_COMMAND, MAKEWPARAM(id, 0), 0); });
    }

private:
    // The client area and the shown scroll bars together.
    RECT InsideArea() {
        RECT area = ClientOf(hwnd_);
        for (int bar : {SB_HORZ, SB_VERT}) {
            core::user::ScrollBarView view;
            if (!core::user::ScrollBarOf(hwnd_, bar, &view) || !view.shown) continue;
            area.right = std::max(area.right, view.rect.right);
            area.bottom = std::max(area.bottom, view.rect.bottom);
        }
        return area;
    }
    void Layout() {
        QRect client = canvas_->Logical(ClientOf(hwnd_));
        if (canvas_->geometry() != client) canvas_->setGeometry(client);
        for (ScrollBarShown* bar : bars_) bar->Update(*canvas_);
    }

    QtBackend& backend_;
    HWND hwnd_;
    MainWindow window_;
    Canvas* canvas_;
    Inside* inside_;
    ScrollBarShown* bars_[2];
    template <class T>
    void AddOverlay(HWND child, T* overlay) {
        overlays_[child] = Child{overlay, overlay};
        overlay->Update();
    }
    struct Child {
        QWidget* widget;
        Updating* overlay;
    };
    std::map<HWND, Child> overlays_;
    bool menuStale_ = false;
    bool sized_ = false;
};

}  // namespace

std::unique_ptr<Host> MakeMainHost(QtBackend& backend, HWND hwnd) { return std::make_unique<MainHost>(backend, hwnd); }

}  // namespace win32::qt
