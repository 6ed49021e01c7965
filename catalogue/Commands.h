#pragma once

// The viewer's commands, each once: the control that runs it, its keys, when and where its keys
// work and whether zoom hides its control. The window, its keyboard, its accessibility and the web
// page are made from this table, and the README's key table is checked against it.
#include <array>
#include <cstddef>
#include <string_view>

#include "catalogue/WindowDesign.h"

namespace pixaro {

enum class Command {
    First,
    Previous,
    Next,
    Last,
    Info,
    Print,
    Copy,
    Exit,
    OrderForm,
    PrizeGame,
    Zoom,
    LeaveZoom,
    PanLeft,
    PanRight,
    PanUp,
    PanDown,
    FullScreen,
    SlideShow,
    FullScreenFirst,
    FullScreenPrevious,
    FullScreenNext,
    FullScreenLast,
    LeaveFullScreen,
    LongerSlides,
    ShorterSlides,
};

// When a command's keys run it.
enum class KeysWork {
    WhileControlShows,  // as a click on its control would: not while the control is hidden
    WhileEnlarged,      // only in zoom
    WhilePictureShows,  // while a picture is on show or enlarged: there is something to enlarge
    Always,
    InFullScreen,  // the full-screen view's own keys
    Everywhere,    // in the window and in the full-screen view
};

// What the pointer does on the command's control to run it.
enum class Gesture { Click, DoubleClick, AnyRelease };

struct CommandDesign {
    Command Id;
    // The command's name in the web page's data and elements.
    std::string_view Name;
    // The control that runs it, and how; null for keys only.
    const design::ControlDesign* Control;
    Gesture RunBy;
    // Key names in the toolkit's portable text ("Ctrl+P"); empty: none.
    std::array<std::string_view, 2> Keys;
    KeysWork When;
    // Zoom hides the control, and shows it again when it ends.
    bool HiddenInZoom;
    // What the key does, as the README's key table says it.
    std::string_view KeyHelp;
};

// clang-format off
inline constexpr std::array<CommandDesign, 25> Commands{{
    {Command::First,     "first",     &design::FirstButton,    Gesture::Click,       {},                    KeysWork::WhileControlShows, true,  {}},
    {Command::Previous,  "previous",  &design::PreviousButton, Gesture::Click,       {"Left"},              KeysWork::WhileControlShows, true,  "the label-button \"<\""},
    {Command::Next,      "next",      &design::NextButton,     Gesture::Click,       {"Right"},             KeysWork::WhileControlShows, true,  "the label-button \">\""},
    {Command::Last,      "last",      &design::LastButton,     Gesture::Click,       {},                    KeysWork::WhileControlShows, true,  {}},
    {Command::Info,      "info",      &design::InfoButton,     Gesture::Click,       {"F1"},                KeysWork::WhileControlShows, true,  "Info"},
    {Command::Print,     "print",     &design::PrintButton,    Gesture::Click,       {"Ctrl+P"},            KeysWork::WhileControlShows, true,  "Print"},
    {Command::Copy,      "copy",      &design::CopyButton,     Gesture::Click,       {"Ctrl+S"},            KeysWork::WhileControlShows, true,  "Copy"},
    {Command::Exit,      "exit",      &design::ExitButton,     Gesture::Click,       {"Ctrl+W", "Ctrl+F4"}, KeysWork::Always,            true,  "Exit (as do the desktop's own keys, such as Alt+F4)"},
    {Command::OrderForm, "orderForm", &design::OrderFormLink,  Gesture::Click,       {},                    KeysWork::WhileControlShows, false, {}},
    {Command::PrizeGame, "prize",     &design::PrizeArea,      Gesture::AnyRelease,  {},                    KeysWork::WhileControlShows, false, {}},
    {Command::Zoom,      "zoom",      &design::Preview,        Gesture::DoubleClick, {"Return", "Enter"},   KeysWork::WhilePictureShows, false, "enlarge the shown picture to its natural size, and back"},
    {Command::LeaveZoom, "leaveZoom", nullptr,                 Gesture::Click,       {"Escape"},            KeysWork::WhileEnlarged,     false, "back to the normal view"},
    {Command::PanLeft,   "panLeft",   nullptr,                 Gesture::Click,       {"Left"},              KeysWork::WhileEnlarged,     false, "move the picture, as dragging it does"},
    {Command::PanRight,  "panRight",  nullptr,                 Gesture::Click,       {"Right"},             KeysWork::WhileEnlarged,     false, "move the picture, as dragging it does"},
    {Command::PanUp,     "panUp",     nullptr,                 Gesture::Click,       {"Up"},                KeysWork::WhileEnlarged,     false, "move the picture, as dragging it does"},
    {Command::PanDown,   "panDown",   nullptr,                 Gesture::Click,       {"Down"},              KeysWork::WhileEnlarged,     false, "move the picture, as dragging it does"},
    {Command::FullScreen, "fullScreen", nullptr,               Gesture::Click,       {"F11"},               KeysWork::Everywhere,        false, "full screen (also Ctrl and a double-click on the picture), and back"},
    {Command::SlideShow, "slideShow", nullptr,                 Gesture::Click,       {"Space"},             KeysWork::Everywhere,        false, "start the slide show in full screen, and stop it"},
    {Command::FullScreenFirst, "fullScreenFirst", nullptr,     Gesture::Click,       {"Home"},              KeysWork::InFullScreen,      false, "the first picture"},
    {Command::FullScreenPrevious, "fullScreenPrevious", nullptr, Gesture::Click,     {"Left", "PgUp"},      KeysWork::InFullScreen,      false, "the picture before"},
    {Command::FullScreenNext, "fullScreenNext", nullptr,       Gesture::Click,       {"Right", "PgDown"},   KeysWork::InFullScreen,      false, "the next picture"},
    {Command::FullScreenLast, "fullScreenLast", nullptr,       Gesture::Click,       {"End"},               KeysWork::InFullScreen,      false, "the last picture"},
    {Command::LeaveFullScreen, "leaveFullScreen", nullptr,     Gesture::Click,       {"Escape"},            KeysWork::InFullScreen,      false, "back to the window, on the same picture"},
    {Command::LongerSlides, "longerSlides", nullptr,           Gesture::Click,       {"+"},                 KeysWork::InFullScreen,      false, "each slide longer"},
    {Command::ShorterSlides, "shorterSlides", nullptr,         Gesture::Click,       {"-"},                 KeysWork::InFullScreen,      false, "each slide shorter"},
}};
// clang-format on

constexpr bool InCommandOrder() {
    for (std::size_t row = 0; row < Commands.size(); ++row)
        if (static_cast<std::size_t>(Commands[row].Id) != row) return false;
    return true;
}
static_assert(InCommandOrder(), "one row per command, in the enumeration's order");

constexpr const CommandDesign& DesignOf(Command command) {
    return Commands[static_cast<std::size_t>(command)];
}

}  // namespace pixaro
