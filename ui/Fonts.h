// The window's fonts carry their Windows names; fontconfig does not map those by itself.
#pragma once

#include <string_view>

namespace zembro {

// The font names the window and the options dialog use, as Windows names them.
inline constexpr std::u16string_view kFontGothic = u"ＭＳ ゴシック";
inline constexpr std::u16string_view kFontPGothic = u"ＭＳ Ｐゴシック";
inline constexpr std::u16string_view kFontMincho = u"ＭＳ 明朝";

// Maps the MS font names to the IPA fonts: ＭＳ ゴシック and MS Gothic to IPAGothic,
// ＭＳ Ｐゴシック to IPAPGothic, ＭＳ 明朝 to IPAMincho. Safe to call more than once.
void RegisterFontSubstitutions();

} // namespace zembro
