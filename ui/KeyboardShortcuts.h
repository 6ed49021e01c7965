#pragma once

#include <QString>
#include <functional>
#include <utility>
#include <vector>

#include "catalogue/Commands.h"

class QShortcut;
class QWidget;

namespace pixaro {

// The keyboard's way to the commands, one shortcut per key of the command table's rows that
// belong to one window. In the main window the list keeps the focus and every key it uses: a
// key that only works in zoom (up and down) is taken from the list only while zoom lasts.
class KeyboardShortcuts {
  public:
    // Whether a command can run now, and running it.
    using Available = std::function<bool(Command)>;
    using Run = std::function<void(Command)>;

    // The rows whose keys `window` binds.
    enum class Keys { OfTheWindow, OfFullScreen };

    KeyboardShortcuts(QWidget& window, Keys keys, Available available, Run run);

    // To be called when zoom begins or ends.
    void FollowZoom(bool enlarged);

  private:
    struct Key {
        QShortcut* Shortcut;
        // The key's commands in table order; the first available runs.
        std::vector<Command> Commands;
    };
    void Press(const Key& key) const;

    Available available_;
    Run run_;
    std::vector<Key> keys_;
};

}  // namespace pixaro
