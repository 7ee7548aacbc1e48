#pragma once
// A window's commands, one row each: its menu tree, its toolbar and (in the
// main window) command enabling all read the window's table, so adding a
// command is one row.
#include <map>
#include <span>

class QAction;
class QMenu;
class frmMain;

namespace commands {

// The selection an item waits for: command enabling turns it on only while
// that list counts as selected; Always items are left to their own code.
enum class Needs { Always, Artist, Track };

// A toolbar button; index 0 for none. The slots between buttons are
// separators.
struct Tool {
    int index = 0;
    const char *tooltip = nullptr;
    const char *picture = nullptr;   // in the program's own toolbar set
};

// One menu item of a window, with everything that hangs on it.
template <class Window>
struct Row {
    const char *name;
    const char *caption;      // "-" for a separator
    const char *shortcut;
    const char *parent;       // "" for the menu bar
    QAction *Window::*item = nullptr;        // the window's member for it, when it has one
    void (Window::*run)() = nullptr;         // its handler
    Tool tool = {};
    Needs enabled = Needs::Always;           // the item and its button
    Needs shown = Needs::Always;             // the item, and the buttons of the items under it
    QMenu *Window::*menu = nullptr;          // set for a submenu: the window's member for it

    bool separator() const { return caption[0] == '-' && caption[1] == 0; }
};
using Command = Row<frmMain>;

// The rows with a toolbar button, by the button's index; the indexes
// between two buttons are separators.
template <class Window>
std::map<int, const Row<Window> *> toolbar(std::span<const Row<Window>> rows)
{
    std::map<int, const Row<Window> *> buttons;
    for (const Row<Window> &r : rows)
        if (r.tool.index)
            buttons[r.tool.index] = &r;
    return buttons;
}

// The main window's menu tree in its order.
std::span<const Command> mainWindow();

// The controls besides menu items and toolbar buttons that command enabling
// governs, by the same rules.
struct Control {
    const char *name;
    Needs enabled = Needs::Always;
    Needs shown = Needs::Always;
};
std::span<const Control> mainControls();

} // namespace commands
