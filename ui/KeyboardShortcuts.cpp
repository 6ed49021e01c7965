/*
 * Binds the command table's keys to one window and picks the command that a pressed key runs. The
 * constructor gathers the rows for its window into keys_, one shortcut per key sequence, then
 * connects them; an activated shortcut goes through Press to the first available command.
 * FollowZoom only switches shortcuts on and off.
 */
#include "ui/KeyboardShortcuts.h"

#include <QKeySequence>
#include <QShortcut>
#include <QWidget>
#include <algorithm>

#include "ui/DefaultErrorDialog.h"

namespace pixaro {

namespace {

// A key shared with a command that also works outside zoom gives false, so its shortcut stays
// enabled.
bool OnlyWhileEnlarged(const std::vector<Command>& commands) {
    return std::all_of(commands.begin(), commands.end(), [](Command command) {
        return DesignOf(command).When == KeysWork::WhileEnlarged;
    });
}

bool BelongsTo(const CommandDesign& row, KeyboardShortcuts::Keys keys) {
    if (row.When == KeysWork::Everywhere) return true;
    return (row.When == KeysWork::InFullScreen) == (keys == KeyboardShortcuts::Keys::OfFullScreen);
}

}  // namespace

KeyboardShortcuts::KeyboardShortcuts(QWidget& window, Keys keys, Available available, Run run)
    : available_(std::move(available)), run_(std::move(run)) {
    for (const CommandDesign& row : Commands) {
        if (!BelongsTo(row, keys)) continue;
        for (std::string_view name : row.Keys) {
            if (name.empty()) continue;
            const QKeySequence sequence = QKeySequence::fromString(
                QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size())),
                QKeySequence::PortableText);
            // Rows with the same key must share one shortcut: Qt treats two enabled ones in a
            // window as ambiguous and activates neither normally.
            auto known = std::find_if(keys_.begin(), keys_.end(), [&](const Key& key) {
                return key.Shortcut->key() == sequence;
            });
            if (known == keys_.end())
                known = keys_.insert(keys_.end(), Key{new QShortcut(sequence, &window), {}});
            known->Commands.push_back(row.Id);
        }
    }
    // Connected only once the list is complete, since the handlers find their key by its index.
    for (std::size_t index = 0; index < keys_.size(); ++index) {
        QObject::connect(keys_[index].Shortcut, &QShortcut::activated, keys_[index].Shortcut,
                         [this, index] { HandleEvent([&] { Press(keys_[index]); }); });
    }
    FollowZoom(false);
}

void KeyboardShortcuts::FollowZoom(bool enlarged) {
    for (const Key& key : keys_)
        key.Shortcut->setEnabled(enlarged || !OnlyWhileEnlarged(key.Commands));
}

void KeyboardShortcuts::Press(const Key& key) const {
    for (Command command : key.Commands) {
        // Table order decides between commands on one key; if none is available the press does
        // nothing.
        if (!available_(command)) continue;
        run_(command);
        return;
    }
}

}  // namespace pixaro
