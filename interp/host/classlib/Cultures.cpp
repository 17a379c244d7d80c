#include "interp/host/classlib/ClassLibrary.h"
#include "interp/host/classlib/Library.h"
#include "interp/runtime/LibraryObject.h"
#include "interp/runtime/NativeTypes.h"

using namespace classlib;

namespace {

using Args = std::vector<HostObject>;

// The invariant culture, the only one: every object of it is the same culture.
class Culture : public LibraryObject {
  public:
    using LibraryObject::LibraryObject;
    std::string toText() const override { return ""; }
    bool equals(const LibraryObject& other) const override {
        return dynamic_cast<const Culture*>(&other) != nullptr;
    }
    std::size_t hash() const override { return 0; }
};

}  // namespace

// Texts and numbers read and write as the invariant culture does, so the members that take a
// format provider answer as the same members without one.
void ClassLibrary::addCultures() {
    const NativeType& provider = define(Kind::Interface, "System", "IFormatProvider", nullptr);
    NativeType& culture = define(Kind::Class, "System.Globalization", "CultureInfo", &object());
    setInterfaces(culture, {&provider});
    const NativeType* self = &culture;
    for (const char* name : {"get_InvariantCulture", "get_CurrentCulture"})
        staticMethod(culture, name, {}, self,
                     [self](const HostObject&, Args&) { return make<Culture>(*self); });
    method(culture, "get_Name", {}, &text(),
           [](const HostObject&, Args&) { return HostObject::text(""); });

    // The overload that takes the provider too, first or last, forwarding to the one without.
    auto withProvider = [&provider](const NativeType& type, const std::string& name, Params params,
                                    bool first) {
        std::shared_ptr<const NativeMethod> plain = type.findMethod(name, params);
        if (!plain) return;
        std::size_t at = first ? 0 : params.size();
        params.insert(params.begin() + static_cast<std::ptrdiff_t>(at), &provider);
        (plain->isStatic() ? staticMethod : method)(
            type, name, std::move(params), plain->returnType(),
            [plain, at](const HostObject& target, Args& a) {
                a.erase(a.begin() + static_cast<std::ptrdiff_t>(at));
                return plain->invoke(target, a);
            });
    };
    const NativeType* s = &text();
    for (NumberType n :
         {NumberType::CHAR, NumberType::SBYTE, NumberType::BYTE, NumberType::INT16,
          NumberType::UINT16, NumberType::INT32, NumberType::UINT32, NumberType::INT64,
          NumberType::UINT64, NumberType::FLOAT, NumberType::DOUBLE, NumberType::BOOL}) {
        const NativeType& type = number(n);
        withProvider(type, "ToString", {}, false);
        withProvider(type, "ToString", {s}, false);
        withProvider(type, "Parse", {s}, false);
    }
    const NativeType* o = &object();
    for (Params params :
         std::vector<Params>{{s, o}, {s, o, o}, {s, o, o, o}, {s, &arrayOf(object())}})
        withProvider(text(), "Format", params, true);
}
