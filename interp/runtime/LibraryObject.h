#pragma once

#include <cstddef>
#include <string>

class NativeType;

// An object of a core-library class that has no host object kind of its own (a string builder,
// a set, a queue, an enumerator, a time span): its class and the behaviour the interpreter
// asks of every object.
class LibraryObject {
  public:
    explicit LibraryObject(const NativeType& type) : type_(&type) {}
    virtual ~LibraryObject() = default;
    LibraryObject(const LibraryObject&) = delete;
    LibraryObject& operator=(const LibraryObject&) = delete;

    const NativeType& type() const { return *type_; }
    // The class's full name unless the class writes its own text.
    virtual std::string toText() const;
    // Identity unless the class compares by value.
    virtual bool equals(const LibraryObject& other) const { return this == &other; }
    virtual std::size_t hash() const;

  private:
    const NativeType* type_;
};
