/*
 * Collects name and value pairs and joins them, escaped, into one form body.
 */
#include "engine/web/WebForm.h"

#include "engine/codec/UrlCodec.h"

namespace engine {

void WebForm::add(std::string name, std::string value) {
    fields_.emplace_back(std::move(name), std::move(value));
}

std::string WebForm::encode() const {
    std::string body;
    for (const auto& [name, value] : fields_) {
        // Fields ("a", "1") and ("b", "") give "a=1&b="; no fields give an empty body.
        if (!body.empty()) body += '&';
        body += UrlCodec::formEscape(name) + '=' + UrlCodec::formEscape(value);
    }
    return body;
}

}  // namespace engine
