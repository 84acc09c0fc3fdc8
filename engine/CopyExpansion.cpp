#include "engine/CopyExpansion.h"

#include "engine/CompilerSource.h"
#include "platform/ByteScan.h"
#include "platform/Cp932.h"
#include "platform/Program.h"
#include "platform/TextRules.h"

#include <algorithm>
#include <array>
#include <map>
#include <set>
#include <utility>

namespace zembro::copybook {

namespace {

// Columns 8 to 72 of a fixed-format line: 65 bytes after the indicator (as the reader cuts).
constexpr std::size_t kProgramTextBytes = 65;

using platform::IsBlankOrTab;

std::u16string_view Trim(std::u16string_view text) {
    return platform::TrimBlanks(text, platform::Blanks::SpaceAndTab);
}

std::u16string Upper(std::u16string_view text) {
    return platform::AsciiUpperCopy(text);
}

bool IsWord(std::u16string_view text, std::u16string_view upperWord) {
    return platform::EqualsAsciiNoCase(text, upperWord);
}

// Whether text starts with word in any letter case.
bool StartsNoCase(std::u16string_view text, std::u16string_view upperWord) {
    return text.size() >= upperWord.size() &&
           platform::EqualsAsciiNoCase(text.substr(0, upperWord.size()), upperWord);
}
// The same for code page 932 bytes; word is ASCII.
bool StartsNoCase(std::string_view bytes, std::u16string_view upperWord) {
    if (bytes.size() < upperWord.size()) {
        return false;
    }
    for (std::size_t i = 0; i < upperWord.size(); ++i) {
        if (static_cast<unsigned char>(platform::AsciiUpper(bytes[i])) != upperWord[i]) {
            return false;
        }
    }
    return true;
}

// ---- The reference format: what of a line is program text ----

enum class CutKind {
    Ignored,      // no program text: blank, comment, directive, ruler, a line the reader rejects
    Text,         // program text that starts anew
    Continuation, // program text that continues the previous line's
};

struct CutLine {
    CutKind kind = CutKind::Ignored;
    std::u16string text;
};

// The reader's directives: >>SOURCE FORMAT switches the format.
bool ReadDirective(std::u16string_view text, bool& freeFormat) {
    const std::u16string upper = Upper(Trim(text));
    if (!upper.starts_with(u">>") && !upper.starts_with(u"$SET")) {
        return false;
    }
    if (upper.find(u"SOURCE") != std::u16string::npos) {
        if (upper.find(u"FREE") != std::u16string::npos) {
            freeFormat = true;
        } else if (upper.find(u"FIXED") != std::u16string::npos) {
            freeFormat = false;
        }
    }
    return true;
}

// Cuts a line as the compiler source reader does (CompilerSource.cpp).
CutLine Cut(std::u16string_view line, std::int32_t indicatorColumn, bool& freeFormat) {
    CutLine cut;
    if (line == platform::RulerText) {
        return cut;
    }
    const std::u16string expanded = compiler::ExpandTabs(line);
    if (freeFormat) {
        const std::u16string_view trimmed = Trim(expanded);
        const bool loadHeader = line.starts_with(u"*") && line.ends_with(u" *******");
        if (trimmed.empty() || trimmed.starts_with(u"*>") || loadHeader ||
            ReadDirective(trimmed, freeFormat)) {
            return cut;
        }
        cut.kind = CutKind::Text;
        cut.text = expanded;
        return cut;
    }
    const std::size_t indicator = static_cast<std::size_t>(std::max(indicatorColumn, 1)) - 1;
    const std::u16string_view fromIndicator =
        compiler::SliceColumns(expanded, indicator, indicator + 1 + kProgramTextBytes);
    if (Trim(fromIndicator).empty()) {
        return cut;
    }
    const char16_t mark = fromIndicator[0];
    if (mark == u'*' || mark == u'/' || mark == u'D' || mark == u'd' ||
        ReadDirective(fromIndicator, freeFormat)) {
        return cut;
    }
    if (mark != u' ' && mark != u'-') {
        return cut; // the reader rejects the line itself
    }
    cut.kind = mark == u'-' ? CutKind::Continuation : CutKind::Text;
    cut.text = compiler::SliceColumns(expanded, indicator + 1, indicator + 1 + kProgramTextBytes);
    return cut;
}

// The quote of a literal that text leaves open, 0 when none.
char16_t OpenQuote(std::u16string_view text) {
    char16_t quote = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t ch = text[i];
        if (quote != 0) {
            if (ch == quote) {
                if (i + 1 < text.size() && text[i + 1] == quote) {
                    ++i;
                } else {
                    quote = 0;
                }
            }
        } else if (ch == u'\'' || ch == u'"') {
            quote = ch;
        } else if (ch == u'*' && i + 1 < text.size() && text[i + 1] == u'>') {
            break;
        }
    }
    return quote;
}

// Joins a continuation line's text to the text it continues, as the reader does: a continued
// literal goes on after the quote that opens the continuation, a word with its first character.
void JoinContinuation(std::u16string& text, std::u16string_view more) {
    const char16_t quote = OpenQuote(text);
    text.resize(
        platform::TrimTrailingBlanks(std::u16string_view(text), platform::Blanks::SpaceAndTab)
            .size());
    std::u16string_view rest = Trim(more);
    if (quote != 0 && !rest.empty() && rest[0] == quote) {
        rest.remove_prefix(1);
    }
    text += rest;
}

// ---- Text words ----

enum class TokenKind { Word, Literal, Open, Close, Period, PseudoDelim };

struct Token {
    TokenKind kind = TokenKind::Word;
    std::u16string text;
    std::u16string gap;   // the blanks and separators written before it
    bool original = true; // as read: no replacement made it
};

bool EndsWordAt(std::u16string_view text, std::size_t i) {
    const char16_t ch = text[i];
    const bool blankNext = i + 1 == text.size() || IsBlankOrTab(text[i + 1]);
    return IsBlankOrTab(ch) || ch == u'(' || ch == u')' || ch == u'\'' || ch == u'"' ||
           ((ch == u'.' || ch == u',' || ch == u';') && blankNext) ||
           (ch == u'=' && i + 1 < text.size() && text[i + 1] == u'=') ||
           (ch == u'*' && i + 1 < text.size() && text[i + 1] == u'>');
}

// A literal's prefix: X"..", N"..", NX"..", Z"..", G"..", B"..".
bool IsLiteralPrefix(std::u16string_view word) {
    const std::u16string upper = Upper(word);
    return upper == u"X" || upper == u"N" || upper == u"NX" || upper == u"Z" || upper == u"G" ||
           upper == u"B" || upper == u"BX" || upper == u"H";
}

// The end of the literal that opens at text[i] (a quote): after its closing quote, or the end.
std::size_t LiteralEnd(std::u16string_view text, std::size_t i) {
    const char16_t quote = text[i];
    for (++i; i < text.size(); ++i) {
        if (text[i] == quote) {
            if (i + 1 < text.size() && text[i + 1] == quote) {
                ++i;
            } else {
                return i + 1;
            }
        }
    }
    return text.size();
}

std::vector<Token> Tokenize(std::u16string_view text) {
    std::vector<Token> tokens;
    std::u16string gap;
    std::size_t i = 0;
    const std::size_t n = text.size();
    const auto add = [&](TokenKind kind, std::size_t begin, std::size_t end) {
        tokens.push_back(
            Token{kind, std::u16string(text.substr(begin, end - begin)), std::move(gap), true});
        gap.clear();
    };
    while (i < n) {
        const char16_t ch = text[i];
        const bool blankNext = i + 1 == n || IsBlankOrTab(text[i + 1]);
        if (IsBlankOrTab(ch) || ((ch == u',' || ch == u';') && blankNext)) {
            gap += ch;
            ++i;
        } else if (ch == u'*' && i + 1 < n && text[i + 1] == u'>') {
            break;
        } else if (ch == u'\'' || ch == u'"') {
            const std::size_t end = LiteralEnd(text, i);
            add(TokenKind::Literal, i, end);
            i = end;
        } else if (ch == u'=' && i + 1 < n && text[i + 1] == u'=') {
            add(TokenKind::PseudoDelim, i, i + 2);
            i += 2;
        } else if (ch == u'(' || ch == u')') {
            add(ch == u'(' ? TokenKind::Open : TokenKind::Close, i, i + 1);
            ++i;
        } else if (ch == u'.' && blankNext) {
            add(TokenKind::Period, i, i + 1);
            ++i;
        } else {
            std::size_t end = i + 1;
            while (end < n && !EndsWordAt(text, end)) {
                ++end;
            }
            if (end < n && (text[end] == u'\'' || text[end] == u'"') &&
                IsLiteralPrefix(text.substr(i, end - i))) {
                const std::size_t literalEnd = LiteralEnd(text, end);
                add(TokenKind::Literal, i, literalEnd);
                i = literalEnd;
            } else {
                add(TokenKind::Word, i, end);
                i = end;
            }
        }
    }
    return tokens;
}

bool SameWord(const Token& a, const Token& b) {
    if (a.kind != b.kind) {
        return false;
    }
    return a.kind == TokenKind::Word ? platform::EqualsAsciiNoCase(std::u16string_view(a.text),
                                                                   std::u16string_view(b.text))
                                     : a.text == b.text;
}

// ---- REPLACING and REPLACE ----

enum class PairMode { Whole, Leading, Trailing, Tag };

struct ReplacingPair {
    PairMode mode = PairMode::Whole;
    std::vector<Token> from;
    std::vector<Token> to;
};

using Pairs = std::vector<ReplacingPair>;

// What a REPLACE statement does to the pairs in force (COBOL 2014 keeps them as a stack).
enum class ReplaceAction {
    Set,     // REPLACE pairs: these pairs alone
    Also,    // REPLACE ALSO pairs: these before those in force
    Off,     // REPLACE OFF: none
    LastOff, // REPLACE LAST OFF: those before the last REPLACE ALSO
};

struct ReplaceStatement {
    ReplaceAction action = ReplaceAction::Set;
    Pairs pairs;
};

std::u16string JoinedText(const std::vector<Token>& tokens) {
    std::u16string text;
    for (const Token& token : tokens) {
        if (!text.empty() && !token.gap.empty()) {
            text += u' ';
        }
        text += token.text;
    }
    return text;
}

bool IsTag(const std::vector<Token>& from) {
    return from.size() == 1 && from[0].kind == TokenKind::Word && from[0].text.size() > 2 &&
           from[0].text.front() == u':' && from[0].text.back() == u':';
}

// Replaces every occurrence of tag (any letter case) inside word by by; whether any was.
bool ReplaceTag(std::u16string& word, std::u16string_view tag, std::u16string_view by) {
    bool replaced = false;
    std::size_t from = 0;
    while (from + tag.size() <= word.size()) {
        if (platform::EqualsAsciiNoCase(std::u16string_view(word).substr(from, tag.size()), tag)) {
            word.replace(from, tag.size(), by);
            from += by.size();
            replaced = true;
        } else {
            ++from;
        }
    }
    return replaced;
}

// ---- The stream of a file's text ----

enum class ItemType {
    Token,   // a text word
    Break,   // the end of a line
    Replace, // a REPLACE statement: the pairs that hold from here (none: REPLACE OFF)
};

struct Item {
    ItemType type = ItemType::Token;
    Token token;
    LineOrigin origin;
    // Break: the line as read; how many words its text had (-1: no program text, or a line the
    // reader judges itself); whether it continues the previous line.
    std::u16string raw;
    std::int32_t words = -1;
    bool continuation = false;
    std::shared_ptr<const ReplaceStatement> replace; // Replace
};

bool SameLine(const LineOrigin& a, const LineOrigin& b) {
    return a.copybook == b.copybook && a.line == b.line && a.sourceLine == b.sourceLine &&
           a.depth == b.depth;
}

// Applies pairs to the words of items (breaks and REPLACE marks stand between words but never
// stop a match: pseudo-text matches across line ends).
void ApplyPairs(std::vector<Item>& items, const Pairs& pairs) {
    if (pairs.empty()) {
        return;
    }
    std::vector<std::size_t> words;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (items[i].type == ItemType::Token) {
            words.push_back(i);
        }
    }
    std::vector<bool> dropped(items.size(), false);
    std::map<std::size_t, std::vector<Token>> inserted; // at the first word of each match
    for (std::size_t w = 0; w < words.size();) {
        bool matched = false;
        for (const ReplacingPair& pair : pairs) {
            Token& token = items[words[w]].token;
            if (pair.mode == PairMode::Whole) {
                if (pair.from.empty() || w + pair.from.size() > words.size()) {
                    continue;
                }
                bool same = true;
                for (std::size_t k = 0; k < pair.from.size() && same; ++k) {
                    same = SameWord(items[words[w + k]].token, pair.from[k]);
                }
                if (!same) {
                    continue;
                }
                std::vector<Token> by = pair.to;
                for (std::size_t k = 0; k < by.size(); ++k) {
                    by[k].original = false;
                    if (k == 0) {
                        by[k].gap = token.gap;
                    } else if (!by[k].gap.empty()) {
                        by[k].gap = u" ";
                    }
                }
                inserted[words[w]] = std::move(by);
                for (std::size_t k = 0; k < pair.from.size(); ++k) {
                    dropped[words[w + k]] = true;
                }
                w += pair.from.size();
                matched = true;
                break;
            }
            if (token.kind != TokenKind::Word || pair.from.size() != 1) {
                continue;
            }
            const std::u16string& part = pair.from[0].text;
            const std::u16string by = JoinedText(pair.to);
            const std::u16string_view text(token.text);
            bool done = false;
            if (pair.mode == PairMode::Tag) {
                done = ReplaceTag(token.text, part, by);
            } else if (text.size() >= part.size()) {
                const std::size_t at =
                    pair.mode == PairMode::Leading ? 0 : text.size() - part.size();
                if (platform::EqualsAsciiNoCase(text.substr(at, part.size()),
                                                std::u16string_view(part))) {
                    token.text.replace(at, part.size(), by);
                    done = true;
                }
            }
            if (done) {
                token.original = false;
                ++w;
                matched = true;
                break;
            }
        }
        if (!matched) {
            ++w;
        }
    }
    if (inserted.empty()) {
        return;
    }
    std::vector<Item> out;
    out.reserve(items.size());
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (const auto found = inserted.find(i); found != inserted.end()) {
            for (Token& token : found->second) {
                Item item;
                item.type = ItemType::Token;
                item.origin = items[i].origin;
                item.token = std::move(token);
                out.push_back(std::move(item));
            }
        }
        if (!dropped[i]) {
            out.push_back(std::move(items[i]));
        }
    }
    items = std::move(out);
}

