#include <gtest/gtest.h>

#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "interp/runtime/CycleCollector.h"
#include "interp/runtime/HostException.h"
#include "interp/runtime/ThreadContext.h"
#include "interp/runtime/VBox.h"
#include "tests/interp/KestrumFixture.h"

namespace kestrum {
namespace {

// Each answer of the class-library fixture: the method, the build it runs from, and what the
// same assembly answered on a general .NET runtime when the fixtures were built.
struct Answer {
    std::string build, type, method, expected;
};

void PrintTo(const Answer& a, std::ostream* out) {
    *out << a.build << " " << a.type << "." << a.method;
}

std::string unescaped(const std::string& s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '\\' || i + 1 == s.size()) {
            out += s[i];
            continue;
        }
        char c = s[++i];
        out += c == 'n' ? '\n' : c == 't' ? '\t' : c == 'r' ? '\r' : c;
    }
    return out;
}

std::vector<Answer> answers() {
    std::vector<Answer> out;
    for (const char* build : {"Debug", "Optimised"}) {
        std::ifstream file(std::string(RPG_IL_FIXTURES) + "/" + build + "/Lib.expected");
        std::string line;
        while (std::getline(file, line)) {
            std::size_t dot = line.find('.');
            std::size_t tab = line.find('\t');
            out.push_back({build, line.substr(0, dot), line.substr(dot + 1, tab - dot - 1),
                           unescaped(line.substr(tab + 1))});
        }
    }
    return out;
}

// One build of the fixture loaded into a fresh environment with a running context.
class Library : public Loaded {
  public:
    explicit Library(const std::string& build) : Loaded(false), context(env) {
        std::string path = std::string(RPG_IL_FIXTURES) + "/" + build + "/Lib.dll";
        env.LoadModule(ilfixture::readFile(path), ilfixture::readFile(path + ".mdb"), &symbols);
    }
    // The cycles a case left go, as the client's frame would take them.
    ~Library() { CycleCollector::collect(); }

    // The method's text, or "!" and the class of the failure that left it.
    // A type without a namespace is one of the fixture's "Lib" classes.
    std::string answer(const std::string& type, const std::string& method) {
        std::string name = type.find('.') == std::string::npos ? "Lib." + type : type;
        try {
            HostObject result =
                this->type(name).GetMethods(method).front()->Invoke(&context, nullptr, {});
            if (VBox* box = result.box()) return box->BoxDefine().toText();
            return result.toText();
        } catch (const HostException& e) {
            return std::string("!") + e.typeName() + ": " + e.what();
        }
    }

    ThreadContext context;
};

class ClassLibraryAnswers : public ::testing::TestWithParam<Answer> {};

TEST_P(ClassLibraryAnswers, MatchTheCoreLibrary) {
    const Answer& a = GetParam();
    Library library(a.build);
    EXPECT_EQ(library.answer(a.type, a.method), a.expected)
        << a.build << " " << a.type << "." << a.method;
}

TEST(ClassLibrary, AMissingMemberFailsWithItsName) {
    for (const char* build : {"Debug", "Optimised"}) {
        Library library(build);
        std::string failure = library.answer("LibMissing.Calls", "Normalized");
        EXPECT_EQ(failure.rfind("!System.Exception: Error GetMethod==", 0), 0u) << failure;
        EXPECT_NE(failure.find("System.String::Normalize()"), std::string::npos) << failure;
    }
}

// Generic methods and types of the assembly itself are not run: the failure names the member.
TEST(ClassLibrary, OwnGenericsFailNamingTheMember) {
    struct Case {
        const char* method;
        const char* failure;
        const char* member;
    };
    for (const char* build : {"Debug", "Optimised"}) {
        Library library(build);
        for (Case c :
             {Case{"OwnGenericMethod", "!System.MissingMemberException: Method not found: ",
                   "LibMissing.Calls::First<System.String>("},
              Case{"OwnGenericType", "!System.Exception: Error GetMethod==",
                   "LibMissing.Holder`1<System.String>::.ctor("}}) {
            std::string failure = library.answer("LibMissing.Calls", c.method);
            EXPECT_EQ(failure.rfind(c.failure, 0), 0u)
                << build << " " << c.method << ": " << failure;
            EXPECT_NE(failure.find(c.member), std::string::npos)
                << build << " " << c.method << ": " << failure;
        }
    }
}

// Objects in cycles through their own delegates go once nothing references them: a second run
// of a case leaves the heap as the first left it, and a cycle that a static field keeps works on.
TEST(ClassLibrary, CyclesLeaveTheHeapWhereItWas) {
    for (const char* build : {"Debug", "Optimised"}) {
        Library library(build);
        for (const char* method :
             {"RecursiveLambdas", "PanelsOwningButtons", "HubsOfHandlers", "KeptCycleStays"}) {
            const std::string first = library.answer("Cycles", method);
            CycleCollector::collect();
            const std::size_t before = CycleCollector::tracked();
            EXPECT_EQ(library.answer("Cycles", method), first) << build << " " << method;
            CycleCollector::collect();
            EXPECT_EQ(CycleCollector::tracked(), before) << build << " " << method;
        }
        HostObject clicks = library.type("Lib.Cycles")
                                .GetMethods("ClickKept")
                                .front()
                                ->Invoke(&library.context, nullptr, {});
        EXPECT_EQ(clicks.box() ? clicks.box()->BoxDefine().toText() : clicks.toText(), "2")
            << build;
    }
}

INSTANTIATE_TEST_SUITE_P(Fixture, ClassLibraryAnswers, ::testing::ValuesIn(answers()),
                         [](const ::testing::TestParamInfo<Answer>& info) {
                             return info.param.build + "_" + info.param.type + "_" +
                                    info.param.method;
                         });

}  // namespace
}  // namespace kestrum
