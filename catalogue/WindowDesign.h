#pragma once

// The main window's design as plain data: where each control sits, what it reads and what a
// screen reader calls it, and the window's fixed texts and times. The window builds itself
// from it, and the web page is laid out from the same values.
#include <array>
#include <string_view>

namespace pixaro::design {

// The main window's client area and the preview's box in its normal view: the sizes a
// content folder's pictures are made for.
inline constexpr int StageWidth = 640;
inline constexpr int StageHeight = 480;
inline constexpr int PreviewBoxWidth = 338;
inline constexpr int PreviewBoxHeight = 456;

// A control's place and size in window pixels, its caption and its accessible name.
struct ControlDesign {
    int Left = 0;
    int Top = 0;
    int Width = 0;
    int Height = 0;
    std::string_view Caption = {};
    std::string_view AccessibleName = {};
};

inline constexpr std::string_view WindowTitle = "Pixaro";

// Until the first picture is shown the caption and the counter read as what they are for.
inline constexpr ControlDesign CaptionLabel{72, 456, 201, 17, "Beschr"};
inline constexpr ControlDesign CounterLabel{8, 456, 49, 17, "BildNr"};
inline constexpr ControlDesign InfoButton{8, 296, 65, 33, "Info", "Info"};
inline constexpr ControlDesign FirstButton{16, 256, 57, 33, "<<", "Erstes Bild"};
inline constexpr ControlDesign LastButton{200, 256, 57, 33, ">>", "Letztes Bild"};
inline constexpr ControlDesign PreviousButton{80, 256, 57, 33, "<", "Vorheriges Bild"};
inline constexpr ControlDesign NextButton{136, 256, 57, 33, ">", "Nächstes Bild"};
inline constexpr ControlDesign CopyButton{8, 376, 65, 33, "Copy", "Kopieren"};
inline constexpr ControlDesign ExitButton{8, 416, 65, 33, "Exit", "Beenden"};
inline constexpr ControlDesign PrintButton{8, 336, 65, 33, "Print", "Drucken"};
inline constexpr ControlDesign OrderFormLink{8, 8, 72, 13, "BESTLLG.TXT"};
// The marquee's caption turns every tick; its name stays put.
inline constexpr ControlDesign PrizeMarquee{
    16, 120, 225, 22, "Für Gewinnspiel hier klicken...     ", "Für Gewinnspiel hier klicken..."};
inline constexpr ControlDesign ZoomHint{
    48, 226, 177, 33, "Zum Vergrößern und Verschieben auf das große Bild doppelklicken!"};
inline constexpr ControlDesign PrizeArea{8, 40, 257, 201, {}, "Gewinnspiel"};
inline constexpr ControlDesign Preview{276,           11, PreviewBoxWidth, PreviewBoxHeight, {},
                                       "Bildvorschau"};
inline constexpr ControlDesign PictureList{80, 296, 177, 153, {}, "Bildauswahl"};
inline constexpr int ListItemHeight = 13;

inline constexpr std::string_view PreviewHint =
    "Zum Vergrößern und Verschieben auf dieses Bild doppelklicken!";
inline constexpr std::string_view NotFoundText = "Bild nicht gefunden!";
// What a screen reader says of the preview: %1 the counter, %2 the file's name or NotFoundText.
inline constexpr std::string_view PreviewDescription = "Bild %1: %2";
inline constexpr std::string_view InfoCaption = "Info";
inline constexpr std::array<std::string_view, 4> InfoLines = {
    "Sie können mit den Buttons '<' und '>' jeweils ein Bild vor bzw. zurück blättern.",
    "Durch einen Doppelklick auf die 'Bildvorschau' können Sie das gewählte Bild in "
    "Originalgröße betrachten.",
    "Bei gedrückter Maustaste läßt es sich dann so verschieben, daß auch Bereiche des Bildes "
    "außerhalb des Anzeigefeldesbetrachtet werden können.",
    "Ein erneuter Doppelklick verkleinert das Bild wieder."};

// Full screen and the slide show: what a screen reader hears of each picture (%1 its number,
// %2 the count, %3 its name or NotFoundText), the slide length shown after + and - (%1), why
// the screen saver is held off, and how long the caption stays before it fades.
inline constexpr std::string_view FullScreenAnnouncement = "Bild %1 von %2: %3";
inline constexpr std::string_view SlideLengthText = "Diashow: %1 s";
inline constexpr std::string_view SlideShowRunning = "Diashow";
inline constexpr int FullScreenCaptionMs = 2000;
inline constexpr int FullScreenFadeMs = 400;

inline constexpr int MarqueeIntervalMs = 100;
inline constexpr int SplashTimeMs = 3000;
inline constexpr int SplashWidth = 320;
inline constexpr int SplashHeight = 240;
// How far an arrow key pans in zoom, in window pixels.
inline constexpr int PanStep = 40;

}  // namespace pixaro::design