// ---- Reading the statements ----

struct CopyStatement {
    CopybookName name;
    Pairs pairs;
};

std::u16string LiteralContents(std::u16string_view literal) {
    std::size_t quoteAt = 0;
    while (quoteAt < literal.size() && literal[quoteAt] != u'\'' && literal[quoteAt] != u'"') {
        ++quoteAt;
    }
    if (quoteAt == literal.size()) {
        return std::u16string(literal);
    }
    const char16_t quote = literal[quoteAt];
    std::u16string out;
    for (std::size_t i = quoteAt + 1; i < literal.size(); ++i) {
        if (literal[i] == quote) {
            if (i + 1 < literal.size() && literal[i + 1] == quote) {
                out += quote;
                ++i;
                continue;
            }
            break;
        }
        out += literal[i];
    }
    return out;
}

// One operand of REPLACING or REPLACE at tokens[i]: pseudo-text, or a word or literal (when
// pseudoOnly is false). Moves i past it.
bool ReadOperand(const std::vector<Token>& tokens, std::size_t& i, bool pseudoOnly,
                 std::vector<Token>& operand) {
    operand.clear();
    if (i >= tokens.size()) {
        return false;
    }
    if (tokens[i].kind == TokenKind::PseudoDelim) {
        for (++i; i < tokens.size(); ++i) {
            if (tokens[i].kind == TokenKind::PseudoDelim) {
                ++i;
                return true;
            }
            operand.push_back(tokens[i]);
        }
        return false;
    }
    if (pseudoOnly || (tokens[i].kind != TokenKind::Word && tokens[i].kind != TokenKind::Literal)) {
        return false;
    }
    operand.push_back(tokens[i++]);
    return true;
}

