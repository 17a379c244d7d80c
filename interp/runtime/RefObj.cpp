/*
 * Reads and writes go through one tagged reference to a local, an argument, a field or an array
 * element. Each constructor sets the tag together with the one holder it needs, and the accessors
 * switch on that tag, so the other holders stay empty and must not be touched.
 */
#include "interp/runtime/RefObj.h"

#include "interp/runtime/HostArray.h"
#include "interp/runtime/HostException.h"
#include "interp/runtime/IField.h"
#include "interp/runtime/Kestrum_Instance.h"
#include "interp/runtime/MySlotVar.h"

RefObj::RefObj(std::shared_ptr<MySlotVar> locals, int32_t pos)
    : locals_(std::move(locals)), pos_(pos), type_(RefType::loc) {}

RefObj::RefObj(std::shared_ptr<Arguments> arguments, int32_t pos)
    : arguments_(std::move(arguments)), pos_(pos), type_(RefType::arg) {}

// The position keeps its default of 0 here and plays no part in field access.
RefObj::RefObj(std::shared_ptr<IField> field, HostObject _this)
    : type_(RefType::field), _field(std::move(field)), _this(std::move(_this)) {}

RefObj::RefObj(std::shared_ptr<HostArray> array, int32_t index)
    : pos_(index), type_(RefType::Array), _array(std::move(array)) {}

std::size_t RefObj::checkedPos(std::size_t size) const {
    // The sign is tested before the cast: with a size of SIZE_MAX, -2 would become SIZE_MAX - 1
    // and pass. With size 3, position 2 is returned and 3 throws.
    if (pos_ < 0 || static_cast<std::size_t>(pos_) >= size)
        throw HostException(HostErrorKind::IndexOutOfRange,
                            "Index was outside the bounds of the array.");
    return static_cast<std::size_t>(pos_);
}

HostObject RefObj::Get() const {
    switch (type_) {
        case RefType::loc:
            // SIZE_MAX as the size sets no upper bound, so only a negative position throws before
            // Extend gets it.
            locals_->Extend(checkedPos(SIZE_MAX));
            return (*locals_)[pos_];
        case RefType::arg:
            return (*arguments_)[checkedPos(arguments_->size())];
        case RefType::field:
            return _field->Get(_this);
        case RefType::Array:
            return _array->get(pos_);
    }
    return nullptr;
}

void RefObj::Set(const HostObject& value) {
    switch (type_) {
        case RefType::loc:
            locals_->Extend(checkedPos(SIZE_MAX));
            (*locals_)[pos_] = value;
            return;
        case RefType::arg:
            (*arguments_)[checkedPos(arguments_->size())] = value;
            return;
        case RefType::field:
            _field->Set(_this, value);
            return;
        case RefType::Array:
            _array->set(pos_, value);
            return;
    }
}

HostObject* RefObj::Storage() {
    switch (type_) {
        case RefType::loc:
            locals_->Extend(checkedPos(SIZE_MAX));
            return &(*locals_)[pos_];
        // The pointer goes into the argument vector itself, so it dangles once that vector
        // reallocates.
        case RefType::arg:
            return &(*arguments_)[checkedPos(arguments_->size())];
        case RefType::Array: {
            HostObject* item = _array->object(checkedPos(_array->size()));
            // Elements that hold anything but an interpreted instance give null, as fields do.
            return item && item->is<std::shared_ptr<Kestrum_Instance>>() ? item : nullptr;
        }
        case RefType::field:
            break;
    }
    return nullptr;
}
