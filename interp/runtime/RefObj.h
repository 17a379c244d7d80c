#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "interp/runtime/HostObject.h"

class HostArray;
class IField;
class MySlotVar;

enum class RefType : int32_t { loc = 0, arg = 1, field = 2, Array = 3 };

// A managed reference: a local or argument of a frame, a field of an object, or an array
// element. It holds the storage, not a copy, and keeps that storage alive while it lives.
class RefObj {
  public:
    using Arguments = std::vector<HostObject>;

    RefObj(std::shared_ptr<MySlotVar> locals, int32_t pos);
    RefObj(std::shared_ptr<Arguments> arguments, int32_t pos);
    RefObj(std::shared_ptr<IField> field, HostObject _this);
    RefObj(std::shared_ptr<HostArray> array, int32_t index);

    RefType type() const { return type_; }
    // The field a field reference names; null for other references.
    const IField* field() const { return _field.get(); }
    int32_t pos() const { return pos_; }
    HostObject Get() const;
    void Set(const HostObject& value);
    // Where a structure that the reference holds lives, so that an assignment can write into it:
    // a local, an argument, or an array element that holds an object; null for anything else.
    HostObject* Storage();

  private:
    std::size_t checkedPos(std::size_t size) const;

    std::shared_ptr<MySlotVar> locals_;
    std::shared_ptr<Arguments> arguments_;
    int32_t pos_ = 0;
    RefType type_;
    std::shared_ptr<IField> _field;
    HostObject _this;
    std::shared_ptr<HostArray> _array;
};