// The pairs from tokens[i] to the end.
bool ReadPairs(const std::vector<Token>& tokens, std::size_t i, bool pseudoOnly, Pairs& pairs) {
    while (i < tokens.size()) {
        ReplacingPair pair;
        if (tokens[i].kind == TokenKind::Word && IsWord(tokens[i].text, u"LEADING")) {
            pair.mode = PairMode::Leading;
            ++i;
        } else if (tokens[i].kind == TokenKind::Word && IsWord(tokens[i].text, u"TRAILING")) {
            pair.mode = PairMode::Trailing;
            ++i;
        }
        const bool partial = pair.mode != PairMode::Whole;
        if (!ReadOperand(tokens, i, pseudoOnly || partial, pair.from) || pair.from.empty() ||
            i >= tokens.size() || tokens[i].kind != TokenKind::Word ||
            !IsWord(tokens[i].text, u"BY")) {
            return false;
        }
        ++i;
        if (!ReadOperand(tokens, i, pseudoOnly || partial, pair.to)) {
            return false;
        }
        if (partial && (pair.from.size() != 1 || pair.from[0].kind != TokenKind::Word)) {
            return false;
        }
        if (pair.mode == PairMode::Whole && IsTag(pair.from)) {
            pair.mode = PairMode::Tag;
        }
        pairs.push_back(std::move(pair));
    }
    return !pairs.empty();
}

