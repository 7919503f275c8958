// The menu bar built from the core's menu. Qt binds no shortcut: the texts after a tab only show
// the keys, which reach the core as key messages and its accelerator table.
#include <QMenu>

#include <string>

#include "platform/qt/qt_hosts.h"

namespace win32::qt {

namespace {

// Mirrors a core HMENU tree into a QMenuBar. BuildMenuBar empties the bar and walks the top level,
// and FillMenu recurses into the popups. Both read entries through ItemAt, and a triggered command
// entry passes its id to the caller's function. States are read only while building, so later
// changes need another build.
constexpr int kMaxDepth = 16;

struct Item {
    UINT state;
    WORD id;
    QString text;
    HMENU popup;
};

Item ItemAt(HMENU menu, int position) {
    UINT p = static_cast<UINT>(position);
    Item item{GetMenuState(menu, p, MF_BYPOSITION),
              static_cast<WORD>(GetMenuItemID(menu, position)),
              {},
              GetSubMenu(menu, position)};
    // The first call only measures. The buffer has one more character for the terminating zero,
    // and the resize cuts the text to what was copied.
    int length = GetMenuStringA(menu, p, nullptr, 0, MF_BYPOSITION);
    std::string text(static_cast<std::size_t>(std::max(length, 0)) + 1, '\0');
    text.resize(
        static_cast<std::size_t>(GetMenuStringA(menu, p, text.data(), static_cast<int>(text.size()), MF_BYPOSITION)));
    item.text = QString::fromStdString(text);
    return item;
}

QAction* CommandAction(QWidget* parent, const Item& item, const std::function<void(WORD)>& command) {
    auto* action = new QAction(item.text, parent);
    action->setEnabled(!(item.state & (MF_GRAYED | MF_DISABLED)));
    action->setCheckable((item.state & MF_CHECKED) != 0);
    action->setChecked((item.state & MF_CHECKED) != 0);
    WORD id = item.id;
    QObject::connect(action, &QAction::triggered, [command, id] { command(id); });
    return action;
}

void FillMenu(QMenu* target, HMENU menu, const std::function<void(WORD)>& command, int depth) {
    // The bar passes depth 1, so popups fill at depths 1 to 15 and stay empty at 16; this also
    // ends a menu that contains itself.
    if (depth >= kMaxDepth) return;
    for (int i = 0, n = GetMenuItemCount(menu); i < n; ++i) {
        Item item = ItemAt(menu, i);
        // Tested before the separator: Win32 keeps a popup's item count in the state's high byte,
        // so 8 items would look like MF_SEPARATOR, 0x800.
        if (item.popup) {
            QMenu* sub = target->addMenu(item.text);
            sub->setEnabled(!(item.state & (MF_GRAYED | MF_DISABLED)));
            FillMenu(sub, item.popup, command, depth + 1);
        } else if (item.state & MF_SEPARATOR) {
            target->addSeparator();
        } else {
            target->addAction(CommandAction(target, item, command));
        }
    }
}

}  // namespace

void BuildMenuBar(QMenuBar* bar, HMENU menu, const std::function<void(WORD)>& command) {
    bar->clear();
    for (int i = 0, n = GetMenuItemCount(menu); i < n; ++i) {
        Item item = ItemAt(menu, i);
        if (item.popup) {
            QMenu* sub = bar->addMenu(item.text);
            sub->setEnabled(!(item.state & (MF_GRAYED | MF_DISABLED)));
            FillMenu(sub, item.popup, command, 1);
        } else if (!(item.state & MF_SEPARATOR)) {
            bar->addAction(CommandAction(bar, item, command));
        }
    }
}

}  // namespace win32::qt
