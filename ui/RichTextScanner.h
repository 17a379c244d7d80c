#pragma once

#include <cstddef>
#include <string_view>

// Finds the picture and link tags of a rich text left to right, without overlaps, as the
// patterns
//   <quad name=(.+?) size=(\d*\.?\d+%?) width=(\d*\.?\d+%?) height=(\d*\.?\d+%?) />
//   <a href=([^>\n\s]+) color=([^>\n\s]+)>(.*?)(</a>)
// would, in one pass without recursion: chat texts are outside input and can be long. With
// singleLine the lazy groups cross line breaks; without it they stop at them. Positions are
// byte offsets into the text.
class RichTextScanner {
  public:
    struct QuadMatch {
        std::size_t begin = 0, end = 0;
        std::string_view name, size, width, height;
    };
    struct HrefMatch {
        std::size_t begin = 0, end = 0;
        std::string_view name, color, text;
    };

    RichTextScanner(std::string_view text, bool singleLine)
        : text_(text), singleLine_(singleLine) {}

    // The next picture tag at or after the end of the last one found.
    bool nextQuad(QuadMatch& out);
    // The next link at or after the end of the last one found.
    bool nextHref(HrefMatch& out);

    // The number of characters (code points) in a byte range of a text.
    static std::size_t characters(std::string_view text);

  private:
    // The rest of a picture tag after its name: " size=N width=N height=N />" at `at`.
    bool quadTail(std::size_t at, QuadMatch& out) const;
    // The first number end (a space) of a number at `at`, npos when it is no number.
    std::size_t numberEnd(std::size_t at) const;
    // The first '>' or white space at or after `at` (cached: callers ask in rising order).
    std::size_t runEnd(std::size_t at, std::size_t (&cache)[2]) const;
    std::size_t lineEnd(std::size_t at) const;
    std::size_t closeTag(std::size_t at) const;

    std::string_view text_;
    bool singleLine_;
    std::size_t quadFrom_ = 0;
    bool quadsDone_ = false;
    std::size_t hrefFrom_ = 0;
    mutable std::size_t nameRun_[2] = {1, 0};
    mutable std::size_t colorRun_[2] = {1, 0};
    mutable std::size_t lineCache_[2] = {1, 0};
    mutable std::size_t closeCache_[2] = {1, 0};
};
