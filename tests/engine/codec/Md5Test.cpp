/*
 * Checks MD5 digests of known texts by three routes: in one call, fed in pieces, and read from a
 * file.
 */
#include "engine/codec/Md5.h"

#include <gtest/gtest.h>

#include "engine/storage/FileSystem.h"
#include "support/TempFolder.h"

namespace {

using engine::asBytes;

TEST(Md5Test, KnownDigestsInBothCasesAndStreaming) {
    EXPECT_EQ(engine::Md5::hex(asBytes("")), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(engine::Md5::hex(asBytes("The quick brown fox jumps over the lazy dog"), true),
              "9E107D9D372BB6826BD81D3542A419D6");
    // Where the input is split must not matter: two updates give the digest of the whole sentence.
    engine::Md5 md5;
    md5.update(asBytes("The quick brown fox "));
    md5.update(asBytes("jumps over the lazy dog"));
    EXPECT_EQ(engine::Md5::toHex(md5.finish()), "9e107d9d372bb6826bd81d3542a419d6");

    testsupport::TempFolder dir;
    // The text has no line end, so the file's digest is that of the sentence itself.
    engine::FileSystem::writeAllText(dir / "f", "The quick brown fox jumps over the lazy dog");
    EXPECT_EQ(engine::Md5::fileHex(dir / "f"), "9e107d9d372bb6826bd81d3542a419d6");
}

}  // namespace
