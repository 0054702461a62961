// The file cache: files named by the digest of their address, found again,
// replaced, removed, and never placed outside the cache folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "support/GameFixture.h"
#include "eng/FileUtils.h"
#include "eng/Image.h"
#include "eng/Texture2D.h"
#include "eng/TextureCache.h"
#include "kit/net/VXCacheManager.h"

using VXSupports::VXCacheManager;

namespace {

// Subfolders are searched too and names are given relative to the folder, so a file in "made"
// appears as "made/" plus its name. The folder must exist, or the iterator throws. The order is
// unspecified, so callers compare lists of one entry or just count.
std::vector<std::string> filesIn(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        if (entry.is_regular_file()) names.push_back(entry.path().lexically_relative(folder).string());
    return names;
}

// An MD5 digest is 128 bits, which makes 32 hex digits. Capitals are refused, so a change of
// letter case in file names would fail here.
bool isDigestName(const std::string& name) {
    return name.size() == 32 && name.find_first_not_of("0123456789abcdef") == std::string::npos;
}

std::string pngBytes(int width, int height) {
    std::vector<uint8_t> rgba(static_cast<size_t>(width * height * 4), 90);
    eng::Image* image = eng::Image::createWithRGBA(width, height, rgba);
    // The encoder writes to a file, so the bytes take a detour through the writable folder. The
    // file is removed again to keep it out of later file counts.
    const std::string path = eng::FileUtils::getInstance().getWritablePath() + "picture.png";
    // Failure gives an empty string, which callers have to check for before they trust a test
    // built on it.
    if (!image || !image->saveToFile(path, true)) return {};
    std::ifstream file(path, std::ios::binary);
    // The extra parentheses around the first iterator keep the compiler from reading this line as
    // a function declaration.
    std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    std::filesystem::remove(path);
    return bytes;
}

class CacheTest : public gametest::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        cache_ = VXCacheManager::shareManager();
        folder_ = harness_->writablePath() + "cache/";
        // The folder is made up front because listing a missing one throws, and one test lists it
        // after a refused write.
        std::filesystem::create_directories(folder_);
        cache_->setCachePath(folder_);
    }
    void TearDown() override {
        // The manager is shared by the whole process, so the folder set here would carry over into
        // the next test. It is reset before the base fixture takes the rest down.
        VXCacheManager::resetForTests();
        GameTest::TearDown();
    }

    VXCacheManager* cache_ = nullptr;
    std::string folder_;
};

}  // namespace

TEST_F(CacheTest, StartsInTheWritableFolderAndNamesFilesByMd5) {
    // This undoes the folder set by the fixture. The pointer taken in set-up is used again
    // afterwards, so it relies on the reset keeping the same object.
    VXCacheManager::resetForTests();
    const std::string writable = eng::FileUtils::getInstance().getWritablePath();
    EXPECT_EQ(cache_->getCachePath(), writable);
    // This is the well-known MD5 of empty input, so an empty address still gives a full file name
    // and never the folder itself.
    EXPECT_EQ(cache_->keyForURL(""), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(cache_->fullFilePathForURL(""), writable + "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(cache_->keyForURL("abc"), "900150983cd24fb0d6963f7d28e17f72");
    // The addresses differ just in the case of one letter. Since the digests differ entirely, the
    // files stay apart even on a disk that ignores case.
    EXPECT_NE(cache_->fullFilePathForURL("http://example.com/A.png"),
              cache_->fullFilePathForURL("http://example.com/a.png"));
}

TEST_F(CacheTest, StoreFindReplaceAndDelete) {
    const char* url = "http://example.com/data.bin";
    // The length is given because of the zero byte inside: 5 + 1 + 5 + 1 = 12. Without it the
    // string would end after "first".
    const std::string first("first\0bytes\xff", 12);
    ASSERT_TRUE(cache_->writeDataForKey(url, first));
    EXPECT_EQ(filesIn(folder_), std::vector<std::string>{cache_->keyForURL(url)});

    unsigned long size = 0;
    unsigned char* buffer = cache_->getDataForKey(url, &size);
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), size), first);
    // The buffer belongs to the caller and was made with new[], so it has to be released with
    // delete[].
    delete[] buffer;

    // This overload appends to the string it is given, so callers who want just the file's bytes
    // must pass an empty one.
    std::string appended = "kept:";
    EXPECT_TRUE(cache_->getDataForKey(url, appended));
    EXPECT_EQ(appended, "kept:" + first);

    // A shorter replacement leaves no tail of the old file and no temporary.
    ASSERT_TRUE(cache_->writeDataForKey(url, "new", 3));
    std::string replaced;
    EXPECT_TRUE(cache_->getDataForKey(url, replaced));
    EXPECT_EQ(replaced, "new");
    EXPECT_EQ(filesIn(folder_).size(), 1u);

    EXPECT_TRUE(cache_->deleteDataForKey(url));
    // Deleting reports whether there was a file to remove, so the second call answers false.
    EXPECT_FALSE(cache_->deleteDataForKey(url));
    EXPECT_TRUE(filesIn(folder_).empty());
}