// COPY name [OF|IN library] [SUPPRESS [PRINTING]] [REPLACING ...], the word COPY first.
std::optional<CopyStatement> ReadCopyStatement(const std::vector<Token>& tokens) {
    CopyStatement statement;
    std::size_t i = 1;
    const auto readName = [&](std::u16string& into, bool* quoted) {
        if (i >= tokens.size() ||
            (tokens[i].kind != TokenKind::Word && tokens[i].kind != TokenKind::Literal)) {
            return false;
        }
        const bool literal = tokens[i].kind == TokenKind::Literal;
        into = literal ? LiteralContents(tokens[i].text) : tokens[i].text;
        if (quoted != nullptr) {
            *quoted = literal;
        }
        ++i;
        return !into.empty();
    };
    if (!readName(statement.name.name, &statement.name.quoted)) {
        return std::nullopt;
    }
    while (i < tokens.size()) {
        const Token& token = tokens[i];
        if (token.kind != TokenKind::Word) {
            return std::nullopt;
        }
        if (IsWord(token.text, u"OF") || IsWord(token.text, u"IN")) {
            ++i;
            if (!statement.name.library.empty() || !readName(statement.name.library, nullptr)) {
                return std::nullopt;
            }
        } else if (IsWord(token.text, u"SUPPRESS")) {
            ++i;
            if (i < tokens.size() && tokens[i].kind == TokenKind::Word &&
                IsWord(tokens[i].text, u"PRINTING")) {
                ++i;
            }
        } else if (IsWord(token.text, u"REPLACING")) {
            return ReadPairs(tokens, i + 1, false, statement.pairs)
                       ? std::optional<CopyStatement>(std::move(statement))
                       : std::nullopt;
        } else {
            return std::nullopt;
        }
    }
    return statement;
}

// REPLACE [ALSO] pairs, or REPLACE [LAST] OFF.
std::optional<ReplaceStatement> ReadReplaceStatement(const std::vector<Token>& tokens) {
    std::size_t i = 1;
    const auto wordAt = [&](std::size_t at, std::u16string_view word) {
        return at < tokens.size() && tokens[at].kind == TokenKind::Word &&
               IsWord(tokens[at].text, word);
    };
    ReplaceStatement statement;
    const bool last = wordAt(i, u"LAST");
    if (last) {
        ++i;
    }
    if (wordAt(i, u"OFF")) {
        statement.action = last ? ReplaceAction::LastOff : ReplaceAction::Off;
        return i + 1 == tokens.size() ? std::optional<ReplaceStatement>(statement) : std::nullopt;
    }
    if (last) {
        return std::nullopt;
    }
    if (wordAt(i, u"ALSO")) {
        statement.action = ReplaceAction::Also;
        ++i;
    }
    if (!ReadPairs(tokens, i, true, statement.pairs)) {
        return std::nullopt;
    }
    return statement;
}

} // namespace

// ---- The expander ----

struct CopyExpander::Impl {
    ExpansionOptions options;
    CopyLibrary& library;
    LineSink onLine;
    NoteSink onNote;
    bool freeFormat = false;

    // The copybooks read, once each: their lines, or why they could not be read.
    struct Book {
        std::string path;
        CopybookText text;
        std::uint64_t chars = 0;
    };
    std::vector<Book> books;
    std::map<std::string, std::size_t> bookAt;
    std::vector<std::string> paths;
    std::map<std::vector<std::string>, std::optional<std::string>> found;
    std::uint64_t copiedChars = 0;

