/*
 * Turns a Java call into one line of text that tests can compare, walking the arguments in order.
 */
#include "JavaCallLine.h"

#include <vector>

namespace testsupport {

std::string javaCallLine(std::string_view method, const engine::JavaArgs& args) {
    std::string line(method);
    for (const auto& arg : args) {
        // An argument that is neither text nor a text list leaves no trace. "show" with the text
        // hi and the list a, b gives "show[hi]{a;b;}", and an empty list gives "{}".
        if (const auto* text = std::get_if<std::string>(&arg)) line += "[" + *text + "]";
        if (const auto* list = std::get_if<std::vector<std::string>>(&arg)) {
            line += "{";
            for (const auto& item : *list) line += item + ";";
            line += "}";
        }
    }
    return line;
}

}  // namespace testsupport