TEST_F(CacheTest, MissAnswersNullAndLeavesOutputAlone) {
    // Starting at 99 shows that a miss really sets the size to zero rather than leaving it
    // untouched. The string overload does the opposite and leaves its output as it was.
    unsigned long size = 99;
    EXPECT_EQ(cache_->getDataForKey("http://example.com/missing", &size), nullptr);
    EXPECT_EQ(size, 0u);
    EXPECT_EQ(cache_->getDataForKey("http://example.com/missing", nullptr), nullptr);
    std::string out = "unchanged";
    EXPECT_FALSE(cache_->getDataForKey("http://example.com/missing", out));
    EXPECT_EQ(out, "unchanged");
    EXPECT_EQ(cache_->imageForUrl("http://example.com/missing"), nullptr);
    EXPECT_EQ(cache_->texture2DForURL("http://example.com/missing"), nullptr);

    // An empty file is there but holds nothing to read.
    ASSERT_TRUE(cache_->writeDataForKey("http://example.com/empty", "", 0));
    // A caller cannot tell an empty file from a missing one through these calls: both read as a
    // miss.
    EXPECT_EQ(cache_->getDataForKey("http://example.com/empty", &size), nullptr);
    EXPECT_FALSE(cache_->getDataForKey("http://example.com/empty", out));
    EXPECT_EQ(cache_->imageForUrl("http://example.com/empty"), nullptr);
}

TEST_F(CacheTest, WriteRefusesMissingBytesAndMakesAMissingFolder) {
    // A null pointer with a length of 4 is refused before a file is made, so no empty entry is
    // left behind.
    EXPECT_FALSE(cache_->writeDataForKey("http://example.com/x", nullptr, 4));
    EXPECT_TRUE(filesIn(folder_).empty());
    cache_->setCachePath(folder_ + "made/");
    ASSERT_TRUE(cache_->writeDataForKey("http://example.com/x", "data", 4));
    EXPECT_EQ(filesIn(folder_), std::vector<std::string>{"made/" + cache_->keyForURL("http://example.com/x")});
}

TEST_F(CacheTest, FolderWithoutClosingSlashStillHoldsTheFiles) {
    const std::string bare = harness_->writablePath() + "bare";
    std::filesystem::create_directories(bare);
    cache_->setCachePath(bare);
    // The closing slash is added when the folder is set. Without it, joining folder and name would
    // put files beside the folder, under names starting with "bare".
    EXPECT_EQ(cache_->getCachePath(), bare + "/");
    ASSERT_TRUE(cache_->writeDataForKey("http://example.com/y", "data", 4));
    EXPECT_EQ(filesIn(bare), std::vector<std::string>{cache_->keyForURL("http://example.com/y")});
}

class HostileAddress : public CacheTest, public ::testing::WithParamInterface<std::string> {};

TEST_P(HostileAddress, FileStaysInTheCacheFolderUnderADigestName) {
    const std::string& url = GetParam();
    const std::string path = cache_->fullFilePathForURL(url.c_str());
    const std::filesystem::path asPath(path);
    // parent_path drops the closing slash, so it is put back for the comparison with the folder.
    EXPECT_EQ(asPath.parent_path().string() + "/", folder_);
    EXPECT_TRUE(isDigestName(asPath.filename().string())) << path;

    // A search from the back limited to position 0 is a prefix test: whatever does not start with
    // "cache/" lies outside the cache folder.
    const auto outside = [&] {
        size_t count = 0;
        for (const auto& name : filesIn(harness_->writablePath()))
            if (name.rfind("cache/", 0) != 0) ++count;
        return count;
    };
    // Other files may already be in the writable folder, so the test compares the count before and
    // after instead of expecting zero.
    const size_t outsideBefore = outside();
    ASSERT_TRUE(cache_->writeDataForKey(url.c_str(), "payload"));
    EXPECT_EQ(filesIn(folder_), std::vector<std::string>{asPath.filename().string()});
    EXPECT_EQ(outside(), outsideBefore);  // nothing landed beside the cache folder
    std::string back;
    EXPECT_TRUE(cache_->getDataForKey(url.c_str(), back));
    EXPECT_EQ(back, "payload");
    EXPECT_TRUE(cache_->deleteDataForKey(url.c_str()));
}

