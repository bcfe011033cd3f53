// qt_translations: Qt's own texts (the file dialog's "Look in", "File name", "Save", "Cancel")
// in the language of the system's locale, so that the dialogs speak as the window does.
//
// The catalogues come with Debian's qt6-translations-l10n; without them, or for a language they
// lack, Qt's texts stay English. Call on the GUI thread, once a QApplication exists.
#pragma once

namespace cipin::gui {

// install_qt_translations: loads Qt's catalogue for QLocale::system() from Qt's translations
// folder and installs it in the application; false when there is none to load.
bool install_qt_translations();

}  // namespace cipin::gui
