// The window's fonts carry their Windows names; fontconfig does not map those by itself.
#pragma once

namespace zembro {

// Maps the MS font names to the IPA fonts: ＭＳ ゴシック and MS Gothic to IPAGothic,
// ＭＳ Ｐゴシック to IPAPGothic, ＭＳ 明朝 to IPAMincho. Safe to call more than once.
void RegisterFontSubstitutions();

} // namespace zembro
