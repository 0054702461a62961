/*
 * Turns compiled-in tables into the lists that the colouring tools read. The constructor does all
 * the building: it copies the colour tables, derives the pen records from those copies, numbers
 * the stamps and then assembles the books card by card. Card files come from a table for the first
 * three books and from a folder rule for the rest. Afterwards the one thing that changes is the
 * index remembered by randomColor(). The look-ups by index fall back to entry 0 and so depend on
 * the lists not being empty.
 */
#include "drawing/ResourcesLoader.h"

#include "eng/FileUtils.h"
#include "eng/Random.h"

namespace BriselDraw {

namespace {

using C = eng::Color3B;

// The order is shared: the normal, light and chalk pen records are built from this table one for
// one, so an index means the same colour in each. From the fourth entry on, the inside colours of
// kDoubleColors follow the same order, so a change here needs the same change there to keep them
// matched.
const C kUsedColors[] = {
    C(0, 0, 0),       C(255, 255, 255), C(127, 127, 127), C(196, 0, 0),     C(121, 1, 1),     C(255, 99, 161),
    C(0, 120, 255),   C(0, 18, 255),    C(78, 0, 255),    C(144, 0, 255),   C(255, 0, 210),   C(246, 120, 254),
    C(0, 198, 255),   C(133, 236, 255), C(95, 255, 182),  C(0, 255, 42),    C(19, 185, 1),    C(0, 111, 29),
    C(255, 0, 0),     C(255, 120, 0),   C(255, 180, 0),   C(255, 222, 0),   C(252, 255, 0),   C(228, 255, 0),
};

// Outside, inside. The inside colours are the pen colours, except that the
// first three pairs carry white, grey and black in another order.
const ColorPair kDoubleColors[] = {
    {C(0, 0, 0), C(255, 255, 255)},     {C(230, 230, 230), C(127, 127, 127)}, {C(255, 255, 255), C(0, 0, 0)},
    {C(255, 233, 0), C(196, 0, 0)},     {C(203, 253, 0), C(121, 1, 1)},       {C(255, 250, 199), C(255, 99, 161)},
    {C(255, 252, 0), C(0, 120, 255)},   {C(0, 251, 255), C(0, 18, 255)},      {C(12, 255, 0), C(78, 0, 255)},
    {C(216, 255, 0), C(144, 0, 255)},   {C(255, 222, 159), C(255, 0, 210)},   {C(225, 254, 182), C(246, 120, 254)},
    {C(3, 33, 100), C(0, 198, 255)},    {C(0, 78, 255), C(133, 236, 255)},    {C(42, 2, 254), C(95, 255, 182)},
    {C(22, 1, 134), C(0, 255, 42)},     {C(255, 246, 0), C(19, 185, 1)},      {C(0, 254, 191), C(0, 111, 29)},
    {C(246, 254, 0), C(255, 0, 0)},     {C(122, 253, 0), C(255, 120, 0)},     {C(255, 0, 0), C(255, 180, 0)},
    {C(0, 0, 0), C(255, 222, 0)},       {C(0, 78, 255), C(252, 255, 0)},      {C(162, 0, 255), C(228, 255, 0)},
};

// A walk round the colour wheel.
const C kRandomColors[] = {
    C(255, 218, 0), C(218, 255, 0), C(145, 255, 0), C(72, 255, 0),  C(0, 255, 0),   C(0, 255, 72),
    C(0, 255, 145), C(0, 255, 218), C(0, 218, 255), C(0, 145, 255), C(0, 72, 255),  C(0, 0, 255),
    C(72, 0, 255),  C(145, 0, 255), C(218, 0, 255), C(255, 0, 218), C(255, 0, 145), C(255, 0, 72),
    C(255, 0, 0),   C(255, 72, 0),  C(255, 145, 0),
};

// This sizes the name and folder tables below. Raising it without adding entries leaves null
// pointers at their ends, and the constructor would build strings from them.
constexpr int kBookCount = 7;
// This is also the row length of kNamedCards, where a missing entry would likewise hold null
// pointers.
constexpr int kCardsPerBook = 8;

// The index is the book number minus one. The first three names go with the rows of kNamedCards
// and the other four with kFolderBooks, so the three tables have to be reordered together.
const char* const kBookNames[kBookCount] = {"Cars", "Girls", "Dogs", "Cats", "Kids", "Animals", "Fruits"};

// Books 1-3 name every card's sheet, mask and grey picture.
struct NamedCard {
    // This path is stored as it stands, while the mask and grey paths are resolved to full ones.
    const char* frames;
    const char* mask;
    const char* gray;
};
// The row is the book number minus one and the column the card number minus one. The numbers in
// the file names are not card numbers: card 2 of book 1 is car3-1.
const NamedCard kNamedCards[3][kCardsPerBook] = {
    {
        {"ColoringRes/cars/frames/car1-1.plist", "ColoringRes/cars/mask/car_1_1.plist", "ColoringRes/cars/gray/c1-1-bottom.png"},
        {"ColoringRes/cars/frames/car3-1.plist", "ColoringRes/cars/mask/car_3_1.plist", "ColoringRes/cars/gray/c3-1-bottom.png"},
        {"ColoringRes/cars/frames/car3-4.plist", "ColoringRes/cars/mask/car_3_4.plist", "ColoringRes/cars/gray/c3-4-bottom.png"},
        {"ColoringRes/cars/frames/car4-2.plist", "ColoringRes/cars/mask/car_4_2.plist", "ColoringRes/cars/gray/c4-2-bottom.png"},
        {"ColoringRes/cars/frames/car5-1.plist", "ColoringRes/cars/mask/car_5_1.plist", "ColoringRes/cars/gray/c5-1-bottom.png"},
        {"ColoringRes/cars/frames/car5-2.plist", "ColoringRes/cars/mask/car_5_2.plist", "ColoringRes/cars/gray/c5-2-bottom.png"},
        {"ColoringRes/cars/frames/car5-5.plist", "ColoringRes/cars/mask/car_5_5.plist", "ColoringRes/cars/gray/c5-5-bottom.png"},
        {"ColoringRes/cars/frames/car6-3.plist", "ColoringRes/cars/mask/car_6_3.plist", "ColoringRes/cars/gray/c6-3-bottom.png"},
    },
    {
        {"ColoringRes/girls/frames/girl2-4.plist", "ColoringRes/girls/mask/girl_2_4.plist", "ColoringRes/girls/gray/gz2-4-bottom.png"},
        {"ColoringRes/girls/frames/girl2-3.plist", "ColoringRes/girls/mask/girl_2_3.plist", "ColoringRes/girls/gray/gz2-3-bottom.png"},
        {"ColoringRes/girls/frames/girl2-2.plist", "ColoringRes/girls/mask/girl_2_2.plist", "ColoringRes/girls/gray/gz2-2-bottom.png"},
        {"ColoringRes/girls/frames/girl2-1.plist", "ColoringRes/girls/mask/girl_2_1.plist", "ColoringRes/girls/gray/gz2-1-bottom.png"},
        {"ColoringRes/girls/frames/girl1-5.plist", "ColoringRes/girls/mask/girl_1_5.plist", "ColoringRes/girls/gray/gz1-5-bottom.png"},
        {"ColoringRes/girls/frames/girl1-4.plist", "ColoringRes/girls/mask/girl_1_4.plist", "ColoringRes/girls/gray/gz1-4-bottom.png"},
        {"ColoringRes/girls/frames/girl1-3.plist", "ColoringRes/girls/mask/girl_1_3.plist", "ColoringRes/girls/gray/gz1-3-bottom.png"},
        {"ColoringRes/girls/frames/girl1-2.plist", "ColoringRes/girls/mask/girl_1_2.plist", "ColoringRes/girls/gray/gz1-2-bottom.png"},
    },
    {
        {"ColoringRes/dogs/frames/g1-2.plist", "ColoringRes/dogs/mask/dog_1_2.plist", "ColoringRes/dogs/gray/g1-2-bottom.png"},
        {"ColoringRes/dogs/frames/g1-4.plist", "ColoringRes/dogs/mask/dog_1_4.plist", "ColoringRes/dogs/gray/g1-4-bottom.png"},
        {"ColoringRes/dogs/frames/g2-5.plist", "ColoringRes/dogs/mask/dog_2_5.plist", "ColoringRes/dogs/gray/g2-5-bottom.png"},
        {"ColoringRes/dogs/frames/g3-3.plist", "ColoringRes/dogs/mask/dog_3_3.plist", "ColoringRes/dogs/gray/g3-3-bottom.png"},
        {"ColoringRes/dogs/frames/g3-5.plist", "ColoringRes/dogs/mask/dog_3_5.plist", "ColoringRes/dogs/gray/g3-5-bottom.png"},
        {"ColoringRes/dogs/frames/g4-3.plist", "ColoringRes/dogs/mask/dog_4_3.plist", "ColoringRes/dogs/gray/g4-3-bottom.png"},
        {"ColoringRes/dogs/frames/g5-2.plist", "ColoringRes/dogs/mask/dog_5_2.plist", "ColoringRes/dogs/gray/g5-2-bottom.png"},
        {"ColoringRes/dogs/frames/g6-1.plist", "ColoringRes/dogs/mask/dog_6_1.plist", "ColoringRes/dogs/gray/g6-1-bottom.png"},
    },
};

// Books 4-7 keep each card in a folder named after its number.
const char* const kFolderBooks[kBookCount - 3] = {"cat", "kids", "animals", "fruits"};

// N is deduced from the array, so a list takes its length from its table and no count has to be
// kept in step.
template <class T, size_t N>
std::vector<T> listOf(const T (&table)[N]) {
    return std::vector<T>(table, table + N);
}

}  // namespace

ResourcesLoader::ResourcesLoader()
    : usedColors_(listOf(kUsedColors)), doubleColors_(listOf(kDoubleColors)), randomColors_(listOf(kRandomColors)) {
    // This and the loops below keep the palette order, so record i and colour i belong together.
    for (const C& c : usedColors_) normalPenFiles_.push_back({c});
    for (const C& c : usedColors_) lightPenFiles_.push_back({c});
    for (const ColorPair& pair : doubleColors_) doubleColorPenFiles_.push_back({pair.outside, pair.inside});
    for (const C& c : usedColors_) chalkPenFiles_.push_back({c});
    // Names count from 1 and the list from 0, so entry 0 is stamp_1.png and entry 23 is
    // stamp_24.png.
    for (int n = 1; n <= 24; ++n) stampFiles_.push_back({"stamp_" + std::to_string(n) + ".png"});

    // Full paths are worked out once, during construction. A later change in how FileUtils
    // resolves names does not reach the cards already built.
    const eng::FileUtils& files = eng::FileUtils::getInstance();
    for (int n = 1; n <= kBookCount; ++n) {
        Book book;
        book.bookNumber = n;
        book.bookName = kBookNames[n - 1];
        book.coverImageFile = "coloring/book/book_" + std::to_string(n) + ".png";
        for (int c = 1; c <= kCardsPerBook; ++c) {
            Card card;
            card.bookNumber = n;
            card.cardNumber = c;
            // The kind tells which naming rule below applied: 0 for the table, 1 for the folders.
            card.resourceKind = n <= 3 ? 0 : 1;
            card.cardFlag = false;
            card.cardImageFile = "coloring/card/" + std::to_string(n) + "/" + std::to_string(c) + ".png";
            std::string mask, gray;
            if (n <= 3) {
                const NamedCard& named = kNamedCards[n - 1][c - 1];
                card.framesFile = named.frames;
                mask = named.mask;
                gray = named.gray;
            } else {
                // Book 5, card 3 takes kFolderBooks[1] and gives "ColoringRes/kids/3/", to which
                // the three fixed file names are added.
                const std::string folder =
                    std::string("ColoringRes/") + kFolderBooks[n - 4] + "/" + std::to_string(c) + "/";
                card.framesFile = folder + "frames.plist";
                mask = folder + "x.png";
                gray = folder + "g.png";
            }
            // The mask is a .plist in the first three books and a .png in the others, so code that
            // loads it has to look at resourceKind or the extension.
            card.maskFile = files.fullPathForFilename(mask);
            card.grayFile = files.fullPathForFilename(gray);
            book.cards.push_back(card);
        }
        // The list receives a copy, so the cards have to be complete by this point.
        books_.push_back(book);
    }
}

const eng::Color3B& ResourcesLoader::randomColor() {
    const int size = static_cast<int>(randomColors_.size());
    // Taking the remainder on unsigned values keeps it from going negative; with 21 colours it is
    // 0 to 20.
    int i = static_cast<int>(static_cast<unsigned long>(eng::Random::getInstance().lrand48()) %
                             static_cast<unsigned long>(size));
    // A repeat moves on to the next colour instead of drawing again: 5 after 5 gives 6, and 20
    // after 20 wraps to 0. The colour following the last one therefore comes up on two of the 21
    // remainders. The rule needs at least two colours in the table.
    if (i == lastRandomIndex_) i = (i + 1 == size) ? 0 : i + 1;
    lastRandomIndex_ = i;
    return randomColors_[static_cast<size_t>(i)];
}

const eng::Color3B& ResourcesLoader::usedColor(int index) const {
    // The negative test has to come before the cast, which would turn -1 into a huge index. Both
    // -1 and 24 give black, the first entry.
    return index >= 0 && index < static_cast<int>(usedColors_.size()) ? usedColors_[static_cast<size_t>(index)]
                                                                     : usedColors_[0];
}

const ColorPair& ResourcesLoader::doubleColor(int index) const {
    // The fallback pair is black outside with white inside.
    return index >= 0 && index < static_cast<int>(doubleColors_.size()) ? doubleColors_[static_cast<size_t>(index)]
                                                                       : doubleColors_[0];
}

const StampFile& ResourcesLoader::stampFile(int index) const {
    // The index counts from 0, not from the number in the file name: 24 is already outside and
    // gives stamp_1.png.
    return index >= 0 && index < static_cast<int>(stampFiles_.size()) ? stampFiles_[static_cast<size_t>(index)]
                                                                     : stampFiles_[0];
}

}  // namespace BriselDraw
