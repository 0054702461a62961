// The book's built-in catalogue: palettes, per-pen records, stamps, books
// and cards, and the random colour that never repeats.
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "drawing/ResourcesLoader.h"
#include "eng/Random.h"

namespace {

using BriselDraw::ResourcesLoader;

// Checks the catalogue through the one loader the process shares, reading palettes, pen records,
// stamps and books against fixed values. Those cases only read, so they can run in any order. The
// random-colour case is the one that changes state: it scripts and reseeds the shared generator
// and moves the loader's last index. It reads that index first, so it does not need a fresh
// loader.
ResourcesLoader* loader() { return VXSingleton<ResourcesLoader>::instance(); }

TEST(DrawResources, OneLoaderForTheProcess) { EXPECT_EQ(loader(), VXSingleton<ResourcesLoader>::instance()); }

TEST(DrawResources, PalettesAndTheirRecordsMatch) {
    const ResourcesLoader* r = loader();
    // Fatal checks, because the lines below index up to 23 and a shorter palette would be read
    // past its end.
    ASSERT_EQ(r->getUsedColors().size(), 24u);
    ASSERT_EQ(r->getDoubleColors().size(), 24u);
    EXPECT_EQ(r->getUsedColors()[3], eng::Color3B(196, 0, 0));
    EXPECT_EQ(r->getUsedColors()[6], eng::Color3B(0, 120, 255));
    EXPECT_EQ(r->getUsedColors()[23], eng::Color3B(228, 255, 0));
    EXPECT_EQ(r->getDoubleColors()[3].outside, eng::Color3B(255, 233, 0));
    EXPECT_EQ(r->getDoubleColors()[3].inside, eng::Color3B(196, 0, 0));
    EXPECT_EQ(r->getDoubleColors()[2].outside, eng::Color3B(255, 255, 255));
    EXPECT_EQ(r->getDoubleColors()[2].inside, eng::Color3B(0, 0, 0));
    ASSERT_EQ(r->getNormalPenFiles().size(), 24u);
    ASSERT_EQ(r->getLightPenFiles().size(), 24u);
    ASSERT_EQ(r->getChalkPenFiles().size(), 24u);
    ASSERT_EQ(r->getDoubleColorPenFiles().size(), 24u);
    // The pen records run parallel to the palettes: entry i of each list carries colour i, so one
    // index picks both the swatch and its pen.
    for (size_t i = 0; i < 24; ++i) {
        EXPECT_EQ(r->getNormalPenFiles()[i].color, r->getUsedColors()[i]) << i;
        EXPECT_EQ(r->getLightPenFiles()[i].color, r->getUsedColors()[i]) << i;
        EXPECT_EQ(r->getChalkPenFiles()[i].color, r->getUsedColors()[i]) << i;
        EXPECT_EQ(r->getDoubleColorPenFiles()[i].outsideColor, r->getDoubleColors()[i].outside) << i;
        EXPECT_EQ(r->getDoubleColorPenFiles()[i].insideColor, r->getDoubleColors()[i].inside) << i;
    }
    // Pairs 3 and up keep the pen colours inside.
    for (size_t i = 3; i < 24; ++i) EXPECT_EQ(r->getDoubleColors()[i].inside, r->getUsedColors()[i]) << i;
}

TEST(DrawResources, StampIndexNamesTheStampOneHigher) {
    const auto& stamps = loader()->getStampFiles();
    ASSERT_EQ(stamps.size(), 24u);
    EXPECT_EQ(stamps.front().fileName, "stamp_1.png");
    EXPECT_EQ(stamps[9].fileName, "stamp_10.png");
    EXPECT_EQ(stamps.back().fileName, "stamp_24.png");
    // Out-of-range look-ups fall back to the first entry.
    EXPECT_EQ(loader()->stampFile(24).fileName, "stamp_1.png");
    // The index is signed, so the low side needs its own check: -1 gives entry 0, black, where 24
    // above was the first index past the end.
    EXPECT_EQ(loader()->usedColor(-1), eng::Color3B(0, 0, 0));
}

TEST(DrawResources, SevenBooksOfEightCards) {
    const auto& books = loader()->getBooks();
    ASSERT_EQ(books.size(), 7u);
    EXPECT_EQ(books[0].bookName, "Cars");
    EXPECT_EQ(books[6].bookName, "Fruits");
    EXPECT_EQ(books[2].coverImageFile, "coloring/book/book_3.png");
    for (const auto& book : books) ASSERT_EQ(book.cards.size(), 8u) << book.bookNumber;
    // Indexes count from 0 and the stored numbers from 1, so books[3].cards[7] is book 4, card 8,
    // and the card image path is built from those numbers.
    const BriselDraw::Card& cat8 = books[3].cards[7];
    EXPECT_EQ(cat8.bookNumber, 4);
    EXPECT_EQ(cat8.cardNumber, 8);
    EXPECT_EQ(cat8.resourceKind, 1);
    EXPECT_FALSE(cat8.cardFlag);
    EXPECT_EQ(cat8.framesFile, "ColoringRes/cat/8/frames.plist");
    EXPECT_EQ(cat8.cardImageFile, "coloring/card/4/8.png");
    // Searched for and not compared whole, so the path may carry something in front.
    EXPECT_NE(cat8.maskFile.find("ColoringRes/cat/8/x.png"), std::string::npos);
    // Here the frames sit in one folder for the whole book and the file is g1-2, not 1, so a file
    // name cannot be worked out from the card number alone.
    const BriselDraw::Card& dog1 = books[2].cards[0];
    EXPECT_EQ(dog1.resourceKind, 0);
    EXPECT_EQ(dog1.framesFile, "ColoringRes/dogs/frames/g1-2.plist");
    EXPECT_NE(dog1.grayFile.find("ColoringRes/dogs/gray/g1-2-bottom.png"), std::string::npos);
    EXPECT_EQ(books[1].cards[7].framesFile, "ColoringRes/girls/frames/girl1-2.plist");
}

TEST(DrawResources, RandomColourNeverRepeatsTheIndexBefore) {
    ResourcesLoader* r = loader();
    eng::Random& random = eng::Random::getInstance();
    // A draw that lands on the index before moves on by one; 20 wraps to 0.
    const int before = r->lastRandomIndex();
    // The scripted value equals the index before, so the draw must step on: 5 would become 6, and
    // 20 would become 0.
    random.scriptLrand48({before, before});
    r->randomColor();
    EXPECT_EQ(r->lastRandomIndex(), (before + 1) % 21);
    // All three values are 20 modulo 21, so once the first call has settled on 20 the second is
    // offered the same index again.
    random.scriptLrand48({20, 20, 20 + 21});
    r->randomColor();
    const int afterTwenty = r->lastRandomIndex();
    r->randomColor();
    EXPECT_NE(r->lastRandomIndex(), afterTwenty);
    // Free draws from the stream: never the same twice in a row.
    random.scriptLrand48({});
    // A fixed seed gives the same stream on each run, so the coverage check at the end does not
    // hang on luck.
    random.srand48(42);
    int last = r->lastRandomIndex();
    std::set<int> seen;
    for (int i = 0; i < 200; ++i) {
        r->randomColor();
        EXPECT_NE(r->lastRandomIndex(), last);
        last = r->lastRandomIndex();
        seen.insert(last);
    }
    // The expected 21 is the span 0 to 20 that the wrap above works in, while the palette itself
    // holds 24 entries.
    EXPECT_EQ(seen.size(), 21u) << "every palette colour comes up";
}

}  // namespace
