/*
 * Drives Kestrum_Environment from the outside: names go into GetType, and the tests check which
 * wrapper comes back, what gets registered on the way and how a failure is reported. Each test
 * builds its own Loaded, so nothing registered in one test is seen by the next. Inside a test the
 * order of calls counts, since module loads, search assemblies and earlier lookups change what a
 * later call finds. An unknown name yields null, whereas a failure inside a compound name is
 * raised as a HostException.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/reflect/ClassBuilder.h"
#include "interp/runtime/HostException.h"
#include "interp/runtime/ICLRType_System.h"
#include "tests/interp/KestrumFixture.h"

using namespace kestrum;

namespace {

bool contains(const std::vector<std::string>& list, const std::string& item) {
    return std::find(list.begin(), list.end(), item) != list.end();
}

// Puts the outer message and its direct cause into one string, so a single comparison covers both;
// causes further down don't show. A null result from GetType still counts as "no failure", and
// exceptions of other types pass through to the test.
std::string failureOf(Kestrum_Environment& env, const std::string& name) {
    try {
        env.GetType(name);
    } catch (const HostException& error) {
        return std::string(error.what()) + " | " + (error.inner() ? error.inner()->what() : "");
    }
    return "no failure";
}

}  // namespace

TEST(KestrumEnvironment, ResolvesNamesOfEveryKind) {
    Loaded loaded;
    struct Case {
        std::string name;
        bool interpreted;
        std::string fullName;  // empty: null expected
    };
    const std::string list = "System.Collections.Generic.List`1";
    // Arguments in angle brackets are replaced before the native generic is built: Kinds.Mode
    // becomes System.Int32, Kinds.Wide becomes System.Int64, and Kinds.Animal becomes
    // Kestrum_Instance. The resulting full name therefore no longer tells which module type was
    // asked for. Malformed names such as "System.Int32...]" belong with the plain misses and must
    // give null, not an exception.
    const Case cases[] = {
        {"Kinds.Animal", true, "Kinds.Animal"},
        {"System.Int32", false, "System.Int32"},
        {"System.String[]", false, "System.String[]"},
        {"Kinds.Outer/Inner", true, "Kinds.Outer/Inner"},
        {"Kinds.Outer/Inner/Deepest", true, "Kinds.Outer/Inner/Deepest"},
        {"Kinds.Outer/Missing", false, ""},
        {"Kinds.Nope", false, ""},
        {"System.Int32...]", false, ""},
        {"<Other>", false, ""},
        {"Kinds.<>Missing", false, ""},
        {list + "<System.Int32>", false, list + "[[System.Int32, mscorlib]]"},
        {"System.Collections.Generic.Dictionary`2<System.String,System.Int32>", false,
         "System.Collections.Generic.Dictionary`2[[System.String, mscorlib],[System.Int32, "
         "mscorlib]]"},
        {list + "<Kinds.Mode>", false, list + "[[System.Int32, mscorlib]]"},
        {list + "<Kinds.Wide>", false, list + "[[System.Int64, mscorlib]]"},
        {list + "<" + list + "<System.String>>", false,
         list + "[[" + list + "[[System.String, mscorlib]], mscorlib]]"},
        {list + "<Kinds.Animal>", false, list + "[[Kestrum.Kestrum_Instance, Client]]"},
        {list + "<Kinds.Outer/Inner>", false, list + "[[Kestrum.Kestrum_Instance, Client]]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ICLRType* type = loaded.env.GetType(c.name);
        if (c.fullName.empty()) {
            EXPECT_EQ(type, nullptr);
            continue;
        }
        ASSERT_NE(type, nullptr);
        EXPECT_EQ(type->FullName(), c.fullName);
        // A list over Kinds.Animal counts as native here, because the flag describes the wrapper
        // itself and not its arguments.
        EXPECT_EQ(dynamic_cast<ICLRType_Sharp*>(type) != nullptr, c.interpreted);
        EXPECT_EQ(loaded.env.GetType(c.name), type) << "a second lookup gives the same wrapper";
    }
}

TEST(KestrumEnvironment, FailuresNameTheOutermostRequest) {
    Loaded loaded;
    const std::string list = "System.Collections.Generic.List`1";
    struct Case {
        std::string name, expected;
    };
    // A missing last step gives null in the test above, but here Missing is a middle step, so
    // asking it for Deepest hits the null. In the third case the inner list fails first and its
    // error becomes the cause of the outer one; failureOf stops there, so "type can't
    // find:Kinds.Nope" isn't part of the expected text.
    const Case cases[] = {
        {"Kinds.Outer/Missing/Deepest",
         "Error in getType:Kinds.Outer/Missing/Deepest | "
         "Object reference not set to an instance of an object."},
        {list + "<Kinds.Nope>",
         "Error in getType:" + list + "<Kinds.Nope> | type can't find:Kinds.Nope"},
        {list + "<" + list + "<Kinds.Nope>>", "Error in getType:" + list + "<" + list +
                                                  "<Kinds.Nope>> | Error in getType:" + list +
                                                  "<Kinds.Nope>"},
    };
    for (const Case& c : cases) EXPECT_EQ(failureOf(loaded.env, c.name), c.expected) << c.name;
}

TEST(KestrumEnvironment, RegistersWhatItResolvesUnderTheRightName) {
    Loaded loaded;
    std::size_t before = loaded.env.GetAllTypes().size();
    EXPECT_EQ(loaded.env.GetType("Kinds.Nope"), nullptr);
    EXPECT_EQ(loaded.env.GetAllTypes().size(), before) << "a miss registers nothing";

    const std::string list = "System.Collections.Generic.List`1";
    ICLRType* animals = loaded.env.GetType(list + "<Kinds.Animal>");
    ICLRType* dogs = loaded.env.GetType(list + "<Kinds.Dog>");
    ASSERT_NE(animals, nullptr);
    EXPECT_NE(animals, dogs) << "each interpreted instance has its own wrapper";
    // Both arguments turn into Kestrum_Instance, so the two wrappers stand on one native list
    // type; SubTypes is what keeps the difference between Animal and Dog.
    EXPECT_EQ(animals->TypeForSystem(), dogs->TypeForSystem());
    ASSERT_EQ(animals->SubTypes().size(), 1u);
    EXPECT_EQ(animals->SubTypes()[0], &loaded.type("Kinds.Animal"));
    EXPECT_TRUE(contains(loaded.env.GetAllTypes(), list + "<Kinds.Animal>"));

    ICLRType* ints = loaded.env.GetType(list + "<System.Int32>");
    EXPECT_FALSE(contains(loaded.env.GetAllTypes(), list + "<System.Int32>"))
        << "native instances are registered under their native name only";
    // The key is the bracketed form, ending in List`1[[System.Int32, mscorlib]], not the one the
    // lookup used.
    EXPECT_TRUE(contains(loaded.env.GetAllTypes(), ints->FullName()));

    ICLRType* inner = loaded.env.GetType("Kinds.Outer/Inner");
    EXPECT_TRUE(contains(loaded.env.GetAllTypes(), "Kinds.Outer/Inner"));
    loaded.env.GetType("Kinds.Outer/Inner/Deepest");
    EXPECT_EQ(loaded.env.GetType("Kinds.Outer/Inner"), inner)
        << "resolving a deeper name keeps the wrapper, and the static fields, of the middle one";
}

TEST(KestrumEnvironment, LoadsModulesWithReferencesAndRefusesNativeBases) {
    Loaded loaded;
    ASSERT_FALSE(loaded.logger.warnings.empty());
    EXPECT_NE(loaded.logger.warnings[0].find("0.48.1Beta"), std::string::npos);

    // Copied before the second load so that the two states can be compared; a module loaded twice
    // must not add mscorlib again.
    auto refs = loaded.env.GetModuleRefNames();
    loaded.env.LoadModule(kindsBytes());
    EXPECT_EQ(loaded.env.GetModuleRefNames(), refs) << "each reference name is recorded once";
    EXPECT_EQ(std::count(refs.begin(), refs.end(), "mscorlib"), 1);

    // Refusing a type is logged and not thrown, which lets the load go on to the types after it.
    EXPECT_TRUE(
        contains(loaded.logger.errors, "ScriptType:Broken Based On a SystemType:Exception"));
    EXPECT_EQ(loaded.env.GetType("Kinds.Broken"), nullptr);
    EXPECT_NE(loaded.env.GetType("Kinds.AfterBroken"), nullptr) << "later types still load";
    EXPECT_NE(loaded.env.GetType("Kinds.Animal"), nullptr);
    EXPECT_EQ(loaded.type("Kinds.Later").BaseType(), &loaded.type("Kinds.Base2"))
        << "a base defined after its derived type";

    // With the kinds module left out, the first name is that of the module just read, ahead of its
    // references.
    Loaded namesOnly(false);
    namesOnly.env.LoadModule_OnlyName(ilfixture::hotFixBytes());
    auto names = namesOnly.env.GetModuleRefNames();
    EXPECT_EQ(names[0], "HotFix.dll");
    EXPECT_TRUE(contains(names, "mscorlib"));
    EXPECT_TRUE(contains(names, "ClientApi"));
    EXPECT_EQ(namesOnly.env.GetType("Kinds.Animal"), nullptr) << "no types registered";
}

// Types of a native library other than the client's own and the core library answer a plain
// name only through the search assemblies or the names of the assemblies the module references.
TEST(KestrumEnvironment, OtherLibrariesAnswerThroughSearchAssembliesAndReferenceNames) {
    struct Tool {};
    struct Widget {};
    // No module is loaded yet, so there are no reference names that could lead to Api.Widget.
    Loaded loaded(false);
    loaded.registry.define<Tool>("Tool", "Extra").assembly("Extra.Tools");
    loaded.registry.define<Widget>("Widget", "Api").assembly("ClientApi");
    EXPECT_EQ(loaded.env.GetType("Extra.Tool"), nullptr) << "not the client's own";
    EXPECT_EQ(loaded.env.GetType("Api.Widget"), nullptr);

    loaded.env.AddSerachAssembly("Other.Lib");
    EXPECT_EQ(loaded.env.GetType("Extra.Tool"), nullptr) << "a search assembly that lacks it";
    loaded.env.AddSerachAssembly("Extra.Tools");
    ICLRType* tool = loaded.env.GetType("Extra.Tool");
    ASSERT_NE(tool, nullptr);
    EXPECT_EQ(tool->FullName(), "Extra.Tool");
    EXPECT_NE(loaded.env.GetType("Extra.Tool[]"), nullptr) << "and its arrays";

    EXPECT_EQ(loaded.env.GetType("Api.Widget"), nullptr);
    loaded.env.LoadModule_OnlyName(ilfixture::hotFixBytes());
    // The same name missed twice before; a lookup that remembered misses would still answer null
    // here.
    ICLRType* widget = loaded.env.GetType("Api.Widget");
    ASSERT_NE(widget, nullptr) << "through the module's reference to ClientApi";
    EXPECT_EQ(widget->FullName(), "Api.Widget");
}

TEST(KestrumEnvironment, CrossBindingsAreKeyedByTheExactNativeType) {
    Loaded loaded(false);
    const NativeTypes& types = loaded.env.nativeTypes();
    const NativeType& enumerable = *types.find("System.Collections.IEnumerable");
    // Two bindings for one type show that the later registration replaces the earlier one.
    auto first = std::make_shared<TextCrossBind>(enumerable);
    auto second = std::make_shared<TextCrossBind>(enumerable);
    loaded.env.RegCrossBind(first);
    loaded.env.RegCrossBind(second);
    EXPECT_EQ(loaded.env.GetCrossBind(enumerable), second.get());
    ICrossBind* enumerator = loaded.env.GetCrossBind(*types.find("System.Collections.IEnumerator"));
    ASSERT_NE(enumerator, nullptr) << "bound by default";
    EXPECT_EQ(enumerator->Type(), types.find("System.Collections.IEnumerator"));
    EXPECT_EQ(loaded.env.GetCrossBind(types.string()), nullptr)
        << "a type implementing the interface has no binding of its own";
}
