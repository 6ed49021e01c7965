#pragma once

// What the copy and print commands say to the user. In the copy reports %1 is the picture's
// path as built and %2 the chosen target.
namespace pixaro {

inline constexpr const char* CopyDialogTitle = "Kopieren nach";
inline constexpr const char* CopyReportCaption = "Info";
inline constexpr const char* CopySucceededReport = "%1 wurde nach %2 kopiert.";
inline constexpr const char* CopyFailedReport = "%1 konnte nicht nach %2 kopiert werden!";
// Copy with nothing on show.
inline constexpr const char* NoPictureText = "Bild konnte nicht gefunden werden!";
inline constexpr const char* NoPictureCaption = "Fehler";
inline constexpr const char* InvalidPrinterText = "Ausgewählter Drucker ist ungültig";
inline constexpr const char* NoDefaultPrinterText = "Zur Zeit ist kein Standard-Drucker gewählt";

}  // namespace pixaro
