/*
 * Reads the text description of a tree of objects and checks the types of the values in it.
 * ParseDescription runs a Parser over the text: ParseRoot reads one outermost object, ParseObject
 * calls itself for nested ones, and ParseValue picks a reader by the value's first character. The
 * readers share one position and line count, and the first failure ends the whole parse. The
 * Expect and Check functions work later, on values already parsed.
 */
#include "Streaming.h"

#include <cctype>
#include <climits>

namespace vcl {

namespace {

// Holds the text by reference, so the string must outlive the parser. A method that returns false
// has recorded its reason through Fail, and callers return at once, so the innermost message is
// the one reported.
class Parser {
public:
    explicit Parser(const std::string& text) : text_(text) {}

    bool ParseRoot(TDescribedObject& root) {
        SkipSpace();
        if (!ParseObject(root)) return false;
        SkipSpace();
        if (pos_ != text_.size()) return Fail("text after the last 'end'");
        return true;
    }

    const std::string& Error() const { return error_; }

private:
    bool Fail(const std::string& what) {
        error_ = "line " + std::to_string(line_) + ": " + what;
        return false;
    }

    void SkipSpace() {
        while (pos_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[pos_]))) {
            // The only place where lines are counted. That suffices because names, numbers and
            // strings can't contain a line break.
            if (text_[pos_] == '\n') ++line_;
            ++pos_;
        }
    }

    static bool IsIdentChar(char c, bool first) {
        unsigned char u = static_cast<unsigned char>(c);
        // A dot is allowed after the first character, so "Font.Color" is read as one name.
        return std::isalpha(u) || c == '_' || (!first && (std::isdigit(u) || c == '.'));
    }

    bool ReadIdent(std::string& ident) {
        SkipSpace();
        std::size_t start = pos_;
        while (pos_ < text_.size() && IsIdentChar(text_[pos_], pos_ == start)) ++pos_;
        if (pos_ == start) return Fail("a name was expected");
        ident = text_.substr(start, pos_ - start);
        return true;
    }

    bool Expect(char c) {
        SkipSpace();
        if (pos_ >= text_.size() || text_[pos_] != c) return Fail(std::string("'") + c + "' was expected");
        ++pos_;
        return true;
    }

    // Properties and nested objects may be mixed in any order up to 'end'; each kind keeps its own
    // order in its own list. What was read before a failure stays in the object.
    bool ParseObject(TDescribedObject& object) {
        std::string keyword;
        if (!ReadIdent(keyword)) return false;
        if (keyword != "object") return Fail("'object' was expected");
        object.line = line_;
        if (!ReadIdent(object.name) || !Expect(':') || !ReadIdent(object.className)) return false;
        for (;;) {
            SkipSpace();
            std::size_t mark = pos_;
            int markLine = line_;
            std::string word;
            if (!ReadIdent(word)) return false;
            if (word == "end") return true;
            if (word == "object") {
                // Steps back to the start of the word, since the nested call expects to read
                // 'object' itself.
                pos_ = mark;
                line_ = markLine;
                object.children.emplace_back();
                if (!ParseObject(object.children.back())) return false;
                continue;
            }
            TDescribedProperty property;
            property.name = word;
            // Taken before the value is read, which may start on a later line, so it's the line of
            // the name.
            property.line = line_;
            if (!Expect('=') || !ParseValue(property.value)) return false;
            object.properties.push_back(std::move(property));
        }
    }

    bool ParseValue(TValue& value) {
        SkipSpace();
        if (pos_ >= text_.size()) return Fail("a value was expected");
        char c = text_[pos_];
        if (c == '\'') return ParseString(value);
        if (c == '[') return ParseSet(value);
        if (c == '-' || std::isdigit(static_cast<unsigned char>(c))) return ParseInteger(value);
        value.kind = TValue::Kind::Ident;
        return ReadIdent(value.text);
    }

