// Shared buffers with adopted memory, and the file operations over the platform's files.
#include "engine/platform/FileSystem.h"
#include "engine/platform/SharedBuffer.h"
#include "memory/Allocator.h"
#include "platform/QVBalFile.h"
#include "tests/port/MemoryManagerScope.h"
#include "tests/support/PlatformFixture.h"

#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <string>

using namespace WebCore;

namespace {

// Checks who owns a buffer's bytes and how files are made, written, read and removed. The buffer
// fixture puts a memory manager over the test platform, and blocks taken from it are handed to
// buffers, which then own them. Its tear-down reads the platform's trace, so a memory assertion
// fails the test even when the values were right. The file tests need only the platform and pass
// paths and handles from one call to the next.
class SharedBufferTest : public qvbtest::PlatformTest {
protected:
    void SetUp() override
    {
        // The platform must exist before the memory manager is created over it.
        qvbtest::PlatformTest::SetUp();
        m_memory = std::make_unique<porttest::MemoryManagerScope>();
    }
    void TearDown() override
    {
        // The manager is destroyed before the trace is read, so assertions raised during its
        // destruction are caught too, and while the platform it runs on is still there.
        m_memory.reset();
        EXPECT_EQ(std::string::npos, platform().debug().traceText().find("ASSERTION")) << platform().debug().traceText();
        qvbtest::PlatformTest::TearDown();
    }
    // A block of the memory manager holding count bytes of value.
    static char* block(size_t count, char value)
    {
        // Taken from the memory manager, not from new or malloc, because a buffer that adopts the
        // block also gives it back. The caller must not free it after handing it over.
        auto data = static_cast<char*>(WMM::Allocator::allocate(count));
        std::memset(data, value, count);
        return data;
    }

    std::unique_ptr<porttest::MemoryManagerScope> m_memory;
};

TEST_F(SharedBufferTest, AnAdoptedBlockIsUsedInPlaceAndFreedOnce)
{
    char* data = block(1000, 'a');
    RefPtr<SharedBuffer> buffer = SharedBuffer::create(data, 1000, true);
    EXPECT_EQ(1000u, buffer->size());
    // The same address proves that adopting does not copy the bytes.
    EXPECT_EQ(data, buffer->data());
    buffer->clear();
    EXPECT_EQ(0u, buffer->size());
    EXPECT_TRUE(buffer->isEmpty());
    // Released after clear() has already emptied it; the buffer below is released while still
    // holding its block. Both ways must free the block exactly once.
    buffer = nullptr;
    RefPtr<SharedBuffer> dropped = SharedBuffer::create(block(10, 'b'), 10, true);
    dropped = nullptr;
}

TEST_F(SharedBufferTest, AppendingToAnAdoptedBlockKeepsEveryChunk)
{
    RefPtr<SharedBuffer> buffer = SharedBuffer::create(block(3, 'a'), 3, true);
    // The appended bytes do not fit the adopted block, so the contents have to be joined: 3 + 2 +
    // 3 = 8 bytes in the order given. Afterwards the buffer no longer counts as adopted.
    buffer->append("bb", 2);
    buffer->append("ccc", 3);
    ASSERT_EQ(8u, buffer->size());
    EXPECT_EQ(std::string("aaabbccc"), std::string(buffer->data(), buffer->size()));
    EXPECT_FALSE(buffer->hasAdoptedBuffer());
    RefPtr<SharedBuffer> copied = buffer->copy();
    EXPECT_EQ(std::string("aaabbccc"), std::string(copied->data(), copied->size()));
}

TEST_F(SharedBufferTest, CopiedAndSwappedForms)
{
    char bytes[] = "xyz";
    RefPtr<SharedBuffer> copied = SharedBuffer::create(bytes, 3, false);
    // Changing the source after creation shows that passing false made a copy, so the caller keeps
    // its own array.
    bytes[0] = 'q';
    EXPECT_EQ(std::string("xyz"), std::string(copied->data(), copied->size()));
    WTF::Vector<char> vector = { '1', '2' };
    // The vector's contents move into the buffer and the caller's vector is left empty.
    RefPtr<SharedBuffer> swapped = SharedBuffer::adoptVector(vector);
    EXPECT_TRUE(vector.empty());
    EXPECT_EQ(std::string("12"), std::string(swapped->data(), swapped->size()));
    EXPECT_FALSE(SharedBuffer::createWithContentsOfFile("/User/Br/x"));
}

class FileSystemTest : public qvbtest::PlatformTest { };

TEST_F(FileSystemTest, MakesEveryMissingDirectoryOfAPath)
{
    ASSERT_TRUE(makeAllDirectories("/User/Br/QVB/"));
    // A path that already exists counts as success, so callers need not check for it first.
    EXPECT_TRUE(makeAllDirectories("/User/Br/QVB/"));
    EXPECT_TRUE(makeAllDirectories("/User/Br/QVB/one/two/"));
    EXPECT_TRUE(QVBalDirExists("/User/Br/QVB/one/"));
    EXPECT_TRUE(QVBalDirExists("/User/Br/QVB/one/two/"));
    // Without a closing slash the last part is still made as a directory.
    EXPECT_TRUE(makeAllDirectories("/User/Br/QVB/three/four"));
    EXPECT_TRUE(QVBalDirExists("/User/Br/QVB/three/four"));
}

TEST_F(FileSystemTest, OpensWritesReadsAndRemovesFilesInADirectory)
{
    PlatformFileHandle handle = invalidPlatformFileHandle;
    // Returns the joined path and puts the open handle into the last argument, which starts out
    // invalid so that the check below means something.
    String path = openFileInDirectory("/User/Br/QVB/store/", "data.bin", QVBAL_FILE_MODE_WRITE | QVBAL_FILE_MODE_CREATE, handle);
    EXPECT_EQ(String("/User/Br/QVB/store/data.bin"), path);
    ASSERT_NE(invalidPlatformFileHandle, handle);
    EXPECT_EQ(10, writeToFile(handle, "0123456789", 10));
    closeFile(handle);
    // An invalid handle gives -1 instead of a byte count.
    EXPECT_EQ(-1, writeToFile(invalidPlatformFileHandle, "x", 1));

    long long size = 0;
    EXPECT_TRUE(getFileSize(path, size));
    EXPECT_EQ(10, size);
    EXPECT_TRUE(fileExists(path));
    path = openFileInDirectory("/User/Br/QVB/store/", "data.bin", QVBAL_FILE_MODE_READ, handle);
    char text[4] = {};
    int count = 0;
    // Reads 4 bytes from offset 6 of "0123456789", which are "6789", and reports the number read
    // through the last argument.
    EXPECT_TRUE(readFromFileAt(handle, QVBAL_FILE_SEEK_SET, 6, text, 4, count));
    EXPECT_EQ(4, count);
    // The array has room for the four bytes only and no terminator, so the length is passed
    // explicitly.
    EXPECT_EQ(std::string("6789"), std::string(text, 4));
    closeFile(handle);

    EXPECT_EQ(String("data.bin"), pathGetFileName(path));
    EXPECT_EQ(String("plain"), pathGetFileName("plain"));
    EXPECT_TRUE(deleteFile(path));
    EXPECT_FALSE(fileExists(path));
    EXPECT_FALSE(getFileSize(path, size));
    // Possible only now that the file in it has been deleted.
    EXPECT_TRUE(deleteEmptyDirectory("/User/Br/QVB/store/"));
    time_t modified = 0;
    EXPECT_FALSE(getFileModificationTime(path, modified));
    EXPECT_TRUE(directoryName(path).isEmpty());
}

} // namespace
