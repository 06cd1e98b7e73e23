/*
 * Turns resource script text into a tree of MenuEntry values for tests. The Lexer hands out tokens
 * one at a time and drops comments and directive lines; the Parser holds a single look-ahead
 * token, scans for the wanted MENU header and then descends recursively, one block call per
 * nesting level. Identifiers are looked up in a name table that ParseDefines builds from header
 * text. ProgramMenu joins these steps for the real script and turns read and parse problems into
 * test failures, while ParseMenuScript reports through its error string.
 */
#include "tests/core/menu_script.h"

#include <gtest/gtest.h>

#include <cctype>
#include <charconv>
#include <fstream>
#include <sstream>

namespace zel::test {

namespace {

// A default-constructed token is End with empty text, which is what the lexer returns once the
// input is used up.
struct Token {
    enum Kind { Word, String, Comma, End } kind = End;
    std::string text;
};

class Lexer {
public:
    explicit Lexer(std::string_view s) : s_(s) {}

    // A word runs to the next space, comma or quote, so `IDM_A,` gives a word and then a comma.
    // Braces do not split words: `{` is seen as a block start only when it stands by itself.
    Token next() {
        skipSpace();
        if (i_ >= s_.size()) return {};
        const char c = s_[i_];
        if (c == ',') {
            ++i_;
            return {Token::Comma, ","};
        }
        if (c == '"') return string();
        size_t start = i_;
        while (i_ < s_.size() && !std::isspace(static_cast<unsigned char>(s_[i_])) && s_[i_] != ',' && s_[i_] != '"') ++i_;
        return {Token::Word, std::string(s_.substr(start, i_ - start))};
    }

    bool failed() const { return failed_; }

private:
    // Loops because a comment may be followed by more space or another comment. A '#' that opens a
    // line drops that whole line, so an #include yields no tokens; elsewhere '#' is part of a
    // word.
    void skipSpace() {
        while (i_ < s_.size()) {
            const char c = s_[i_];
            if (std::isspace(static_cast<unsigned char>(c))) {
                ++i_;
            } else if (s_.substr(i_, 2) == "//" || (c == '#' && atLineStart())) {
                while (i_ < s_.size() && s_[i_] != '\n') ++i_;
            } else if (s_.substr(i_, 2) == "/*") {
                const size_t end = s_.find("*/", i_ + 2);
                i_ = end == std::string_view::npos ? s_.size() : end + 2;
            } else {
                break;
            }
        }
    }

    // Walks back over blanks and tabs, so an indented directive still counts as one.
    bool atLineStart() const {
        for (size_t j = i_; j > 0; --j) {
            const char p = s_[j - 1];
            if (p == '\n') return true;
            if (p != ' ' && p != '\t') return false;
        }
        return true;
    }

    // The resource compiler's escapes: a doubled quote, and backslash sequences.
    Token string() {
        Token t{Token::String, {}};
        ++i_;
        while (i_ < s_.size()) {
            const char c = s_[i_++];
            if (c == '"') {
                // Two quotes in a row are one literal quote and the text goes on: `"say ""hi"""`
                // reads as say "hi". A single quote ends the token.
                if (i_ < s_.size() && s_[i_] == '"') {
                    t.text += '"';
                    ++i_;
                    continue;
                }
                return t;
            }
            if (c == '\\' && i_ < s_.size()) {
                const char e = s_[i_++];
                switch (e) {
                case 't': t.text += '\t'; break;
                case 'n': t.text += '\n'; break;
                case 'a': t.text += '\b'; break;  // the resource compiler's right-align mark
                case '\\': t.text += '\\'; break;
                case '"': t.text += '"'; break;
                // An unknown escape keeps its backslash, so `\q` stays two characters.
                default: t.text += '\\'; t.text += e; break;
                }
                continue;
            }
            t.text += c;
        }
        // The input ended inside the text. The token still carries what was read, and the flag
        // stays set for the parser to ask about.
        failed_ = true;
        return t;
    }

    // A view, not a copy: the script text must outlive the lexer.
    std::string_view s_;
    size_t i_ = 0;
    bool failed_ = false;
};

// The whole word must be a number that fits int32_t. 0x9C42 gives 40002, while `12L`, a lone `0x`
// and 0x80000000 give nullopt.
std::optional<int32_t> Number(std::string_view word) {
    int base = 10;
    if (word.size() > 2 && word[0] == '0' && (word[1] == 'x' || word[1] == 'X')) {
        word.remove_prefix(2);
        base = 16;
    }
    int32_t value = 0;
    const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), value, base);
    if (ec != std::errc() || end != word.data() + word.size()) return std::nullopt;
    return value;
}

std::optional<int32_t> Resolve(const std::string& word, const Defines& defines) {
    if (auto n = Number(word)) return n;
    if (auto it = defines.find(word); it != defines.end()) return it->second;
    return std::nullopt;
}

// The kind is tested too, so a quoted "END" is menu text and does not close a block.
bool IsBegin(const Token& t) { return t.kind == Token::Word && (t.text == "BEGIN" || t.text == "{"); }
bool IsEnd(const Token& t) { return t.kind == Token::Word && (t.text == "END" || t.text == "}"); }
bool IsWord(const Token& t, const char* w) { return t.kind == Token::Word && t.text == w; }

class Parser {
public:
    // Loads the first token, so tok_ is valid from the start. The defines and the error string are
    // held by reference and must outlive the parser.
    Parser(std::string_view script, const Defines& defines, std::string& error)
        : lex_(script), defines_(defines), error_(error) {
        advance();
    }

