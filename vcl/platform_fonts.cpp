#include "platform_fonts.h"

#include <QFont>
#include <QFontDatabase>
#include <QStringList>

namespace vcl {

void InstallFontSubstitutions() {
  // A Song/Ming face first: it has the same square, thin strokes as SimSun
  // and the same one-em advance per Chinese character.
  QStringList song = {"SimSun", "NSimSun", "AR PL UMing CN", "AR PL UMing TW", "AR PL UMing HK",
                      "Noto Serif CJK SC", "Source Han Serif SC"};
  // Then whatever else can show Simplified Chinese, so the texts never turn
  // into empty boxes on a machine that has some other CJK font.
  for (const QString& family : QFontDatabase::families(QFontDatabase::SimplifiedChinese)) {
    if (!song.contains(family)) song << family;
  }
  QFont::insertSubstitutions(QString::fromUtf8(kSongFont), song);
  QFont::insertSubstitutions(QStringLiteral("SimSun"), song.mid(2));

  QStringList sans = {"Microsoft Sans Serif", "DejaVu Sans", "Liberation Sans", "Noto Sans", "FreeSans",
                      "Nimbus Sans"};
  // Region names read from the data file show in the window's sans font
  // (the city box has no font of its own), so it needs CJK fallbacks too.
  sans << song;
  QFont::insertSubstitutions(QString::fromLatin1(kSansFont), sans);
}

}  // namespace vcl
