// Message boxes and file dialogs: Qt's own, shown without a loop of their own and answered to
// the core's loop, which polls them. The core applies the dialogs' rules to the chosen path.
#include <QDir>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QIdentityProxyModel>
#include <QLocale>
#include <QHeaderView>
#include <QListView>
#include <QTreeView>
#include <QMessageBox>
#include <QPushButton>

#include <algorithm>

#include "platform/qt/qt_backend.h"

namespace win32::qt {

namespace {

// Turns the core's message box and file dialog requests into Qt widgets. Each opener builds its
// widget inside Guarded, registers it with AddModal and returns the id without waiting for the
// user; the id stays 0 if the block does not reach AddModal. The outcome comes later from a Qt
// signal, whose handler passes it to Answer under the same id: a button's id for a box, or 1 or 0
// with a path and filter index for a file dialog.
constexpr UINT kButtonsMask = 0x0F;
constexpr UINT kIconMask = 0xF0;
constexpr int kIdAbort = 3;
constexpr int kIdRetry = 4;
constexpr int kIdIgnore = 5;

// Ties Qt's button to the id the core gets back and to the label shown instead of Qt's own.
struct BoxButton {
    QMessageBox::StandardButton button;
    int id;
    const char* text;
};
constexpr BoxButton kOk{QMessageBox::Ok, IDOK, "OK"};
constexpr BoxButton kCancel{QMessageBox::Cancel, IDCANCEL, "キャンセル"};
constexpr BoxButton kYes{QMessageBox::Yes, IDYES, "はい(&Y)"};
constexpr BoxButton kNo{QMessageBox::No, IDNO, "いいえ(&N)"};
constexpr BoxButton kAbort{QMessageBox::Abort, kIdAbort, "中止(&A)"};
constexpr BoxButton kRetry{QMessageBox::Retry, kIdRetry, "再試行(&R)"};
constexpr BoxButton kIgnore{QMessageBox::Ignore, kIdIgnore, "無視(&I)"};

// The low four bits choose the set and the next four the icon: 0x34 gives 4, Yes and No, and 0x30,
// the warning icon. The first button listed becomes the default, so the order matters.
std::vector<BoxButton> ButtonsOf(UINT type) {
    switch (type & kButtonsMask) {
        case MB_OKCANCEL: return {kOk, kCancel};
        case 2: return {kAbort, kRetry, kIgnore};
        case MB_YESNOCANCEL: return {kYes, kNo, kCancel};
        case MB_YESNO: return {kYes, kNo};
        case 5: return {kRetry, kCancel};
        default: return {kOk};
    }
}

QMessageBox::Icon IconOf(UINT type) {
    switch (type & kIconMask) {
        case MB_ICONERROR: return QMessageBox::Critical;
        case MB_ICONQUESTION: return QMessageBox::Question;
        case MB_ICONWARNING: return QMessageBox::Warning;
        case MB_ICONINFORMATION: return QMessageBox::Information;
        default: return QMessageBox::NoIcon;
    }
}

// Qt reads a filter's patterns from the last parentheses, separated by spaces.
QString NameFilter(const std::pair<std::string, std::string>& filter) {
    QString patterns = QString::fromStdString(filter.second);
    // "Bitmap" with "*.bmp;*.dib" becomes "Bitmap (*.bmp *.dib)".
    patterns.replace(';', ' ');
    return QString::fromStdString(filter.first) + " (" + patterns + ")";
}

// The file list's dates in the program's language: the model itself writes them in the system's.
class JapaneseDates : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;
    // Only the displayed text of the date column is replaced; other roles and columns pass
    // through. The index belongs to this proxy, so it is mapped to the file model before the date
    // is asked for.
    QVariant data(const QModelIndex& index, int role) const override {
        auto* files = qobject_cast<QFileSystemModel*>(sourceModel());
        if (files && role == Qt::DisplayRole && index.column() == kDateColumn)
            return QLocale().toString(files->lastModified(mapToSource(index)), QLocale::ShortFormat);
        return QIdentityProxyModel::data(index, role);
    }

private:
    static constexpr int kDateColumn = 3;
};

// Every column of the list and every place of the side bar shown whole, dates as Japanese dates.
void FitFileDialog(QFileDialog& dialog) {
    dialog.setProxyModel(new JapaneseDates(&dialog));
    // The list and side bar are found by the object names Qt's own dialog gives them; if one is
    // not found, its adjustment is skipped.
    if (auto* list = dialog.findChild<QTreeView*>("treeView")) {
        list->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
        // A stretched last section would ignore its resize mode and fill the remaining width.
        list->header()->setStretchLastSection(false);
    }
    int sidebarWidth = 0;
    if (auto* sidebar = dialog.findChild<QListView*>("sidebar")) {
        sidebarWidth = sidebar->sizeHintForColumn(0) + 2 * sidebar->frameWidth() + 16;
        sidebar->setMinimumWidth(sidebarWidth);
    }
    const QFontMetrics metrics(dialog.font());
    // Room for the side bar plus 64 letters M, and for 28 text lines; a larger size is kept. With
    // a 138 pixel side bar and a 10 pixel M the width is at least 778.
    dialog.resize(std::max(dialog.width(), sidebarWidth + metrics.horizontalAdvance(QString(64, QChar('M')))),
                  std::max(dialog.height(), metrics.height() * 28));
}

}  // namespace

