/*
 * Compares what IlModule and its definitions report with the known contents of the shared fixture
 * module, from the module's names down through types and methods to fields. The fixture is only
 * read, so the tests don't depend on each other's order. Lookups go by name through the fixture
 * helpers, and several checks compare addresses: a reference to a type of the same module has to
 * be that very definition object. The last test reads real class libraries instead, if they are
 * installed.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "IlFixture.h"
#include "interp/metadata/IlFieldDef.h"

using ilfixture::hotFix;
using ilfixture::method;
using ilfixture::type;

namespace {

// Keeps the order, so comparing the result also checks the order in which interfaces are reported.
std::vector<std::string> names(const std::vector<const IlTypeRef*>& types) {
    std::vector<std::string> result;
    for (const IlTypeRef* t : types) result.push_back(t->fullName());
    return result;
}

}  // namespace

TEST(IlModule, NamesAndReferences) {
    const IlModule& module = hotFix();
    EXPECT_EQ(module.name(), "HotFix.dll");
    EXPECT_EQ(module.assemblyName(), "HotFix");
    std::vector<std::string> refs;
    for (const auto& ref : module.assemblyReferences()) refs.push_back(ref.fullName());
    EXPECT_NE(std::find(refs.begin(), refs.end(),
                        "ClientApi, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null"),
              refs.end());
    // Only the start and the end of this reference are compared, which leaves the version between
    // them free.
    auto corlib = std::find_if(refs.begin(), refs.end(),
                               [](const std::string& r) { return r.starts_with("mscorlib, "); });
    // Ends the test if there is no such reference, because the next check dereferences the
    // iterator.
    ASSERT_NE(corlib, refs.end());
    EXPECT_TRUE(corlib->ends_with("PublicKeyToken=b77a5c561934e089")) << *corlib;
}

TEST(IlModule, TopLevelTypesInDefinitionOrderAndNestedTypesBelowThem) {
    const IlModule& module = hotFix();
    std::vector<std::string> top;
    for (const IlTypeDef* t : module.types()) top.push_back(t->fullName());
    std::vector<std::string> expectedStart = {"<Module>", "HotFix.MyClass", "HotFix.HackSdkClass",
                                              "HotFix.Panel", "Samples.Color"};
    // Has to stop the test on failure: the range of five names below would otherwise run past the
    // end of top.
    ASSERT_GE(top.size(), expectedStart.size());
    EXPECT_EQ(std::vector<std::string>(top.begin(), top.begin() + 5), expectedStart);
    // A nested type carries its outer type and a slash in fullName(); types() must leave it to
    // nestedTypes().
    EXPECT_EQ(std::count(top.begin(), top.end(), "Samples.Outer/Inner"), 0);

    const IlTypeDef& outer = type(module, "Samples.Outer");
    ASSERT_EQ(outer.nestedTypes().size(), 1u);
    const IlTypeDef& inner = *outer.nestedTypes()[0];
    EXPECT_EQ(inner.fullName(), "Samples.Outer/Inner");
    EXPECT_EQ(inner.name(), "Inner");
    EXPECT_EQ(inner.declaringType(), &outer);
    // There is one entry at each level: nestedTypes() gives direct children only, so Deepest shows
    // up under Inner and not under Outer.
    ASSERT_EQ(inner.nestedTypes().size(), 1u);
    EXPECT_EQ(inner.nestedTypes()[0]->fullName(), "Samples.Outer/Inner/Deepest");
}

TEST(IlModule, TypeKindsBasesAndInterfaces) {
    struct Case {
        const char* name;
        bool isEnum, isValueType, isInterface;
        // Null means that the type has no base, as for an interface.
        const char* base;
        std::vector<std::string> interfaces;
    };
    // An enum counts as a value type as well. Square lists no interfaces although its base Shape
    // has two, since only the type's own declarations are reported.
    const Case cases[] = {
        {"Samples.Color", true, true, false, "System.Enum", {}},
        {"Samples.Point", false, true, false, "System.ValueType", {}},
        {"Samples.IShape", false, false, true, nullptr, {}},
        {"Samples.Shape",
         false,
         false,
         false,
         "System.Object",
         {"Samples.IShape", "System.IDisposable"}},
        {"Samples.Square", false, false, false, "Samples.Shape", {}},
        {"HotFix.MyClass", false, false, false, "System.Object", {}},
    };
    for (const auto& c : cases) {
        const IlTypeDef& t = type(hotFix(), c.name);
        EXPECT_EQ(t.isEnum(), c.isEnum) << c.name;
        EXPECT_EQ(t.isValueType(), c.isValueType) << c.name;
        EXPECT_EQ(t.isInterface(), c.isInterface) << c.name;
        if (c.base) {
            ASSERT_NE(t.baseType(), nullptr) << c.name;
            EXPECT_EQ(t.baseType()->fullName(), c.base);
        } else {
            EXPECT_EQ(t.baseType(), nullptr) << c.name;
        }
        EXPECT_EQ(names(t.interfaces()), c.interfaces) << c.name;
    }
    // A base in the same module is the definition itself.
    EXPECT_EQ(type(hotFix(), "Samples.Square").baseType(), &type(hotFix(), "Samples.Shape"));
}

TEST(IlModule, MethodSignaturesInReaderNotation) {
    struct Case {
        const char* type;
        const char* method;
        std::string fullText;
    };
    // In this notation & marks a by-reference parameter and each 0... one dimension of an array,
    // so Grid returns an array of two dimensions. !!0 is the method's first generic parameter, !0
    // that of its type.
    const Case cases[] = {
        {"Samples.Code", "Refs", "System.Void Samples.Code::Refs(System.Int32&,System.String&)"},
        {"Samples.Code", "Grid", "System.Int32[0...,0...] Samples.Code::Grid()"},
        {"Samples.Code", "Nested",
         "System.Collections.Generic.List`1<System.Collections.Generic.Dictionary`2<System.String,"
         "System.Int32>> Samples.Code::Nested()"},
        {"Samples.Code", "Generic", "!!0 Samples.Code::Generic(!!0)"},
        {"Samples.Code", "Delegate",
         "System.Func`2<System.Int32,System.Int32> Samples.Code::Delegate()"},
        {"Samples.Code", "Primes", "System.Int32[] Samples.Code::Primes()"},
        {"Samples.Code", "Boxing", "System.Object Samples.Code::Boxing(Samples.Color)"},
        {"Samples.Box`1", "Get", "!0 Samples.Box`1::Get()"},
        {"HotFix.MyClass", "RegisterLuaWrap",
         "System.Void HotFix.MyClass::RegisterLuaWrap(System.IntPtr)"},
        {"HotFix.Panel", "Opened", "System.Void HotFix.Panel::Opened(engine.GameObject)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(method(hotFix(), c.type, c.method).fullText(), c.fullText);
}

TEST(IlModule, MethodFlagsParametersAndGenerics) {
    const IlMethodDef& arguments = method(hotFix(), "Samples.Code", "Arguments");
    EXPECT_TRUE(arguments.isStatic());
    EXPECT_EQ(arguments.thisParameter(), nullptr);
    std::vector<std::string> parameterNames;
    for (const auto& p : arguments.parameters()) parameterNames.push_back(p.name());
    EXPECT_EQ(parameterNames, (std::vector<std::string>{"a", "b", "c", "d", "e"}));
    // Indexes count from 0: a to e are 0 to 4, so d is 3.
    EXPECT_EQ(arguments.parameters()[3].index(), 3);

    const IlMethodDef& area = method(hotFix(), "Samples.Square", "Area");
    EXPECT_FALSE(area.isStatic());
    EXPECT_TRUE(area.isVirtual());
    ASSERT_NE(area.thisParameter(), nullptr);
    // The this parameter takes -1, which leaves 0 for the first declared parameter.
    EXPECT_EQ(area.thisParameter()->index(), -1);
    EXPECT_EQ(area.thisParameter()->type(), &type(hotFix(), "Samples.Square"));

    const IlMethodDef& abstractArea = method(hotFix(), "Samples.IShape", "Area");
    EXPECT_TRUE(abstractArea.isAbstract());
    EXPECT_FALSE(abstractArea.hasBody());

    const IlMethodDef& generic = method(hotFix(), "Samples.Code", "Generic");
    EXPECT_EQ(generic.genericParameterCount(), 1u);
    EXPECT_EQ(generic.genericParameters(), std::vector<std::string>{"T"});
    EXPECT_EQ(generic.parameters()[0].type()->kind(), IlTypeRef::Kind::GenericParameter);
    // Tells the method's own parameter, !!0, from one of the declaring type, !0.
    EXPECT_TRUE(generic.parameters()[0].type()->isMethodGenericParameter());
    EXPECT_EQ(type(hotFix(), "Samples.Box`1").genericParameters(), std::vector<std::string>{"T"});
}

TEST(IlModule, FieldsAndInitialData) {
    const IlTypeDef& code = type(hotFix(), "Samples.Code");
    std::vector<std::string> fieldNames;
    for (const IlFieldDef* f : code.fields()) fieldNames.push_back(f->name());
    // The cached delegate field has a "$" inside its name, not in front.
    EXPECT_EQ(fieldNames, (std::vector<std::string>{"primes", "counter", "<>f__mg$cache0"}));
    EXPECT_TRUE(code.fields()[0]->isStatic());
    EXPECT_EQ(code.fields()[0]->fieldType()->fullName(), "System.Int32[]");
    EXPECT_EQ(code.fields()[0]->fullText(), "System.Int32[] Samples.Code::primes");
    // The definition itself is open: the field's type stays the parameter !0 and is not a concrete
    // type.
    EXPECT_EQ(type(hotFix(), "Samples.Box`1").fields()[0]->fieldType()->fullName(), "!0");

    // The compiler keeps array initialisers in "$" fields of a private helper type.
    std::vector<const IlFieldDef*> dataFields;
    for (const IlTypeDef* t : hotFix().allTypes())
        for (const IlFieldDef* f : t->fields())
            if (f->hasInitialData()) dataFields.push_back(f);
    ASSERT_EQ(dataFields.size(), 2u);
    std::vector<size_t> sizes;
    for (const IlFieldDef* f : dataFields) {
        EXPECT_EQ(f->name().front(), '$') << f->name();
        sizes.push_back(f->initialData().size());
    }
    // Sorted, so that the order in which the helper fields are defined doesn't matter.
    std::sort(sizes.begin(), sizes.end());
    EXPECT_EQ(sizes, (std::vector<size_t>{32, 48}));
}

TEST(IlModule, LoadsTheInstalledClassLibrary) {
    const std::string folder = "/usr/lib/mono/4.5/";
    // Only mscorlib.dll is looked for; once it is there, the other three are expected as well.
    if (!std::filesystem::exists(folder + "mscorlib.dll"))
        GTEST_SKIP() << "no class library in " << folder;
    for (const char* name : {"mscorlib.dll", "System.dll", "System.Core.dll", "System.Xml.dll"}) {
        SCOPED_TRACE(name);
        // Declared outside the macro, which runs its statement in a block of its own.
        std::unique_ptr<IlModule> module;
        // A failed load ends the test, because module would still be null in the checks below.
        ASSERT_NO_THROW(module = IlModule::read(ilfixture::readFile(folder + name)));
        EXPECT_EQ(module->name(), name);
        // A loose lower bound, since the number of types depends on the installed version.
        EXPECT_GT(module->allTypes().size(), 100u);
    }
}