    bool ParseString(TValue& value) {
        value.kind = TValue::Kind::String;
        ++pos_;
        for (;;) {
            if (pos_ >= text_.size() || text_[pos_] == '\n') return Fail("unterminated string");
            char c = text_[pos_++];
            if (c != '\'') {
                value.text += c;
                continue;
            }
            // A doubled quote stands for one quote and doesn't end the string: 'it''s' gives it's.
            if (pos_ < text_.size() && text_[pos_] == '\'') {
                value.text += '\'';
                ++pos_;
                continue;
            }
            return true;
        }
    }

    bool ParseInteger(TValue& value) {
        value.kind = TValue::Kind::Integer;
        bool negative = text_[pos_] == '-';
        if (negative) ++pos_;
        std::size_t start = pos_;
        long long magnitude = 0;
        while (pos_ < text_.size() && std::isdigit(static_cast<unsigned char>(text_[pos_]))) {
            magnitude = magnitude * 10 + (text_[pos_] - '0');
            // Tested after each digit, so the long long can't overflow however many digits follow.
            // 2147483647 passes and 2147483648 fails, with or without a minus sign, which lets
            // ExpectInteger narrow to int without loss.
            if (magnitude > INT_MAX) return Fail("number out of range");
            ++pos_;
        }
        if (pos_ == start) return Fail("digits were expected");
        value.integer = negative ? -magnitude : magnitude;
        return true;
    }

    bool ParseSet(TValue& value) {
        value.kind = TValue::Kind::Set;
        ++pos_;
        SkipSpace();
        if (pos_ < text_.size() && text_[pos_] == ']') {
            ++pos_;
            return true;
        }
        // A name must follow each comma, so [a, b] is accepted and [a,] is not; the empty set was
        // dealt with above. Repeated names are kept.
        for (;;) {
            std::string item;
            if (!ReadIdent(item)) return false;
            value.items.push_back(item);
            SkipSpace();
            if (pos_ < text_.size() && text_[pos_] == ',') {
                ++pos_;
                continue;
            }
            return Expect(']');
        }
    }

    const std::string& text_;
    std::size_t pos_ = 0;
    int line_ = 1;
    std::string error_;
};

}  // namespace

// `error` is written only on failure, when `root` may already hold part of the tree.
bool ParseDescription(const std::string& text, TDescribedObject& root, std::string& error) {
    Parser parser(text);
    if (parser.ParseRoot(root)) return true;
    error = parser.Error();
    return false;
}

bool ExpectInteger(const TValue& value, int& out, std::string& error) {
    if (!value.IsInteger()) {
        error = "a number was expected";
        return false;
    }
    out = static_cast<int>(value.integer);
    return true;
}

bool ExpectString(const TValue& value, std::string& out, std::string& error) {
    if (!value.IsString()) {
        error = "a string was expected";
        return false;
    }
    out = value.text;
    return true;
}

// Only the bare words count, in exactly this case: 'True' in quotes is a string and is refused. On
// failure `out` keeps its value.
bool ExpectBoolean(const TValue& value, bool& out, std::string& error) {
    if (value.IsIdent() && (value.text == "True" || value.text == "False")) {
        out = value.text == "True";
        return true;
    }
    error = "True or False was expected";
    return false;
}

// Tests the type with ExpectInteger and drops the number, so the error text is the same for both.
bool CheckInteger(const TValue& value, std::string& error) {
    int number = 0;
    return ExpectInteger(value, number, error);
}

bool CheckBoolean(const TValue& value, std::string& error) {
    bool boolean = false;
    return ExpectBoolean(value, boolean, error);
}

bool CheckIdent(const TValue& value, std::string& error) {
    if (value.IsIdent()) return true;
    error = "a name was expected";
    return false;
}

bool CheckSet(const TValue& value, std::string& error) {
    if (value.IsSet()) return true;
    error = "a set was expected";
    return false;
}

}  // namespace vcl