    std::optional<std::vector<MenuEntry>> menu(int32_t menuId) {
        Token previous;
        while (tok_.kind != Token::End) {
            // The header is recognised on its second word, hence the remembered previous token. A
            // name that does not resolve compares unequal to menuId, so menus of other ids are
            // passed over token by token.
            if (IsWord(tok_, "MENU") && previous.kind == Token::Word && Resolve(previous.text, defines_) == menuId) {
                advance();
                // Memory options may stand between the type and the block.
                while (tok_.kind == Token::Word && !IsBegin(tok_)) advance();
                return block();
            }
            previous = tok_;
            advance();
        }
        return fail("no MENU resource " + std::to_string(menuId));
    }

private:
    // Keeps the first reason, so a later one cannot hide it. The caller should pass in an empty
    // string. Returning nullopt lets a parse step report and leave in one statement.
    std::optional<std::vector<MenuEntry>> fail(std::string why) {
        if (error_.empty()) error_ = std::move(why);
        return std::nullopt;
    }

    void advance() { tok_ = lex_.next(); }

    // BEGIN entries END.
    std::optional<std::vector<MenuEntry>> block() {
        // On entry tok_ must be the block's BEGIN; on success it is the token after the matching
        // END, which is where the enclosing block carries on.
        if (!IsBegin(tok_)) return fail("BEGIN expected, found '" + tok_.text + "'");
        advance();
        std::vector<MenuEntry> entries;
        while (!IsEnd(tok_)) {
            // Past the end the lexer returns End again and again, so without this test the loop
            // could not stop on a missing END.
            if (tok_.kind == Token::End) return fail("END missing");
            if (IsWord(tok_, "POPUP")) {
                advance();
                if (tok_.kind != Token::String) return fail("POPUP text expected");
                MenuEntry e;
                e.kind = MenuEntry::Kind::Popup;
                e.text = tok_.text;
                advance();
                skipOptions();
                auto inner = block();
                // The inner block has already recorded its reason.
                if (!inner) return std::nullopt;
                e.entries = std::move(*inner);
                entries.push_back(std::move(e));
            } else if (IsWord(tok_, "MENUITEM")) {
                advance();
                MenuEntry e;
                if (IsWord(tok_, "SEPARATOR")) {
                    e.kind = MenuEntry::Kind::Separator;
                    advance();
                } else {
                    if (tok_.kind != Token::String) return fail("MENUITEM text expected");
                    e.text = tok_.text;
                    advance();
                    if (tok_.kind != Token::Comma) return fail("',' expected after \"" + e.text + "\"");
                    advance();
                    const auto id = Resolve(tok_.text, defines_);
                    if (!id) return fail("unknown identifier " + tok_.text);
                    e.id = *id;
                    advance();
                    // Options are read past and dropped: CHECKED or GRAYED leaves no trace in the
                    // entry.
                    skipOptions();
                }
                entries.push_back(std::move(e));
            } else {
                return fail("unexpected '" + tok_.text + "' in a menu");
            }
        }
        advance();
        // An unterminated text swallows the rest of the script, so inside a block another reason,
        // such as a missing comma, comes first. This catches one that was read as the look-ahead
        // after END.
        if (lex_.failed()) return fail("unterminated text");
        return entries;
    }

    // CHECKED, GRAYED and the like, each after a comma or a space.
    void skipOptions() {
        // Entries have no terminator, so the options end where the next entry or a block boundary
        // begins. A text or the end of the script stops the loop as well.
        while (tok_.kind == Token::Comma ||
               (tok_.kind == Token::Word && !IsBegin(tok_) && !IsEnd(tok_) && !IsWord(tok_, "MENUITEM") && !IsWord(tok_, "POPUP"))) {
            advance();
        }
    }

    Lexer lex_;
    const Defines& defines_;
    std::string& error_;
    Token tok_;
};

}  // namespace

Defines ParseDefines(std::string_view header) {
    Defines out;
    std::istringstream in{std::string(header)};
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string directive, name, value;
        // Just the first three words of a line count, so a trailing comment is ignored. Include
        // guards without a value and values that are not plain numbers are left out; a repeated
        // name takes the later number.
        if (!(words >> directive >> name >> value) || directive != "#define") continue;
        if (auto n = Number(value)) out[name] = *n;
    }
    return out;
}

std::optional<std::vector<MenuEntry>> ParseMenuScript(std::string_view script, const Defines& defines, int32_t menuId,
                                                      std::string& error) {
    return Parser(script, defines, error).menu(menuId);
}

std::string ReadSourceFile(const char* relativePath) {
    std::ifstream in(std::string(ZEL_SOURCE_ROOT) + "/" + relativePath, std::ios::binary);
    std::ostringstream all;
    all << in.rdbuf();
    // A failed open leaves the stream in a failed state. An empty file gives the same empty
    // string, so callers treat both as unreadable.
    return in ? all.str() : std::string();
}

std::vector<MenuEntry> ProgramMenu(int32_t menuId) {
    const std::string script = ReadSourceFile("resources/zelkovar.rc");
    if (script.empty()) {
        ADD_FAILURE() << "cannot read resources/zelkovar.rc under " << ZEL_SOURCE_ROOT;
        return {};
    }
    Defines defines;
    for (const char* header : {"resources/command_ids.h", "resources/resource_ids.h"}) {
        const std::string text = ReadSourceFile(header);
        // Records the failure but goes on, so the identifiers that can no longer be resolved show
        // up in the parse error too.
        if (text.empty()) ADD_FAILURE() << "cannot read " << header;
        // merge adds just the names not yet present: if both headers define one, the value from
        // command_ids.h stays.
        defines.merge(ParseDefines(text));
    }
    std::string error;
    auto menu = ParseMenuScript(script, defines, menuId, error);
    if (!menu) {
        ADD_FAILURE() << "menu " << menuId << " of resources/zelkovar.rc: " << error;
        return {};
    }
    return std::move(*menu);
}

}  // namespace zel::test
