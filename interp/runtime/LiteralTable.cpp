/*
 * Keeps one shared string per distinct text, under a lock, so threads loading equal literals get
 * the same object.
 */
#include "interp/runtime/LiteralTable.h"

std::shared_ptr<const std::string> LiteralTable::intern(const std::string& text) {
    std::lock_guard<std::mutex> hold(lock_);
    auto& slot = texts_[text];
    if (!slot) slot = std::make_shared<const std::string>(text);
    return slot;
}
