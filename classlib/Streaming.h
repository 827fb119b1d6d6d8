// Window descriptions: the text that lists a form's settings and controls.
//
//   object Form1: TForm1
//     ClientWidth = 492
//     Caption = 'Form1'
//     Font.Style = []
//     OnShow = FormShow
//     object B1: TB
//       Left = 150
//     end
//   end
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace vcl {

struct TValue {
    enum class Kind { Integer, String, Ident, Set };
    Kind kind = Kind::Integer;
    long long integer = 0;
    std::string text;                // a string's characters, or an identifier
    std::vector<std::string> items;  // the identifiers of a set

    bool IsInteger() const { return kind == Kind::Integer; }
    bool IsString() const { return kind == Kind::String; }
    bool IsIdent() const { return kind == Kind::Ident; }
    bool IsSet() const { return kind == Kind::Set; }
};

struct TDescribedProperty {
    std::string name;
    TValue value;
    int line = 0;
};

struct TDescribedObject {
    std::string name;
    std::string className;
    std::vector<TDescribedProperty> properties;
    std::vector<TDescribedObject> children;
    int line = 0;
};

// Parses a whole description; false with a message naming the line on a
// syntax error.
bool ParseDescription(const std::string& text, TDescribedObject& root, std::string& error);

// Value checks shared by the property setters.
bool ExpectInteger(const TValue& value, int& out, std::string& error);
bool ExpectString(const TValue& value, std::string& out, std::string& error);
bool ExpectBoolean(const TValue& value, bool& out, std::string& error);

// Whether a value is of a kind, for a property whose value is dropped.
bool CheckInteger(const TValue& value, std::string& error);
bool CheckBoolean(const TValue& value, std::string& error);
bool CheckIdent(const TValue& value, std::string& error);
bool CheckSet(const TValue& value, std::string& error);

// An enumeration value, named by one of `names`: its enumerators in order.
template <class Enum, std::size_t N>
bool ExpectEnum(const TValue& value, const char* const (&names)[N], Enum& out, std::string& error) {
    for (std::size_t i = 0; i < N; ++i) {
        if (value.IsIdent() && value.text == names[i]) {
            out = static_cast<Enum>(i);
            return true;
        }
    }
    error = "one of";
    for (const char* name : names) error += std::string(" ") + name;
    error += " was expected";
    return false;
}

// A class's published properties: each name a window description may set,
// and how its value is read into the object. A class lists its own and
// passes any other name to its base class.
template <class T>
struct TPublished {
    const char* name;
    bool (*set)(T& self, const TValue& value, std::string& error);
};

template <class T, std::size_t N>
const TPublished<T>* FindPublished(const TPublished<T> (&table)[N], const std::string& name) {
    for (const TPublished<T>& entry : table)
        if (name == entry.name) return &entry;
    return nullptr;
}

// The entry of a property written through a setter `Set` of T (or of a base
// of T), once `Read` has checked the value and read it.
template <class T, class Value, bool (*Read)(const TValue&, Value&, std::string&), auto Set>
bool SetterProperty(T& self, const TValue& value, std::string& error) {
    Value read{};
    if (!Read(value, read, error)) return false;
    (self.*Set)(read);
    return true;
}
template <class T, auto Set>
constexpr auto BooleanProperty = &SetterProperty<T, bool, ExpectBoolean, Set>;
template <class T, auto Set>
constexpr auto IntegerProperty = &SetterProperty<T, int, ExpectInteger, Set>;
template <class T, auto Set>
constexpr auto StringProperty = &SetterProperty<T, std::string, ExpectString, Set>;

}  // namespace vcl
