/*
 * Two independent cursors, quadFrom_ and hrefFrom_, let pictures and links be read in any
 * interleaving, each call resuming after the last match of its kind. A fixed opening is found
 * first, then the parts behind it are checked by hand, and a failed candidate moves the search on.
 * The searches for line ends, run ends and closing tags remember their last answer so that
 * repeated openings do not rescan the same stretch. Results are views into the scanned text, which
 * must outlive the scanner and its matches.
 */
#include "ui/RichTextScanner.h"

#include "engine/codec/Utf8.h"

namespace {

constexpr std::string_view kQuadOpen = "<quad name=";
constexpr std::string_view kSize = " size=";
constexpr std::string_view kWidth = " width=";
constexpr std::string_view kHeight = " height=";
constexpr std::string_view kQuadClose = " />";
constexpr std::string_view kHrefOpen = "<a href=";
constexpr std::string_view kColor = " color=";
constexpr std::string_view kHrefClose = "</a>";

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Without single-line mode the pattern's dot matches every character but "\n".
bool isLineBreak(char c) {
    return c == '\n';
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// \d*\.?\d+%? over the whole of `number`.
bool isNumber(std::string_view number) {
    if (!number.empty() && number.back() == '%') number.remove_suffix(1);
    std::size_t dot = number.find('.');
    std::string_view whole = number.substr(0, dot);
    // Without a dot all digits count as the fraction, the part that must not be empty. So "50%"
    // and ".5" pass, while "5.", "%" and "1.2.3" fail.
    std::string_view fraction = dot == std::string_view::npos ? whole : number.substr(dot + 1);
    if (dot == std::string_view::npos) whole = {};
    if (fraction.empty()) return false;
    for (char c : whole)
        if (!isDigit(c)) return false;
    for (char c : fraction)
        if (!isDigit(c)) return false;
    return true;
}

// A search whose answer holds for every start from the cached start up to the answer itself.
template <typename Find>
std::size_t cached(std::size_t at, std::size_t (&cache)[2], Find find) {
    // With a line end at 40 asked for from 10, the cache holds {10, 40}: a start of 25 is answered
    // at once, 41 or 5 is searched afresh. The initial {1, 0} matches no start.
    if (cache[0] <= at && at <= cache[1]) return cache[1];
    cache[0] = at;
    cache[1] = find(at);
    return cache[1];
}

}  // namespace

// The count differs from the byte length outside ASCII: an "é" stored in two bytes counts once.
std::size_t RichTextScanner::characters(std::string_view text) {
    std::size_t count = 0, pos = 0;
    char32_t code;
    while (engine::Utf8::next(text, pos, code)) ++count;
    return count;
}

std::size_t RichTextScanner::lineEnd(std::size_t at) const {
    return cached(at, lineCache_, [this](std::size_t from) {
        while (from < text_.size() && !isLineBreak(text_[from])) ++from;
        return from;
    });
}

std::size_t RichTextScanner::closeTag(std::size_t at) const {
    return cached(at, closeCache_, [this](std::size_t from) {
        std::size_t found = text_.find(kHrefClose, from);
        // The text size stands for "not found", so that a failed search also forms a range the
        // cache can answer from.
        return found == std::string_view::npos ? text_.size() : found;
    });
}

std::size_t RichTextScanner::runEnd(std::size_t at, std::size_t (&cache)[2]) const {
    return cached(at, cache, [this](std::size_t from) {
        while (from < text_.size() && text_[from] != '>' && !isSpace(text_[from])) ++from;
        return from;
    });
}

std::size_t RichTextScanner::numberEnd(std::size_t at) const {
    // A number contains no space and each one in the tag is followed by a space, so the first
    // space is its only possible end.
    std::size_t end = text_.find(' ', at);
    if (end == std::string_view::npos || !isNumber(text_.substr(at, end - at))) {
        return std::string_view::npos;
    }
    return end;
}

// Each label starts with the space that ended the number before it. For " size=20 width=1 height=1
// />" at 0, the numbers end at 8, 16 and 25 and the tag at 28. On failure out may already hold
// some numbers, so it counts only when the result is true.
bool RichTextScanner::quadTail(std::size_t at, QuadMatch& out) const {
    std::string_view* numbers[] = {&out.size, &out.width, &out.height};
    std::string_view labels[] = {kSize, kWidth, kHeight};
    for (int i = 0; i < 3; ++i) {
        if (text_.substr(at, labels[i].size()) != labels[i]) return false;
        at += labels[i].size();
        std::size_t end = numberEnd(at);
        if (end == std::string_view::npos) return false;
        *numbers[i] = text_.substr(at, end - at);
        at = end;
    }
    if (text_.substr(at, kQuadClose.size()) != kQuadClose) return false;
    out.end = at + kQuadClose.size();
    return true;
}

bool RichTextScanner::nextQuad(QuadMatch& out) {
    while (!quadsDone_) {
        std::size_t begin = text_.find(kQuadOpen, quadFrom_);
        if (begin == std::string_view::npos) break;
        std::size_t nameStart = begin + kQuadOpen.size();
        std::size_t limit = singleLine_ ? text_.size() : lineEnd(nameStart);
        // The name is the shortest run (one character at least) after which the tail fits.
        for (std::size_t at = text_.find(kSize, nameStart + 1); at < limit;
             at = text_.find(kSize, at + 1)) {
            if (!quadTail(at, out)) continue;
            out.begin = begin;
            out.name = text_.substr(nameStart, at - nameStart);
            quadFrom_ = out.end;
            return true;
        }
        // Every later start sees a subset of these candidates, up to the same line end.
        if (singleLine_ || limit >= text_.size()) break;
        // No opening left on this line can match, so the search resumes after its line break.
        quadFrom_ = limit + 1;
    }
    // Later calls return at once instead of searching the rest again.
    quadsDone_ = true;
    return false;
}

// In "<a href=7 color=red>hi</a>" the name is 8 to 9, the colour 16 to 19, the text 20 to 22 and
// the end 26.
bool RichTextScanner::nextHref(HrefMatch& out) {
    for (std::size_t begin = text_.find(kHrefOpen, hrefFrom_); begin != std::string_view::npos;
         begin = text_.find(kHrefOpen, begin + 1)) {
        std::size_t nameStart = begin + kHrefOpen.size();
        std::size_t nameEnd = runEnd(nameStart, nameRun_);
        // The run must be non-empty and stop exactly at " color="; a '>' or other white space
        // there rejects this opening, and the search goes on from the next.
        if (nameEnd == nameStart || text_.substr(nameEnd, kColor.size()) != kColor) continue;
        std::size_t colorStart = nameEnd + kColor.size();
        std::size_t colorEnd = runEnd(colorStart, colorRun_);
        if (colorEnd == colorStart || colorEnd >= text_.size() || text_[colorEnd] != '>') continue;
        std::size_t textStart = colorEnd + 1;
        std::size_t close = closeTag(textStart);
        // With no closing tag after this point, no later opening can have one either.
        if (close >= text_.size()) return false;
        // The text may not cross a line break here, but a later opening, past the break, may still
        // fit.
        if (!singleLine_ && lineEnd(textStart) < close) continue;
        out.begin = begin;
        out.end = close + kHrefClose.size();
        out.name = text_.substr(nameStart, nameEnd - nameStart);
        out.color = text_.substr(colorStart, colorEnd - colorStart);
        out.text = text_.substr(textStart, close - textStart);
        hrefFrom_ = out.end;
        return true;
    }
    hrefFrom_ = text_.size();
    return false;
}
