#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "data/CSVLoader.h"

// Reads the scripts' CSV files from the application's data folder, and keeps parsed ones by
// path when asked. Names come from scripts, so one that leaves the folder is refused.
// Main thread only.
class DataManager {
  public:
    static DataManager& Instance();
    // A fresh manager (tests).
    static void reset();

    // The parsed file, or null when the name is refused. Throws when the file cannot be opened
    // or a field does not parse; a layout fault gives the loader with what it read before it.
    std::shared_ptr<const CSVLoader> GetLoader(std::string_view filePath, bool save);
    // The whole file as text, each line followed by "\n"; null after a read error. Throws when
    // the file cannot be opened.
    static std::optional<std::string> readFile(const std::filesystem::path& filePath);

  private:
    std::unordered_map<std::string, std::shared_ptr<const CSVLoader>> _dicLoader;
};
