#pragma once

#include <QString>

namespace pixaro {

// A packaged program carries its own Qt, plugins and fonts in this folder beside itself
// (package/make_folder.sh, package/windows/make_folder.sh make it). Each system's folder has a
// name of its own, so that one medium can carry both programs side by side.
#ifdef _WIN32
inline constexpr char PrivateRuntimeName[] = "pixaro-runtime-windows";
#else
inline constexpr char PrivateRuntimeName[] = "pixaro-runtime";
#endif

// Before the application object exists: when the program's folder holds its private runtime,
// Qt takes plugins from there alone, never from a Qt installed on the system. Gives the
// runtime's folder, or an empty text for a program that uses the system's Qt.
QString UsePrivateRuntime();

// After: the fonts the runtime carries of families the system lacks become the program's own,
// without a font cache written.
void AddPrivateFonts(const QString& runtime);

}  // namespace pixaro
