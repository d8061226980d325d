#pragma once

#include <string>

namespace orvia::config_toolkit::schematic {

// Compact JSON text written straight into a string, in the form Qt's compact JSON writer gives: whole numbers
// without fraction, other finite numbers in their shortest form, null for the rest; UTF-8 texts with the
// escapes JSON requires. The caller writes keys in sorted order.
class KvJsonText
{
public:
    void beginObject() { separate(); text += '{'; first = true; }
    void endObject() { text += '}'; first = false; }
    void beginArray() { separate(); text += '['; first = true; }
    void endArray() { text += ']'; first = false; }
    void key(const char *name);
    void string(const std::string &value);
    void number(double value);
    void null();
    void emptyObject();

    std::string text;

private:
    void separate();

    bool first = true;
    bool afterKey = false;
};

} // namespace orvia::config_toolkit::schematic
