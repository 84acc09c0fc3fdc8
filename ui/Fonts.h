// The window's fonts carry their Windows names; fontconfig does not map those by itself.
#pragma once

#include <QString>
#include <string_view>
#include <vector>

namespace zembro {

// The font names the window and the options dialog use, as Windows names them.
inline constexpr std::u16string_view kFontGothic = u"ＭＳ ゴシック";
inline constexpr std::u16string_view kFontPGothic = u"ＭＳ Ｐゴシック";
inline constexpr std::u16string_view kFontMincho = u"ＭＳ 明朝";

// Maps the MS font names to the IPA fonts: ＭＳ ゴシック and MS Gothic to IPAGothic,
// ＭＳ Ｐゴシック to IPAPGothic, ＭＳ 明朝 to IPAMincho. Safe to call more than once.
// When the IPA font of a name is missing too, that name falls back as EnsureFontFallback says.
void RegisterFontSubstitutions();

// What the fallback choice knows of one installed family.
struct FontFamilyFacts {
    QString family;
    bool hasJapanese = false;  // has kana and kanji glyphs of its own
    bool isMonospaced = false; // one advance for every ASCII character, two for a full-width one
};

// The first family that is monospaced and has Japanese glyphs, else the first monospaced one;
// empty when there is none. The columns of the source box line up only in such a font.
QString ChooseFallbackFamily(const std::vector<FontFamilyFacts>& families);

// The installed families, measured: Qt's fixed-pitch flag says no for IPAGothic, so the
// advances are compared instead. Measuring every family takes a while; only a missing font
// asks for it.
std::vector<FontFamilyFacts> InstalledFontFamilies();

// True when the family, or one of the substitutes registered for it, is installed.
bool IsFontFamilyAvailable(const QString& family);

// When neither the family nor its substitutes are installed, the fallback of
// ChooseFallbackFamily becomes its substitute, so a font of that name draws in it.
void EnsureFontFallback(const QString& family);

} // namespace zembro
