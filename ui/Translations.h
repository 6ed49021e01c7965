#pragma once

#include <QString>

namespace pixaro {

// The folder of the system's toolkit translations; a packaged program carries its own in its
// private runtime's "translations" folder.
QString ToolkitTranslationsFolder();

// Makes every dialog, button and tooltip the toolkit draws speak German, whatever the
// desktop's language: loads the toolkit's German translations from `folder` and makes German
// the default locale. False when the translations are not there; the dialogs then stay in
// the toolkit's own English.
bool InstallGermanTranslations(const QString& folder);

}  // namespace pixaro
