#pragma once
// The program's Japanese fonts, or the nearest this machine has: the fixed-pitch editor
// font ("ＭＳ ゴシック") and the proportional dialog font ("ＭＳ Ｐゴシック").

#include <QFont>

namespace pakrun {

QFont FixedJapaneseFont(int nPointSize);
QFont ProportionalJapaneseFont(int nPointSize);

} // namespace pakrun