    // The scan of one file's words, for COPY and REPLACE statements.
    struct Scan {
        std::vector<Item>* out = nullptr;
        std::int32_t depth = 0;
        std::int32_t copybook = -1;
        std::optional<std::string> folder; // of the file, searched first
        std::vector<std::string> chain;    // the copybooks being copied, outermost first
        enum class State { Text, Copy, Replace } state = State::Text;
        std::vector<Token> statement;
        bool pseudo = false;
        LineOrigin statementOrigin;
        std::u16string statementRaw;
        bool exec = false;
        // The word before DIVISION decides what follows, as for the reader: past PROCEDURE
        // DIVISION nothing more is data; in the identification and environment divisions a
        // COPY brings paragraphs, no data (so it is left as written, as the reader skips it).
        enum class Before { Other, Procedure, OutsideData, Data } before = Before::Other;
        bool procedure = false;
        bool outsideData = false;
    };

    // The line being gathered with its continuations (tokens wait until it is whole).
    struct Pending {
        bool open = false;
        std::u16string text;
        LineOrigin origin;
        std::vector<Item> breaks;
    };

    Scan top;
    Pending pending;
    std::int32_t lineNumber = 0;
    std::vector<Item> queue; // the top level's settled items, waiting for REPLACE
    // The REPLACE statements in force, the last one (REPLACE ALSO) at the back, and the pairs
    // they make together (the last one's first); null when none is.
    std::vector<std::shared_ptr<const ReplaceStatement>> replaceStack;
    std::shared_ptr<const Pairs> replacing;
    bool anyReplace = false;

    // The output stage: items to lines.
    struct Emit {
        bool open = false;
        LineOrigin origin;
        std::u16string text;
        std::int32_t words = 0;
        bool touched = false;
        bool headRaw = true;
        // Lines part of whose words went out already (before a copy), until their line end.
        std::vector<LineOrigin> parts;
    } emit;

    Impl(ExpansionOptions o, CopyLibrary& l, LineSink line, NoteSink note)
        : options(std::move(o)), library(l), onLine(std::move(line)), onNote(std::move(note)),
          freeFormat(options.freeFormat) {
        top.out = &queue;
        top.folder = options.sourceFolder;
    }

    void Note(const CopyNote& note) {
        if (onNote) {
            onNote(note);
        }
    }

    // ---- reading lines into items ----

    void ReadLine(Scan& scan, Pending& open, std::u16string_view raw, const LineOrigin& origin) {
        const CutLine cut = Cut(raw, options.indicatorColumn, freeFormat);
        Item lineBreak;
        lineBreak.type = ItemType::Break;
        lineBreak.origin = origin;
        lineBreak.raw.assign(raw);
        if (cut.kind == CutKind::Continuation && open.open) {
            JoinContinuation(open.text, cut.text);
            lineBreak.continuation = true;
            open.breaks.push_back(std::move(lineBreak));
            return;
        }
        if (cut.kind == CutKind::Ignored && open.open) {
            open.breaks.push_back(std::move(lineBreak)); // a comment among continuations
            return;
        }
        CloseLine(scan, open);
        if (cut.kind == CutKind::Ignored || cut.kind == CutKind::Continuation) {
            // A continuation with nothing before it: the reader judges it alone.
            Push(scan, std::move(lineBreak));
            return;
        }
        open.open = true;
        open.text = cut.text;
        open.origin = origin;
        open.breaks.push_back(std::move(lineBreak));
    }

    // The gathered line's words, then its line ends.
    void CloseLine(Scan& scan, Pending& open) {
        if (!open.open) {
            return;
        }
        open.open = false;
        std::vector<Token> tokens = Tokenize(open.text);
        open.breaks.front().words = static_cast<std::int32_t>(tokens.size());
        for (Token& token : tokens) {
            Item item;
            item.type = ItemType::Token;
            item.origin = open.origin;
            item.raw = open.breaks.front().raw;
            item.token = std::move(token);
            Push(scan, std::move(item));
        }
        for (Item& lineBreak : open.breaks) {
            Push(scan, std::move(lineBreak));
        }
        open.breaks.clear();
        open.text.clear();
    }

    // ---- the statements ----

    void Push(Scan& scan, Item&& item) {
        if (item.type != ItemType::Token) {
            scan.out->push_back(std::move(item));
            return;
        }
        const Token& token = item.token;
        switch (scan.state) {
        case Scan::State::Text:
            if (token.kind == TokenKind::Word && !scan.exec && !scan.procedure) {
                const bool copy = IsWord(token.text, u"COPY");
                if ((copy && !scan.outsideData) || IsWord(token.text, u"REPLACE")) {
                    scan.state = copy ? Scan::State::Copy : Scan::State::Replace;
                    scan.statement.assign(1, token);
                    scan.pseudo = false;
                    scan.statementOrigin = item.origin;
                    scan.statementRaw = item.raw;
                    return;
                }
                if (IsWord(token.text, u"EXEC")) {
                    scan.exec = true;
                }
                if (scan.depth == 0 && IsWord(token.text, u"DIVISION")) {
                    scan.procedure = scan.before == Scan::Before::Procedure;
                    if (scan.before == Scan::Before::OutsideData) {
                        scan.outsideData = true;
                    } else if (scan.before == Scan::Before::Data) {
                        scan.outsideData = false;
                    }
                }
                scan.before = IsWord(token.text, u"PROCEDURE") ? Scan::Before::Procedure
                              : IsWord(token.text, u"IDENTIFICATION") ||
                                      IsWord(token.text, u"ID") ||
                                      IsWord(token.text, u"ENVIRONMENT")
                                  ? Scan::Before::OutsideData
                              : IsWord(token.text, u"DATA") ? Scan::Before::Data
                                                            : Scan::Before::Other;
            } else if (token.kind == TokenKind::Word && scan.exec &&
                       IsWord(token.text, u"END-EXEC")) {
                scan.exec = false;
            }
            scan.out->push_back(std::move(item));
            return;
        case Scan::State::Copy:
        case Scan::State::Replace:
            if (token.kind == TokenKind::PseudoDelim) {
                scan.pseudo = !scan.pseudo;
            } else if (token.kind == TokenKind::Period && !scan.pseudo) {
                EndStatement(scan);
                return;
            }
            scan.statement.push_back(token);
            return;
        }
    }

