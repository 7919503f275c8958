// Dialogs from templates: a window of the template's style whose controls are Qt widgets where the
// core placed them. They only show the core's state: clicks, drags and keys go to the core, which
// decides what they do, and the widgets follow its answer.
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindow>

#include <cmath>

#include "platform/qt/qt_hosts.h"

namespace win32::qt {

namespace {

// The low four bits hold one button type as a number, not as flags, so they are masked out and
// compared whole.
constexpr DWORD kButtonKind = 0x000F;
constexpr DWORD kStaticAlign = 0x0003;
constexpr DWORD kStaticRight = 0x0002;
// DialogFont drops this name from a template and lets the list below choose the face.
constexpr const char* kSubstitutedFont = "ＭＳ Ｐゴシック";
const QStringList kJapaneseFonts = {"IPAPGothic", "IPA Pゴシック", "VL PGothic", "Noto Sans CJK JP", "IPAGothic"};
constexpr double kPointsToPixels = 96.0 / 72.0;
constexpr const char* kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";

enum class Kind { Push, Check, Radio, Group, Static, Trackbar, UpDown };

// Falls back twice: a window of an unlisted class is treated as a static, and a button of an
// unlisted type, BS_DEFPUSHBUTTON among them, as a push button.
Kind KindOf(HWND hwnd) {
    std::string cls = core::user::WindowClassName(hwnd);
    DWORD style = static_cast<DWORD>(GetWindowLongA(hwnd, GWL_STYLE));
    if (cls == TRACKBAR_CLASSA) return Kind::Trackbar;
    if (cls == UPDOWN_CLASSA) return Kind::UpDown;
    if (cls != WC_BUTTONA) return Kind::Static;
    switch (style & kButtonKind) {
        case BS_AUTOCHECKBOX: return Kind::Check;
        case BS_AUTORADIOBUTTON: return Kind::Radio;
        case BS_GROUPBOX: return Kind::Group;
        default: return Kind::Push;
    }
}

// The arrows are only a picture. Mouse events pass through them to the box, which is the widget
// the host filters and maps to the core's control.
QWidget* MakeUpDown(QWidget* parent) {
    auto* box = new QWidget(parent);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (Qt::ArrowType arrow : {Qt::UpArrow, Qt::DownArrow}) {
        auto* button = new QToolButton(box);
        button->setArrowType(arrow);
        button->setAttribute(Qt::WA_TransparentForMouseEvents);
        // With their size hints ignored, the two buttons shrink to half the control's height each,
        // however small it is.
        button->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
        layout->addWidget(button);
    }
    return box;
}

// Default mark, ticks, alignment, wrapping and frame are read from the style here once; Refresh
// does not look at them again.
QWidget* MakeWidget(Kind kind, DWORD style, QWidget* parent) {
    switch (kind) {
        case Kind::Push: {
            auto* button = new QPushButton(parent);
            button->setDefault((style & kButtonKind) == BS_DEFPUSHBUTTON);
            return button;
        }
        case Kind::Check: return new QCheckBox(parent);
        case Kind::Radio: {
            auto* radio = new QRadioButton(parent);
            // Left exclusive, Qt would uncheck sibling radios by itself and refuse to uncheck the
            // last checked one, so Refresh could not copy the core's state button by button.
            radio->setAutoExclusive(false);
            return radio;
        }
        case Kind::Group: return new QGroupBox(parent);
        case Kind::Trackbar: {
            auto* slider = new QSlider(Qt::Horizontal, parent);
            slider->setTickPosition((style & TBS_NOTICKS) ? QSlider::NoTicks : QSlider::TicksBelow);
            return slider;
        }
        case Kind::UpDown: return MakeUpDown(parent);
        case Kind::Static:
        default: {
            auto* label = new QLabel(parent);
            Qt::Alignment horizontal = (style & kStaticAlign) == SS_CENTER      ? Qt::AlignHCenter
                                       : (style & kStaticAlign) == kStaticRight ? Qt::AlignRight
                                                                                : Qt::AlignLeft;
            label->setAlignment(horizontal | ((style & SS_CENTERIMAGE) ? Qt::AlignVCenter : Qt::AlignTop));
            label->setWordWrap(!(style & SS_CENTERIMAGE));
            if (style & SS_SUNKEN) label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
            return label;
        }
    }
}

// The widget belongs to the dialog window as its Qt child. The core may destroy hwnd earlier, so
// it is tested with IsWindow before use.
struct Control {
    HWND hwnd;
    Kind kind;
    QWidget* widget;
};

// Takes the keys for the whole dialog, since its controls refuse the focus, and posts them to the
// core for Target().
class DialogWindow : public QWidget {
public:
    DialogWindow(QtBackend& backend, HWND hwnd, Qt::WindowFlags flags, bool framed)
        : QWidget(nullptr, flags), backend_(backend), hwnd_(hwnd), framed_(framed) {
        setFocusPolicy(Qt::StrongFocus);
    }
    // The trackbar pressed last, or null when the keys belong to the dialog itself. DialogHost's
    // event filter sets it.
    HWND keyTarget = nullptr;

protected:
    void keyPressEvent(QKeyEvent* e) override { PostKey(backend_, Target(), *e, true); }
    void keyReleaseEvent(QKeyEvent* e) override { PostKey(backend_, Target(), *e, false); }
    void closeEvent(QCloseEvent* e) override {
        // The window stays open until the core has handled WM_CLOSE and decided what closing
        // means.
        e->ignore();
        backend_.Post(hwnd_, WM_CLOSE, 0, 0);
    }
    // Refusing the move makes Qt pass Tab and Backtab on to keyPressEvent, so the core moves its
    // own focus.
    bool focusNextPrevChild(bool) override { return false; }
    // A popup without a caption still has the modal frame of its style.
    void paintEvent(QPaintEvent*) override {
        if (!framed_) return;
        QPainter painter(this);
        painter.setPen(palette().color(QPalette::Dark));
        // A one-pixel outline reaches one pixel past the rectangle's size: for a 200 by 100
        // window, 199 by 99 is drawn, which ends on the last column and row.
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }

private:
    // A trackbar destroyed since it was pressed gives the keys back to the dialog.
    HWND Target() const { return keyTarget && IsWindow(keyTarget) ? keyTarget : hwnd_; }

