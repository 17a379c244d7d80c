/*
 * Links an IL offset to a line and column in a document, set at construction and then read through
 * accessors.
 */
#pragma once

#include <cstdint>

class IlDocument;

// The source position of the instruction at an IL offset.
class IlSequencePoint {
  public:
    IlSequencePoint(uint32_t offset, const IlDocument* document, int32_t startLine,
                    int32_t startColumn)
        : offset_(offset), document_(document), startLine_(startLine), startColumn_(startColumn) {}

    uint32_t offset() const { return offset_; }
    const IlDocument* document() const { return document_; }
    int32_t startLine() const { return startLine_; }
    int32_t startColumn() const { return startColumn_; }

  private:
    uint32_t offset_;
    // Held by raw pointer and not owned, so the document must outlive the points.
    const IlDocument* document_;
    int32_t startLine_;
    int32_t startColumn_;
};
