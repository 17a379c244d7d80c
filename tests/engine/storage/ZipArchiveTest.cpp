/*
 * Tests reading zip archives that ZipWriter builds in memory, so no sample files are needed.
 * sampleArchive supplies the same three entries to the tests, which address them by index as well
 * as by name. Opening checks the archive's structure, while the data of an entry is checked when
 * it is read, either whole or in slices.
 */
#include "engine/storage/ZipArchive.h"

#include <gtest/gtest.h>

#include "engine/codec/Zlib.h"
#include "engine/core/Log.h"
#include "engine/storage/FileSystem.h"
#include "engine/storage/ZipWriter.h"
#include "support/TempFolder.h"

namespace {

using engine::Bytes;
using engine::ZipArchive;

// Entry 0 is the folder, 1 the short text and 2 the big file. The big file's bytes follow a
// formula, so its content is the same on each run; byte 7, for example, is 217 + 1 = 218.
std::shared_ptr<const Bytes> sampleArchive(std::size_t bigSize = 200000) {
    engine::ZipWriter writer;
    writer.addDirectory("a");
    writer.addFile("a/x.txt", std::string_view("hello"));
    Bytes big(bigSize);
    for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<std::uint8_t>(i * 31 + i / 7);
    writer.addFile("big.bin", big);
    return std::make_shared<const Bytes>(*writer.finish());
}

TEST(ZipArchiveTest, ListsEntriesInOrderAndReadsThem) {
    auto archive = ZipArchive::openMemory(sampleArchive());
    ASSERT_TRUE(archive);
    ASSERT_EQ(archive->entryCount(), 3u);
    // The writer was given "a"; the closing slash is how zip marks a folder.
    EXPECT_EQ(archive->entry(0).name, "a/");
    EXPECT_TRUE(archive->entry(0).isDirectory);
    EXPECT_EQ(archive->entry(1).name, "a/x.txt");
    EXPECT_EQ(archive->entry(1).size, 5u);
    EXPECT_EQ(archive->entry(2).size, 200000u);
    auto text = archive->read("a/x.txt");
    ASSERT_TRUE(text);
    EXPECT_EQ(engine::asText(*text), "hello");
    EXPECT_FALSE(archive->find("missing"));
}

TEST(ZipArchiveTest, SlicesAddUpToTheWholeEntry) {
    auto archive = ZipArchive::openMemory(sampleArchive());
    auto whole = archive->read(2);
    auto reader = archive->openEntry(2);
    ASSERT_TRUE(reader);
    int slices = 0;
    while (!reader->done()) {
        ASSERT_TRUE(reader->readSlice(512));
        // A slice may add at most 512 bytes, which bounds the work done per call.
        EXPECT_LE(reader->bytes().size(), std::size_t(512) * (slices + 1));
        ++slices;
    }
    // Division rounded up: 390 full slices make 199680 bytes and a last one brings the remaining
    // 320.
    EXPECT_EQ(slices, (200000 + 511) / 512);
    EXPECT_EQ(reader->bytes(), *whole);
}

TEST(ZipArchiveTest, OpensFromFileAndFromMemoryAfterAHeader) {
    testsupport::TempFolder dir;
    auto archive = sampleArchive();
    ASSERT_TRUE(engine::FileSystem::writeAllBytes(dir / "a.zip", *archive));
    EXPECT_EQ(ZipArchive::openFile(dir / "a.zip")->entryCount(), 3u);

    // Four foreign bytes in front, as when an archive is embedded after a header. The offset
    // passed below tells the reader where the zip begins, as the positions stored inside count
    // from there.
    auto prefixed = std::make_shared<Bytes>(archive->size() + 4, std::uint8_t{'H'});
    std::copy(archive->begin(), archive->end(), prefixed->begin() + 4);
    auto shifted = ZipArchive::openMemory(prefixed, 4);
    ASSERT_TRUE(shifted);
    EXPECT_EQ(engine::asText(*shifted->read("a/x.txt")), "hello");
}

TEST(ZipArchiveTest, DamagedArchivesAreRefused) {
    engine::Log::setEcho(false);
    auto good = sampleArchive();
    // A zip keeps its directory at the end, so losing the second half loses the list of entries.
    auto truncated = std::make_shared<Bytes>(good->begin(), good->begin() + good->size() / 2);
    EXPECT_FALSE(ZipArchive::openMemory(truncated));
    EXPECT_FALSE(ZipArchive::openMemory(std::make_shared<Bytes>(Bytes{'P', 'K'})));
    EXPECT_FALSE(ZipArchive::openMemory(nullptr));

    // Damage inside an entry's data shows when the entry is read, not at open.
    auto damaged = std::make_shared<Bytes>(*good);
    (*damaged)[damaged->size() / 2] ^= 0xFF;
    auto archive = ZipArchive::openMemory(damaged);
    ASSERT_TRUE(archive);
    EXPECT_FALSE(archive->read(2));
    engine::Log::setEcho(true);
}

TEST(ZipArchiveTest, EntryLargerThanCapIsRefused) {
    engine::Log::setEcho(false);
    auto archive = ZipArchive::openMemory(sampleArchive());
    // The cap applies to the whole process, so the old value is kept and put back for later tests.
    auto saved = engine::Zlib::maxInflatedSize();
    engine::Zlib::setMaxInflatedSize(1000);
    // 200000 bytes exceed the cap of 1000, while the 5 bytes of entry 1 pass. The archive was
    // opened before the cap was lowered, so the check is made at reading.
    EXPECT_FALSE(archive->read(2));
    EXPECT_TRUE(archive->read(1));
    engine::Zlib::setMaxInflatedSize(saved);
    engine::Log::setEcho(true);
}

}  // namespace
