#pragma once

#include <string>

// A source file named by a symbol file.
class IlDocument {
  public:
    explicit IlDocument(std::string url) : url_(std::move(url)) {}

    // The path as the symbol file records it.
    const std::string& url() const { return url_; }

  private:
    std::string url_;
};