    QtBackend& backend_;
    HWND hwnd_;
    bool framed_;
};

// Ties one core dialog to its Qt window. The constructor makes a widget for each child; from then
// on the core's changes arrive through Shown, Moved and ChildChanged, and input leaves through
// eventFilter.
class DialogHost : public QObject, public Host {
public:
    DialogHost(QtBackend& backend, HWND dialog, const DialogTemplate& t, QWidget* owner)
        : backend_(backend), hwnd_(dialog), window_(backend, dialog, FlagsOf(t.style), !HasCaption(t.style)) {
        window_.setFont(DialogFont(t.fontName, t.pointSize));
        window_.setWindowTitle(QString::fromStdString(core::user::WindowText(dialog)));
        for (HWND child : core::user::ChildWindows(dialog)) {
            Kind kind = KindOf(child);
            QWidget* widget = MakeWidget(kind, static_cast<DWORD>(GetWindowLongA(child, GWL_STYLE)), &window_);
            // A control that took the focus on a click would keep the keys from DialogWindow.
            widget->setFocusPolicy(Qt::NoFocus);
            widget->installEventFilter(this);
            // Group boxes and plain statics let the pointer through to what lies under them.
            if (kind == Kind::Group || kind == Kind::Static) {
                widget->setAttribute(Qt::WA_TransparentForMouseEvents);
                widget->lower();
            }
            controls_.push_back(Control{child, kind, widget});
        }
        if (owner) {
            // Asking for the id creates the native window now; before that windowHandle() is null
            // and no owner could be set.
            window_.winId();
            if (QWindow* handle = window_.windowHandle()) handle->setTransientParent(owner->windowHandle());
        }
        Moved();
        Refresh();
    }

    // The window's last events (its deactivation as it goes) find no filter of a host half gone.
    ~DialogHost() override {
        for (const Control& c : controls_) c.widget->removeEventFilter(this);
    }

