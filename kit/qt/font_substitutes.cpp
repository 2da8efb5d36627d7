#include "kit/qt/font_substitutes.h"

#include <QFont>
#include <QFontDatabase>
#include <QStringList>

namespace kit::qt {
namespace {

struct Substitute {
  const char* asked;
  const char* drawnAfter;
};

// The program's face and the free one drawn after it (Debian's
// fonts-comic-neue). Without this, fontconfig's nearest match is a
// calligraphic italic or DejaVu Sans.
constexpr Substitute SUBSTITUTES[] = {{"Comic Sans MS", "Comic Neue"}};

}  // namespace

void substituteMissingFaces() {
  // NOTE: hasFamily also answers true for a fontconfig alias of the family,
  // so the installed families are looked at instead.
  const QStringList installed = QFontDatabase::families();
  for (const Substitute& substitute : SUBSTITUTES) {
    const QString asked = QString::fromLatin1(substitute.asked);
    const QString instead = QString::fromLatin1(substitute.drawnAfter);
    if (!installed.contains(asked, Qt::CaseInsensitive) &&
        installed.contains(instead, Qt::CaseInsensitive))
      QFont::insertSubstitution(asked, instead);
  }
}

}  // namespace kit::qt