core::ModalId QtBackend::OpenMessageBox(const core::MessageBoxRequest& request) {
    core::ModalId id = 0;
    Guarded([&] {
        auto* box = new QMessageBox;
        box->setWindowTitle(QString::fromStdString(request.caption));
        // Otherwise Qt guesses the format, and text that looks like HTML would be shown as rich
        // text.
        box->setTextFormat(Qt::PlainText);
        box->setText(QString::fromStdString(request.text));
        box->setIcon(IconOf(request.type));
        std::vector<BoxButton> buttons = ButtonsOf(request.type);
        for (const BoxButton& b : buttons) box->addButton(b.button)->setText(QString::fromUtf8(b.text));
        box->setDefaultButton(buttons.front().button);
        box->setWindowFlag(Qt::WindowStaysOnTopHint, request.onTop);
        // Must come before the connection, because the handler captures the id by value.
        id = AddModal(box, request.owner);
        QObject::connect(box, &QMessageBox::buttonClicked, [this, id, box, buttons](QAbstractButton* clicked) {
            QMessageBox::StandardButton standard = box->standardButton(clicked);
            auto it =
                std::find_if(buttons.begin(), buttons.end(), [&](const BoxButton& b) { return b.button == standard; });
            if (it != buttons.end()) Answer(id, it->id);
        });
    });
    return id;
}

core::ModalId QtBackend::OpenFileDialog(const core::FileDialogRequest& request) {
    core::ModalId id = 0;
    Guarded([&] {
        auto* dialog = new QFileDialog;
        // Set before the other properties, as Qt asks for this option. FitFileDialog also depends
        // on it, since a native dialog has none of the widgets it adjusts.
        dialog->setOption(QFileDialog::DontUseNativeDialog);
        dialog->setOption(QFileDialog::DontConfirmOverwrite);
        dialog->setOption(QFileDialog::HideNameFilterDetails);
        // Also accepts a name that does not exist yet.
        dialog->setFileMode(QFileDialog::AnyFile);
        dialog->setAcceptMode(request.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
        dialog->setWindowTitle(QString::fromStdString(request.title));
        QStringList filters;
        for (const auto& f : request.filters) filters << NameFilter(f);
        dialog->setNameFilters(filters);
        // The request counts filters from 1: with three filters, 2 selects filters[1], while 0 or
        // 4 leaves Qt's choice.
        if (request.filterIndex >= 1 && request.filterIndex <= static_cast<DWORD>(filters.size()))
            dialog->selectNameFilter(filters[static_cast<int>(request.filterIndex) - 1]);
        // Without a proposed file the dialog starts in the user's home, not the program's folder.
        QFileInfo initial(QString::fromStdString(request.initialPath));
        if (request.initialPath.empty()) {
            dialog->setDirectory(QDir::homePath());
        } else if (initial.isDir()) {
            dialog->setDirectory(initial.absoluteFilePath());
        } else {
            // A file path is split: its folder is opened and its name is proposed in it.
            dialog->setDirectory(initial.absolutePath());
            dialog->selectFile(initial.fileName());
        }
        dialog->setWindowFlag(Qt::WindowStaysOnTopHint, request.onTop);
        FitFileDialog(*dialog);
        id = AddModal(dialog, request.owner);
        QObject::connect(dialog, &QFileDialog::finished, [this, id, dialog, filters](int accepted) {
            core::FileDialogResult result;
            QStringList chosen = dialog->selectedFiles();
            if (accepted && !chosen.isEmpty()) {
                result.path = chosen.front().toStdString();
                // Back to counting from 1; a filter that is not found gives -1, which is raised to
                // 0 and reported as 1.
                result.filterIndex =
                    static_cast<DWORD>(std::max<qsizetype>(filters.indexOf(dialog->selectedNameFilter()), 0) + 1);
            }
            // Cancelling is answered too, with 0 and an empty path, and so is an acceptance that
            // yields no path.
            Answer(id, accepted && !result.path.empty() ? 1 : 0, result);
        });
    });
    return id;
}

}  // namespace win32::qt
