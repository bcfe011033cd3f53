#include "gui/qt_translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace cipin::gui {

bool install_qt_translations() {
  // Owned by the application, which keeps using it until it goes.
  auto* translator = new QTranslator(QCoreApplication::instance());
  if (!translator->load(QLocale::system(), QStringLiteral("qt"), QStringLiteral("_"),
                        QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    delete translator;
    return false;
  }
  return QCoreApplication::installTranslator(translator);
}

}  // namespace cipin::gui