    void EndStatement(Scan& scan) {
        const bool copy = scan.state == Scan::State::Copy;
        scan.state = Scan::State::Text;
        if (copy) {
            Copy(scan);
            return;
        }
        std::optional<ReplaceStatement> replace = ReadReplaceStatement(scan.statement);
        if (!replace) {
            Malformed(scan);
            return;
        }
        Item mark;
        mark.type = ItemType::Replace;
        mark.origin = scan.statementOrigin;
        mark.replace = std::make_shared<const ReplaceStatement>(std::move(*replace));
        scan.out->push_back(std::move(mark));
    }

    void Malformed(const Scan& scan) {
        CopyNote note;
        note.origin = scan.statementOrigin;
        note.problem = CopyProblem::Malformed;
        note.raw = scan.statementRaw;
        Note(note);
    }

    // The folders a COPY of scan's file searches, in order.
    std::vector<std::string> SearchFolders(const Scan& scan) const {
        std::vector<std::string> folders;
        if (scan.folder) {
            folders.push_back(*scan.folder);
        }
        for (const std::string& folder : options.searchFolders) {
            folders.push_back(folder);
        }
        return folders;
    }

    std::size_t ReadBook(const std::string& path) {
        if (const auto at = bookAt.find(path); at != bookAt.end()) {
            return at->second;
        }
        Book book;
        book.path = path;
        book.text = library.Open(path);
        for (const std::u16string& line : book.text.lines) {
            book.chars += line.size() + 1;
        }
        books.push_back(std::move(book));
        bookAt.emplace(path, books.size() - 1);
        return books.size() - 1;
    }

