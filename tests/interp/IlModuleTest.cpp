#include <gtest/gtest.h>

#include "IlFixture.h"

TEST(IlModule, LoadsFixture) {
    const IlModule& module = ilfixture::hotFix();
    EXPECT_EQ(module.name(), "HotFix.dll");
    for (const IlTypeDef* t : module.allTypes()) {
        printf("%s\n", t->fullName().c_str());
        for (auto* m : t->methods()) {
            printf("  %s\n", m->fullText().c_str());
            if (m->body())
                for (auto& i : m->body()->instructions())
                    printf("    %s  %d\n", i.toString().c_str(),
                           i.sequencePoint() ? i.sequencePoint()->startLine() : -1);
        }
    }
}