// The rows cover climbing and absolute paths, backslashes, a closing slash, bytes that are not
// valid UTF-8, and no text at all. The 20000 slashes would be far too long as a file name, while
// their digest is still 32 characters.
INSTANTIATE_TEST_SUITE_P(Table, HostileAddress,
                         ::testing::Values(std::string("../../../../etc/passwd"), std::string("/etc/passwd"),
                                           std::string("http://x/../../escape"), std::string("..\\..\\win"),
                                           std::string("a/b/c/"), std::string("\xff\xfe\x80 \xc3"),
                                           std::string(20000, '/'), std::string("")));

TEST_F(CacheTest, NullAddressIsTheEmptyAddress) {
    EXPECT_EQ(cache_->keyForURL(nullptr), cache_->keyForURL(""));
    // Written under null and read back under the empty string, the byte shows that both lead to
    // the same file.
    EXPECT_TRUE(cache_->writeDataForKey(nullptr, "z", 1));
    std::string back;
    EXPECT_TRUE(cache_->getDataForKey("", back));
    EXPECT_EQ(back, "z");
}

TEST_F(CacheTest, PicturesDecodeOnlyWhenWhole) {
    const std::string png = pngBytes(6, 4);
    ASSERT_FALSE(png.empty());
    ASSERT_TRUE(cache_->writeDataForKey("http://example.com/pic", png));
    eng::Image* image = cache_->imageForUrl("http://example.com/pic");
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->getWidth(), 6);
    EXPECT_EQ(image->getHeight(), 4);

    // An interrupted download, garbage and a TIFF header are no pictures.
    ASSERT_TRUE(cache_->writeDataForKey("http://example.com/cut", png.substr(0, png.size() / 2)));
    // Half a picture must give null and not a partly filled image, and the texture call has to
    // refuse it as well.
    EXPECT_EQ(cache_->imageForUrl("http://example.com/cut"), nullptr);
    EXPECT_EQ(cache_->texture2DForURL("http://example.com/cut"), nullptr);
    ASSERT_TRUE(cache_->writeDataForKey("http://example.com/junk", std::string(300, '\x42')));
    EXPECT_EQ(cache_->imageForUrl("http://example.com/junk"), nullptr);
    // The length counts the zero byte in the header: 4 + 7 = 11. Without it the constructor would
    // stop after three characters.
    ASSERT_TRUE(cache_->writeDataForKey("http://example.com/tiff", std::string("II*\0garbage", 11)));
    EXPECT_EQ(cache_->imageForUrl("http://example.com/tiff"), nullptr);
}

TEST_F(CacheTest, TextureIsDecodedOnceAndKeptUnderTheKey) {
    const char* url = "http://example.com/texture";
    ASSERT_TRUE(cache_->writeDataForKey(url, pngBytes(8, 8)));
    eng::Texture2D* first = cache_->texture2DForURL(url);
    ASSERT_NE(first, nullptr);
    // The texture is kept under the digest and not under the address, so code that looks it up
    // directly has to go through keyForURL.
    EXPECT_EQ(eng::TextureCache::getInstance()->textureForKey(cache_->keyForURL(url)), first);
    // With the file gone the second call can only come from the texture cache.
    ASSERT_TRUE(cache_->deleteDataForKey(url));
    EXPECT_EQ(cache_->texture2DForURL(url), first);
}

TEST_F(CacheTest, SavedImageComesBackFromTheCache) {
    std::vector<uint8_t> rgba(5 * 3 * 4, 0);
    // Each step covers one pixel of four bytes: red becomes 250 and alpha 255, while green and
    // blue stay 0.
    for (size_t index = 0; index < rgba.size(); index += 4) {
        rgba[index] = 250;
        rgba[index + 3] = 255;
    }
    eng::Image* image = eng::Image::createWithRGBA(5, 3, rgba);
    ASSERT_NE(image, nullptr);
    // A null image is refused and leaves no file, as the listing two lines on finds just the one
    // from the real save.
    EXPECT_FALSE(cache_->saveImageByUrl(nullptr, "http://example.com/made"));
    ASSERT_TRUE(cache_->saveImageByUrl(image, "http://example.com/made"));
    EXPECT_EQ(filesIn(folder_), std::vector<std::string>{cache_->keyForURL("http://example.com/made")});
    eng::Image* back = cache_->imageForUrl("http://example.com/made");
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->getWidth(), 5);
    // Asking for exactly 250 at an inner pixel means that saving and loading must keep the colour
    // unchanged, not merely the size.
    EXPECT_EQ(back->pixelAt(2, 1).r, 250);
}