    void Copy(Scan& scan) {
        const std::optional<CopyStatement> statement = ReadCopyStatement(scan.statement);
        if (!statement) {
            Malformed(scan);
            return;
        }
        CopyNote note;
        note.origin = scan.statementOrigin;
        note.name = statement->name;
        note.raw = scan.statementRaw;
        const std::vector<std::string> folders = SearchFolders(scan);
        const std::vector<std::string> candidates = CandidatePaths(statement->name, folders);
        auto known = found.find(candidates);
        if (known == found.end()) {
            known = found.emplace(candidates, library.Find(candidates)).first;
        }
        if (!known->second) {
            note.problem = CopyProblem::NotFound;
            note.searched = folders;
            Note(note);
            return;
        }
        const std::string& path = *known->second;
        note.detail = path;
        if (std::find(scan.chain.begin(), scan.chain.end(), path) != scan.chain.end()) {
            note.problem = CopyProblem::Recursive;
            Note(note);
            return;
        }
        if (scan.depth + 1 > kMaxCopyDepth) {
            note.problem = CopyProblem::TooDeep;
            Note(note);
            return;
        }
        const std::size_t at = ReadBook(path);
        const Book& book = books[at];
        if (!book.text.error.empty()) {
            note.problem = CopyProblem::Unreadable;
            note.detail = book.text.error;
            Note(note);
            return;
        }
        if (copiedChars > options.maxCopiedChars ||
            book.chars > options.maxCopiedChars - copiedChars) {
            note.problem = CopyProblem::TooMuchText;
            Note(note);
            return;
        }
        copiedChars += book.chars;
        auto index = std::find(paths.begin(), paths.end(), path);
        if (index == paths.end()) {
            paths.push_back(path);
            index = paths.end() - 1;
        }
        note.copybook = static_cast<std::int32_t>(index - paths.begin());
        Note(note);

        Scan inner;
        std::vector<Item> copied;
        inner.out = &copied;
        inner.depth = scan.depth + 1;
        inner.copybook = note.copybook;
        inner.folder = FolderOf(path);
        inner.chain = scan.chain;
        inner.chain.push_back(path);
        const std::int32_t sourceLine = scan.statementOrigin.sourceLine;
        Pending open;
        // The lines are copied out of the book: a nested COPY may read more books.
        const std::vector<std::u16string> lines = books[at].text.lines;
        const bool wasFree = freeFormat;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            ReadLine(inner, open, lines[i],
                     LineOrigin{note.copybook, static_cast<std::int32_t>(i) + 1, sourceLine,
                                inner.depth});
        }
        CloseLine(inner, open);
        if (inner.state != Scan::State::Text) {
            Malformed(inner);
        }
        freeFormat = wasFree; // a format directive holds within its copybook
        ApplyPairs(copied, statement->pairs);
        for (Item& item : copied) {
            scan.out->push_back(std::move(item));
        }
    }

    // ---- the top level ----

    // bytes: the line in code page 932 when the caller has them (the plain look reads those,
    // twice as many a step), else nothing.
    void AddLine(std::u16string_view line, const std::string_view* bytes) {
        ++lineNumber;
        const LineOrigin origin{-1, lineNumber, lineNumber, 0};
        if (pending.open) {
            // The gathered line is whole unless this line continues it.
            bool format = freeFormat;
            const CutKind kind = Cut(line, options.indicatorColumn, format).kind;
            if (kind != CutKind::Text) {
                ReadLine(top, pending, line, origin);
                Drain(false);
                return;
            }
            CloseLine(top, pending);
            Drain(false);
        }
        if (queue.empty() && !replacing && top.state == Scan::State::Text && !top.exec &&
            (top.procedure || (bytes != nullptr ? IsPlain(*bytes) : IsPlain(line)))) {
            // Most lines: out as read, without a copy.
            FlushEmit();
            emit.headRaw = true;
            onLine(LineForm::Raw, line, origin);
            return;
        }
        ReadLine(top, pending, line, origin);
        Drain(false);
    }

    // A line that holds no statement the expansion reads, no directive and nothing that
    // changes what the scan knows (no division header): it goes out as read. One pass that
    // stops only where the first two characters of one of those words stand. The line's code
    // page 932 bytes answer as its text does: an ASCII character is the same byte in both,
    // and no other decodes to one (a second byte that looks like a letter only makes a line
    // looked at word by word that needed no look).
    template <typename Char> static bool IsPlain(std::basic_string_view<Char> line) {
        // The first two characters of each word, in lower case (> and $ are so already).
        static constexpr std::array<platform::FoldedPair, 7> kStarts = {{{u'c', u'o'},
                                                                         {u'r', u'e'},
                                                                         {u'e', u'x'},
                                                                         {u'p', u'r'},
                                                                         {u'd', u'i'},
                                                                         {u'>', u'>'},
                                                                         {u'$', u's'}}};
        for (std::size_t i = platform::FindFoldedPair(line, 0, kStarts); i < line.size();
             i = platform::FindFoldedPair(line, i + 1, kStarts)) {
            if (BeginsWord(line.substr(i))) {
                return false;
            }
        }
        return true;
    }

    // Whether rest begins with COPY, REPLACE, EXEC, PROCEDURE, DIVISION, >> or $SET (any letter
    // case): each starts with a character of its own.
    template <typename Char> static bool BeginsWord(std::basic_string_view<Char> rest) {
        switch (platform::AsciiUpper(rest[0])) {
        case 'C':
            return StartsNoCase(rest, u"COPY");
        case 'R':
            return StartsNoCase(rest, u"REPLACE");
        case 'E':
            return StartsNoCase(rest, u"EXEC");
        case 'P':
            return StartsNoCase(rest, u"PROCEDURE");
        case 'D':
            return StartsNoCase(rest, u"DIVISION");
        case '>':
            return rest.size() >= 2 && rest[1] == '>';
        case '$':
            return StartsNoCase(rest, u"$SET");
        default:
            return false;
        }
    }

    void Finish() {
        CloseLine(top, pending);
        if (top.state != Scan::State::Text) {
            top.state = Scan::State::Text;
            Malformed(top);
        }
        Drain(true);
        FlushEmit();
    }

    // Settled items go out: under a REPLACE only at its end (another REPLACE, REPLACE OFF, or
    // the end of the source), since its pseudo-text may match across any number of lines.
    void Drain(bool atEnd) {
        if (top.state != Scan::State::Text && !atEnd) {
            return; // a statement is open: what follows it is not settled yet
        }
        std::size_t start = 0;
        for (std::size_t i = 0; i < queue.size(); ++i) {
            if (queue[i].type != ItemType::Replace) {
                continue;
            }
            Release(start, i);
            Enforce(queue[i].replace);
            start = i + 1;
        }
        if (replacing && !atEnd) {
            queue.erase(queue.begin(), queue.begin() + static_cast<std::ptrdiff_t>(start));
            return;
        }
        Release(start, queue.size());
        queue.clear();
    }

    void Enforce(const std::shared_ptr<const ReplaceStatement>& statement) {
        switch (statement->action) {
        case ReplaceAction::Set:
            replaceStack.assign(1, statement);
            break;
        case ReplaceAction::Also:
            replaceStack.push_back(statement);
            break;
        case ReplaceAction::Off:
            replaceStack.clear();
            break;
        case ReplaceAction::LastOff:
            if (!replaceStack.empty()) {
                replaceStack.pop_back();
            }
            break;
        }
        auto pairs = std::make_shared<Pairs>();
        for (auto it = replaceStack.rbegin(); it != replaceStack.rend(); ++it) {
            pairs->insert(pairs->end(), (*it)->pairs.begin(), (*it)->pairs.end());
        }
        replacing = pairs->empty() ? nullptr : std::shared_ptr<const Pairs>(std::move(pairs));
    }

    void Release(std::size_t begin, std::size_t end) {
        if (begin >= end) {
            return;
        }
        if (replacing) {
            std::vector<Item> part(std::make_move_iterator(queue.begin() + begin),
                                   std::make_move_iterator(queue.begin() + end));
            ApplyPairs(part, *replacing);
            for (Item& item : part) {
                EmitItem(std::move(item));
            }
            return;
        }
        for (std::size_t i = begin; i < end; ++i) {
            EmitItem(std::move(queue[i]));
        }
    }

    // ---- items to lines ----

    void Send(std::u16string text, LineForm form, const LineOrigin& origin) {
        onLine(form, text, origin);
    }

    // The words gathered so far, as a line of program text (a part of their line).
    void FlushEmit() {
        if (!emit.open) {
            return;
        }
        Send(std::move(emit.text), LineForm::ProgramText, emit.origin);
        if (!HasPart(emit.origin)) {
            emit.parts.push_back(emit.origin);
        }
        emit.open = false;
        emit.text.clear();
    }

    bool HasPart(const LineOrigin& origin) const {
        return std::any_of(emit.parts.begin(), emit.parts.end(),
                           [&](const LineOrigin& part) { return SameLine(part, origin); });
    }

    // Whether part of the line went out already; forgets it (its line ends now).
    bool TakePart(const LineOrigin& origin) {
        const auto at =
            std::find_if(emit.parts.begin(), emit.parts.end(),
                         [&](const LineOrigin& part) { return SameLine(part, origin); });
        if (at == emit.parts.end()) {
            return false;
        }
        emit.parts.erase(at);
        return true;
    }

    void EmitItem(Item&& item) {
        if (item.type == ItemType::Replace) {
            return;
        }
        if (item.type == ItemType::Token) {
            if (emit.open && !SameLine(emit.origin, item.origin)) {
                FlushEmit();
            }
            if (!emit.open) {
                emit.open = true;
                emit.origin = item.origin;
                emit.words = 0;
                emit.touched = HasPart(item.origin);
            }
            emit.text += item.token.gap;
            emit.text += item.token.text;
            if (item.token.original) {
                ++emit.words;
            } else {
                emit.touched = true;
            }
            return;
        }
        // A line end.
        if (emit.open && !SameLine(emit.origin, item.origin)) {
            FlushEmit();
        }
        if (item.continuation) {
            Send(emit.headRaw ? std::move(item.raw) : std::u16string(),
                 emit.headRaw ? LineForm::Raw : LineForm::ProgramText, item.origin);
            return;
        }
        if (item.words < 0) {
            // No program text (a comment between a line and its continuation too): the head
            // of the line it stands in decides how a continuation after it goes out.
            Send(std::move(item.raw), LineForm::Raw, item.origin);
            return;
        }
        const bool partDone = TakePart(item.origin);
        if (emit.open) {
            const bool intact = !emit.touched && emit.words == item.words && !partDone;
            emit.headRaw = intact;
            Send(intact ? std::move(item.raw) : std::move(emit.text),
                 intact ? LineForm::Raw : LineForm::ProgramText, item.origin);
            emit.open = false;
            emit.text.clear();
        } else if (item.words == 0) {
            emit.headRaw = true; // a line with no words (blank program text)
            Send(std::move(item.raw), LineForm::Raw, item.origin);
        } else {
            // Every word of the line went into a statement, or went out before a copy.
            emit.headRaw = false;
            if (!partDone) {
                Send(std::u16string(), LineForm::ProgramText, item.origin);
            }
        }
    }
};

