/*
 * Gathers the window's design, texts, commands and slide-show lengths into JSON for the page,
 * reading them from the catalogue's tables and constants. WindowData is the root and nests what
 * Controls, CommandData and Texts build. Keys are translated from the toolkit's names to the
 * browser's by ToBrowserKey, which also runs at compile time, so that a key without a translation
 * stops the build rather than going missing in the page. SlideShowData stands apart, because it
 * depends on the content folder's file.
 */
#include "web/export/PageData.h"

#include <QJsonArray>
#include <utility>

#include "catalogue/Commands.h"
#include "catalogue/FitRect.h"
#include "catalogue/Numbering.h"
#include "catalogue/WindowDesign.h"
#include "output/CopyPicture.h"
#include "web/export/PagePicture.h"

namespace pixaro::web {

namespace {

QString Text(std::string_view utf8) {
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

// Place and size are present for each control, while "text" and "name" are left out when the
// design has none. A reader of the JSON must therefore expect either key to be absent.
QJsonObject Control(const design::ControlDesign& control) {
    QJsonObject json{{"left", control.Left},
                     {"top", control.Top},
                     {"width", control.Width},
                     {"height", control.Height}};
    if (!control.Caption.empty()) json["text"] = Text(control.Caption);
    if (!control.AccessibleName.empty()) json["name"] = Text(control.AccessibleName);
    return json;
}

// A command's control under the command's name, which a label-button's element has as its id.
std::pair<QString, QJsonValue> CommandControl(Command command) {
    const CommandDesign& row = DesignOf(command);
    return {Text(row.Name), Control(*row.Control)};
}

// The keys of this object are partly fixed words and partly command names taken from the table, so
// renaming a command there renames its entry here. The commands listed need a control in their
// table row, since CommandControl dereferences it unchecked.
QJsonObject Controls() {
    return {{"caption", Control(design::CaptionLabel)},
            {"counter", Control(design::CounterLabel)},
            CommandControl(Command::First),
            CommandControl(Command::Previous),
            CommandControl(Command::Next),
            CommandControl(Command::Last),
            CommandControl(Command::Info),
            CommandControl(Command::Print),
            CommandControl(Command::Copy),
            CommandControl(Command::OrderForm),
            {"marquee", Control(design::PrizeMarquee)},
            {"zoomHint", Control(design::ZoomHint)},
            {"prizeArea", Control(design::PrizeArea)},
            {"list", Control(design::PictureList)}};
}

// "%1" and "%2" stay in the texts as placeholders, to be filled in by whoever reads the data. The
// info lines stay an array, one element a line.
QJsonObject Texts() {
    QJsonArray info;
    for (std::string_view line : design::InfoLines) info.append(Text(line));
    return {{"notFound", Text(design::NotFoundText)},
            {"counter", "%1" + Text(CounterSeparator) + "%2"},
            {"listEntry", Text(ListEntryPrefix) + "%1"},
            {"prizeEntry", Text(PrizeEntryText)},
            {"previewName", Text(design::Preview.AccessibleName)},
            {"listName", Text(design::PictureList.AccessibleName)},
            {"previewHint", Text(design::PreviewHint)},
            {"info", info},
            {"infoCaption", Text(design::InfoCaption)},
            {"noPicture", QString::fromUtf8(NoPictureText)},
            {"noPictureCaption", QString::fromUtf8(NoPictureCaption)},
            {"fullScreenAnnouncement", Text(design::FullScreenAnnouncement)},
            {"slideLength", Text(design::SlideLengthText)},
            // The page's own control for full screen, for screens without F11.
            {"fullScreenControl", QStringLiteral("Vollbild")}};
}

// The page leaves out Exit with its keys: a tab has none, and Ctrl+W is the tab's own close.
constexpr bool PageOffers(const CommandDesign& row) { return row.Id != Command::Exit; }

// A key of the command table, in the toolkit's portable text, as a browser's KeyboardEvent names
// it. Ctrl+letter is the letter in lower case with Ctrl held; any other sign is itself. Empty: a
// key the page cannot name.
struct BrowserKey {
    // A view into a string literal or into the command table's own text, never into a temporary,
    // so it stays valid after ToBrowserKey returns.
    std::string_view Key;
    bool Ctrl = false;
};

// Strips a leading "Ctrl+" and translates what remains: "Ctrl+C" gives {"c", true}, "PgDown" gives
// {"PageDown", false}, and "+" stays "+" because it is a single sign. Ctrl is the only modifier
// understood; a name such as "Shift+F1" matches nothing and gives an empty key.
constexpr BrowserKey ToBrowserKey(std::string_view portable) {
    constexpr std::string_view ctrl = "Ctrl+";
    const bool held = portable.starts_with(ctrl);
    const std::string_view name = held ? portable.substr(ctrl.size()) : portable;
    // Picks the lower-case letter by position as a one-character view, without building a string:
    // 'C' - 'A' is 2, and the alphabet holds "c" there. A letter without Ctrl is put in lower case
    // too.
    if (name.size() == 1 && name[0] >= 'A' && name[0] <= 'Z')
        return {std::string_view("abcdefghijklmnopqrstuvwxyz").substr(name[0] - 'A', 1), held};
    if (name.size() == 1) return {name, held};
    // Return and Enter are one key to a browser.
    constexpr std::pair<std::string_view, std::string_view> named[]{
        {"Left", "ArrowLeft"}, {"Right", "ArrowRight"}, {"Up", "ArrowUp"},    {"Down", "ArrowDown"},
        {"Return", "Enter"},   {"Enter", "Enter"},      {"Escape", "Escape"}, {"F1", "F1"},
        {"F11", "F11"},        {"Space", " "},          {"Home", "Home"},     {"End", "End"},
        {"PgUp", "PageUp"},    {"PgDown", "PageDown"}};
    // The comparison is exact, including case, so a new key in the command table needs its toolkit
    // spelling added to this list.
    for (const auto& [toolkit, browser] : named)
        if (name == toolkit) return {browser, held};
    return {};
}

// Walks the table as CommandData does, skipping the commands that PageOffers refuses and the empty
// key slots. The two must keep the same conditions, or a key could reach the page with an empty
// name.
constexpr bool PageNamesEveryKey() {
    for (const CommandDesign& row : Commands)
        if (PageOffers(row))
            for (const std::string_view& key : row.Keys)
                if (!key.empty() && ToBrowserKey(key).Key.empty()) return false;
    return true;
}
static_assert(PageNamesEveryKey(), "every key of a command the page offers has a browser name");

// The command table in its order, which decides the command a shared key runs.
QJsonArray CommandData() {
    QJsonArray commands;
    for (const CommandDesign& row : Commands) {
        if (!PageOffers(row)) continue;
        QJsonArray keys;
        for (std::string_view portable : row.Keys) {
            if (portable.empty()) continue;
            const BrowserKey key = ToBrowserKey(portable);
            const QJsonObject json{{"key", Text(key.Key)}, {"ctrl", key.Ctrl}};
            // Two toolkit keys can become one browser key: "Return" and "Enter" both give "Enter"
            // without Ctrl, and the second is dropped here. Comparing whole objects keeps a letter
            // with Ctrl apart from the same letter without it.
            if (!keys.contains(json)) keys.append(json);
        }
        commands.append(QJsonObject{
            {"name", Text(row.Name)}, {"keys", keys}, {"when", KeysWorkName(row.When)}});
    }
    return commands;
}

}  // namespace

QJsonObject WindowData() {
    return {{"title", Text(design::WindowTitle)},
            {"stage", QJsonObject{{"width", design::StageWidth}, {"height", design::StageHeight}}},
            {"previewBox", Control(design::Preview)},
            {"page",
             QJsonObject{
                 {"width", PrintBoxWidth}, {"height", PrintBoxHeight}, {"margin", PrintMargin}}},
            {"panStep", design::PanStep},
            {"splashWindow",
             QJsonObject{{"width", design::SplashWidth}, {"height", design::SplashHeight}}},
            {"splashMilliseconds", design::SplashTimeMs},
            {"marqueeMilliseconds", design::MarqueeIntervalMs},
            {"fullScreenCaptionMilliseconds", design::FullScreenCaptionMs},
            {"fullScreenFadeMilliseconds", design::FullScreenFadeMs},
            {"controls", Controls()},
            {"commands", CommandData()},
            {"texts", Texts()}};
}

// Without a file the default length applies and "byItself" is false. With one, the show starts by
// itself whatever length the file holds.
QJsonObject SlideShowData(const std::optional<SlideShowSetting>& file) {
    QJsonArray lengths;
    for (const int seconds : SlideLengths) lengths.append(seconds);
    return {{"lengths", lengths},
            {"seconds", file ? file->Seconds : DefaultSlide},
            {"byItself", file.has_value()}};
}

QString KeysWorkName(KeysWork when) {
    // There is no default label, so a compiler that checks switches can point out a new enumerator
    // that has no name here. The empty string at the end is reached only by a value outside the
    // cases.
    switch (when) {
        case KeysWork::WhileControlShows:
            return QStringLiteral("whileControlShows");
        case KeysWork::WhileEnlarged:
            return QStringLiteral("whileEnlarged");
        case KeysWork::WhilePictureShows:
            return QStringLiteral("whilePictureShows");
        case KeysWork::Always:
            return QStringLiteral("always");
        case KeysWork::InFullScreen:
            return QStringLiteral("inFullScreen");
        case KeysWork::Everywhere:
            return QStringLiteral("everywhere");
    }
    return {};
}

}  // namespace pixaro::web
