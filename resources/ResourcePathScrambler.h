#pragma once

#include <string>
#include <string_view>
#include <vector>

// The scrambled file paths under which an iPhone package stores its resources. The word lists
// are those of the packaging step that wrote the package; until they are installed, and with an
// empty key, paths stay as they are.
class ResourcePathScrambler {
  public:
    struct Words {
        // 63 characters: digits, letters and '_'.
        std::string alphabet;
        // File names that are never scrambled (11).
        std::vector<std::string> ignore;
        std::vector<std::string> prefixes;  // 88
        std::vector<std::string> nouns;     // 81
    };

    static void setWords(Words words);
    // Empty key: the "platform" setting; empty root: the package root. With `runtime`, only
    // paths inside the installed program (".app") are scrambled.
    static std::string EncodePath(std::string_view path, std::string_view key,
                                  std::string_view rootpath, bool runtime);

  private:
    static bool wordsReady();
    static std::string lastSegment(std::string_view segment, std::string_view key, long keyWeight,
                                   long version, const std::string& versionText);
    static inline Words words_;
};