CopyExpander::CopyExpander(ExpansionOptions options, CopyLibrary& library, LineSink onLine,
                           NoteSink onNote)
    : impl_(std::make_unique<Impl>(std::move(options), library, std::move(onLine),
                                   std::move(onNote))) {}

CopyExpander::~CopyExpander() = default;

void CopyExpander::AddLine(std::u16string_view line) {
    impl_->AddLine(line, nullptr);
}

void CopyExpander::AddLine(std::u16string_view line, std::string_view cp932) {
    impl_->AddLine(line, &cp932);
}

void CopyExpander::Finish() {
    impl_->Finish();
}

const std::vector<std::string>& CopyExpander::Copybooks() const {
    return impl_->paths;
}

Expansion ExpandCopies(const std::vector<std::u16string>& lines, const ExpansionOptions& options,
                       CopyLibrary& library) {
    Expansion expansion;
    CopyExpander expander(
        options, library,
        [&](LineForm form, std::u16string_view text, const LineOrigin& origin) {
            expansion.lines.push_back(ExpandedLine{std::u16string(text), form, origin});
        },
        [&](const CopyNote& note) { expansion.notes.push_back(note); });
    for (const std::u16string& line : lines) {
        expander.AddLine(line);
    }
    expander.Finish();
    expansion.copybooks = expander.Copybooks();
    return expansion;
}

std::vector<std::u16string> ExpandedWords(const Expansion& expansion,
                                          const ExpansionOptions& options) {
    std::vector<std::u16string> out;
    bool freeFormat = options.freeFormat;
    std::u16string open;
    bool hasOpen = false;
    const auto close = [&]() {
        if (!hasOpen) {
            return;
        }
        hasOpen = false;
        std::u16string words;
        for (const Token& token : Tokenize(open)) {
            if (!words.empty() && !token.gap.empty()) {
                words += u' ';
            }
            words += token.text;
        }
        if (!words.empty()) {
            out.push_back(std::move(words));
        }
    };
    for (const ExpandedLine& line : expansion.lines) {
        if (line.form == LineForm::ProgramText) {
            close();
            open = line.text;
            hasOpen = true;
            continue;
        }
        const CutLine cut = Cut(line.text, options.indicatorColumn, freeFormat);
        if (cut.kind == CutKind::Continuation && hasOpen) {
            JoinContinuation(open, cut.text);
        } else if (cut.kind != CutKind::Ignored) {
            close();
            open = cut.text;
            hasOpen = true;
        }
    }
    close();
    return out;
}

} // namespace zembro::copybook
