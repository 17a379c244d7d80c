/*
 * Loads CSV tables from below the application's data folder and shares the parsed loaders, cached
 * by the path text as the caller wrote it. The single instance is made on first use; reset()
 * destroys it with its cache, so references from Instance() end there, while loaders still held
 * live on.
 */
#include "data/DataManager.h"

#include <fstream>
#include <stdexcept>

#include "engine/core/Log.h"
#include "engine/platform/Application.h"
#include "engine/storage/PathValidator.h"

namespace {

std::unique_ptr<DataManager> instance;

}  // namespace

DataManager& DataManager::Instance() {
    if (!instance) instance = std::make_unique<DataManager>();
    return *instance;
}

void DataManager::reset() {
    instance.reset();
}

std::shared_ptr<const CSVLoader> DataManager::GetLoader(std::string_view filePath, bool save) {
    const std::filesystem::path& root = engine::Application::dataFolder();
    // Info, not error: it is written on every call and must not fill the error log.
    engine::Log::info("app root path is ..............:" + root.string());
    const std::string key(filePath);
    if (const auto found = _dicLoader.find(key); found != _dicLoader.end()) return found->second;
    const std::optional<std::filesystem::path> path =
        engine::PathValidator::resolve(root, filePath);
    // A path that does not resolve gives null, whereas a file that cannot be opened throws from
    // readFile.
    if (!path) return nullptr;
    auto loader = std::make_shared<CSVLoader>();
    loader->Load(readFile(*path).value_or(std::string()));
    // Reached only if nothing threw, so a failed load is tried afresh next time.
    if (save) _dicLoader[key] = loader;
    return loader;
}

std::optional<std::string> DataManager::readFile(const std::filesystem::path& filePath) {
    std::ifstream in(filePath, std::ios::binary);
    if (!in) throw std::runtime_error("cannot open the CSV file " + filePath.string());
    std::string text;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        text += line;
        text += '\n';
    }
    // Reaching the end of the file does not set bad(), so this catches only real read errors.
    if (in.bad()) {
        engine::Log::error("cannot read the CSV file " + filePath.string());
        return std::nullopt;
    }
    return text;
}