    QWidget* Window() override { return &window_; }

    void Shown(bool visible) override {
        window_.setVisible(visible);
        if (visible) {
            window_.raise();
            window_.activateWindow();
            // The window itself takes the focus, as the controls cannot.
            window_.setFocus();
        }
    }

    void Moved() override {
        RECT r{};
        core::user::ClientPlacement(hwnd_, &r);
        // The fixed size goes first, because the old one would clamp the new geometry. It also
        // keeps the user from resizing the dialog.
        window_.setFixedSize(r.right - r.left, r.bottom - r.top);
        window_.setGeometry(r.left, r.top, r.right - r.left, r.bottom - r.top);
    }

    // Whichever child changed, all are read again, since one change may touch others, as with a
    // group of radio buttons.
    void ChildChanged(HWND) override { Refresh(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Every control as the core holds it now.
    void Refresh() {
        for (const Control& c : controls_) {
            if (!IsWindow(c.hwnd)) continue;
            // Holds back the widget's signals while the core's values are written into it, until
            // this turn of the loop ends.
            QSignalBlocker blocker(c.widget);
            RECT r{};
            core::user::ClientPlacement(c.hwnd, &r);
            RECT channel{};
            // A trackbar's widget covers only the channel's width. With the control at x 10 and a
            // channel from 8 to 112, it spans 18 to 122; eventFilter adds the 8 back to mouse
            // points.
            if (c.kind == Kind::Trackbar && core::user::TrackbarChannelOf(c.hwnd, &channel))
                r = RECT{r.left + channel.left, r.top, r.left + channel.right, r.bottom};
            c.widget->setGeometry(r.left, r.top, r.right - r.left, r.bottom - r.top);
            // This is the control's own visible bit, so it can be set while the dialog is still
            // hidden; Qt then shows the widget together with its parent.
            c.widget->setVisible(GetWindowLongA(c.hwnd, GWL_STYLE) & WS_VISIBLE);
            c.widget->setEnabled(IsWindowEnabled(c.hwnd));
            QString text = QString::fromStdString(core::user::WindowText(c.hwnd));
            switch (c.kind) {
                case Kind::Push: static_cast<QPushButton*>(c.widget)->setText(text); break;
                case Kind::Check:
                case Kind::Radio: {
                    auto* button = static_cast<QAbstractButton*>(c.widget);
                    button->setCheckable(true);
                    button->setText(text);
                    // Any state other than BST_CHECKED is shown as unchecked.
                    button->setChecked(SendMessageA(c.hwnd, BM_GETCHECK, 0, 0) == BST_CHECKED);
                    break;
                }
                case Kind::Group: static_cast<QGroupBox*>(c.widget)->setTitle(text); break;
                case Kind::Static: static_cast<QLabel*>(c.widget)->setText(text); break;
                case Kind::Trackbar: {
                    auto* slider = static_cast<QSlider*>(c.widget);
                    int min = static_cast<int>(SendMessageA(c.hwnd, TBM_GETRANGEMIN, 0, 0));
                    int max = static_cast<int>(SendMessageA(c.hwnd, TBM_GETRANGEMAX, 0, 0));
                    // The range precedes the value because QSlider clamps to its current range: a
                    // new slider runs from 0 to 99, and a position of 150 set first would end at
                    // 99.
                    slider->setRange(min, max);
                    // One interval spans the whole range, so 0 to 100 has ticks at its two ends
                    // only. The minimum of 1 covers an empty range, as 0 would let Qt pick the
                    // interval.
                    slider->setTickInterval(std::max(max - min, 1));
                    slider->setValue(static_cast<int>(SendMessageA(c.hwnd, TBM_GETPOS, 0, 0)));
                    break;
                }
                case Kind::UpDown: break;
            }
        }
    }

    // WS_CAPTION consists of two bits, one of which is WS_BORDER, so a plain test for non-zero
    // would take a bordered popup for a captioned one.
    static bool HasCaption(DWORD style) { return (style & WS_CAPTION) == WS_CAPTION; }

    static Qt::WindowFlags FlagsOf(DWORD style) {
        // CustomizeWindowHint turns off Qt's default decorations, so the window gets just the
        // hints added below.
        Qt::WindowFlags flags = Qt::Dialog | Qt::CustomizeWindowHint;
        if (HasCaption(style)) {
            flags |= Qt::WindowTitleHint;
            if (style & WS_SYSMENU) flags |= Qt::WindowCloseButtonHint;
        } else {
            flags |= Qt::FramelessWindowHint;
        }
        if (style & DS_SYSMODAL) flags |= Qt::WindowStaysOnTopHint;
        return flags;
    }

    QtBackend& backend_;
    HWND hwnd_;
    DialogWindow window_;
    // Filled in the constructor and unchanged afterwards. window_ deletes the widgets, so the
    // pointers here own nothing.
    std::vector<Control> controls_;
};

// Clicks and drags go to the core; the widget shows only what the core then holds.
bool DialogHost::eventFilter(QObject* watched, QEvent* event) {
    auto it = std::find_if(controls_.begin(), controls_.end(), [&](const Control& c) { return c.widget == watched; });
    if (it == controls_.end()) return false;
    switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            // Pressing a trackbar directs the keys to it, and pressing another control returns
            // them to the dialog. Qt sends a double click in place of the second press, so both
            // count.
            window_.keyTarget = it->kind == Kind::Trackbar ? it->hwnd : nullptr;
            [[fallthrough]];
        case QEvent::MouseButtonRelease:
        case QEvent::MouseMove: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            QPointF p = mouse->position();
            // The slider shows the channel alone; the core takes points of the whole control.
            RECT channel{};
            // A press at x 5 of the slider, with the channel starting at 8, reaches the core as x
            // 13.
            const int left =
                it->kind == Kind::Trackbar && core::user::TrackbarChannelOf(it->hwnd, &channel) ? channel.left : 0;
            // floor keeps drags beyond the left or top edge right: -0.5 becomes -1, where a plain
            // cast would give 0.
            PostMouse(backend_, it->hwnd, *mouse,
                      QPoint(static_cast<int>(std::floor(p.x())) + left, static_cast<int>(std::floor(p.y()))));
            // Consuming the event keeps the widget from checking or sliding by itself; it changes
            // when Refresh next reads the core.
            return true;
        }
        // Swallowed without a message to the core; otherwise the wheel would move a QSlider away
        // from the core's position.
        case QEvent::Wheel:
        case QEvent::KeyPress:
        case QEvent::KeyRelease: return true;
        default: return false;
    }
}

}  // namespace

// A null or empty name is allowed and leaves just the Japanese families, which Qt tries in order;
// a named font goes before them.
QFont DialogFont(const char* name, int points) {
    QFont font;
    QString wanted = QString::fromUtf8(name ? name : "");
    QStringList families = kJapaneseFonts;
    if (!wanted.isEmpty() && wanted != QString::fromUtf8(kSubstitutedFont)) families.prepend(wanted);
    font.setFamilies(families);
    // The size is in pixels at a fixed 96 per inch, whatever the screen reports: 9 points give 12,
    // and 10 give 13.33, rounded to 13. Qt rejects a pixel size of 0, hence the minimum.
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(points * kPointsToPixels))));
    return font;
}

// The average width of the Latin letters, rounded, and the height of a line, as dialog units are
// measured.
void BaseUnitsOf(const QFont& font, int* cx, int* cy) {
    // Dividing the width of 52 letters by 26 gives twice the average, which adding 1 and halving
    // rounds: a width of 338 gives 13, then 7 for an average of 6.5.
    QFontMetrics metrics(font);
    *cx = (metrics.horizontalAdvance(QString::fromLatin1(kAlphabet)) / 26 + 1) / 2;
    *cy = metrics.height();
}

// The returned host is placed and filled but still hidden until Shown(true).
std::unique_ptr<Host> MakeDialogHost(QtBackend& backend, HWND dialog, const DialogTemplate& t, QWidget* owner) {
    return std::make_unique<DialogHost>(backend, dialog, t, owner);
}

}  // namespace win32::qt
