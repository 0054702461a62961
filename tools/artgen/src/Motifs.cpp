/*
 * Translates a motif, given as a plain word or as a "U+" code point, into the Unicode number of
 * the emoji to draw. The words live in one constant table. motifCodepoint reads the "U+" form
 * directly; for other text it tidies the spelling with normaliseMotifWord and looks the result up
 * in a map built from the table on first use. motifWords returns the same table as a sorted list,
 * so a new row reaches both the lookup and the list without further work. Nothing here loads a
 * font or draws; an unknown motif is reported by returning false.
 */
#include "artgen/Motifs.h"

#include <algorithm>
#include <cctype>
#include <map>

namespace artgen {
namespace {

// One row of the table below. Several words may share a code point, as "syringe" and "needle" both
// give 0x1F489, but one word can only lead to one code point. Both members are plain constants,
// which is what lets the whole table be constexpr.
struct MotifWord {
    // Must be spelt the way normaliseMotifWord writes it: lower case, with '-' between parts. A
    // row holding "Band_Aid" could never be found, because the text asked for is turned into
    // "band-aid" before the lookup while the table words go into the map unchanged.
    const char* word;
    // A single code point, so an emoji made of a sequence, such as one with a skin tone or a
    // joiner, cannot be expressed in this table.
    uint32_t codepoint;
};

// Grouped by where the game uses them; aliases sit beside the word they
// repeat. Every code point here is in Noto Color Emoji 2.042 (Debian
// bookworm's fonts-noto-color-emoji); a newer word may name one that an
// older font lacks, which only costs the motif.
constexpr MotifWord kMotifs[] = {
    // --- treatment tools
    {"syringe", 0x1F489}, {"needle", 0x1F489}, {"injection", 0x1F489}, {"shot", 0x1F489}, {"barrel", 0x1F489},
    {"swab", 0x1F9FD}, {"sponge", 0x1F9FD}, {"wipe", 0x1F9FD},
    {"cotton", 0x2601}, {"cotton-ball", 0x2601},
    {"bottle", 0x1F9F4}, {"alcohol", 0x1F9F4}, {"lotion", 0x1F9F4}, {"spray", 0x1F9F4}, {"ointment", 0x1F9F4},
    {"cream", 0x1F9F4}, {"vial", 0x1F9EA}, {"medicine-bottle", 0x1F9F4},
    {"pill", 0x1F48A}, {"medicine", 0x1F48A}, {"capsule", 0x1F48A}, {"tablet", 0x1F48A},
    {"blood", 0x1FA78}, {"blood-drop", 0x1FA78}, {"drop-of-blood", 0x1FA78},
    {"drop", 0x1F4A7}, {"droplet", 0x1F4A7}, {"water-drop", 0x1F4A7}, {"drip", 0x1F4A7}, {"drip-bag", 0x1F4A7},
    {"iv", 0x1F4A7}, {"tear", 0x1F4A7},
    {"bandage", 0x1FA79}, {"plaster", 0x1FA79}, {"tape", 0x1FA79}, {"band-aid", 0x1FA79},
    {"thermometer", 0x1F321}, {"temperature", 0x1F321},
    {"test-tube", 0x1F9EA}, {"tube", 0x1F9EA},
    {"microscope", 0x1F52C}, {"slide", 0x1F52C}, {"lens", 0x1F50D}, {"magnifier", 0x1F50D},
    {"stethoscope", 0x1FA7A}, {"doctor", 0x1FA7A},
    {"tourniquet", 0x1F380}, {"ribbon", 0x1F380}, {"bow", 0x1F380},
    {"mirror", 0x1FA9E}, {"tissue", 0x1F9FB}, {"towel", 0x1F9FB}, {"paper-roll", 0x1F9FB},
    {"soap", 0x1F9FC}, {"shower", 0x1F6BF}, {"bath", 0x1F6C1}, {"mask", 0x1F637},
    {"scissors", 0x2702}, {"tweezers", 0x1F97C}, {"lab-coat", 0x1F97C}, {"tooth", 0x1F9B7},
    {"toothbrush", 0x1FAA5}, {"dna", 0x1F9EC}, {"bone", 0x1F9B4}, {"x-ray", 0x1F9B4},
    {"hospital", 0x1F3E5}, {"ambulance", 0x1F691}, {"clipboard", 0x1F4CB}, {"chart", 0x1F4C8},
    {"plunger", 0x1F489}, {"liquid", 0x1F4A7}, {"medicine-liquid", 0x1F4A7}, {"ointment-dab", 0x1F9F4},
    {"endoscope", 0x1F526}, {"flashlight", 0x1F526}, {"torch", 0x1F526}, {"suction-pipe", 0x1F964},
    {"suction", 0x1F964}, {"straw", 0x1F964}, {"hair", 0x1F9B1}, {"curly-hair", 0x1F9B1}, {"comb", 0x1FAAE},
    {"haircut", 0x1F487}, {"stretcher", 0x1F6CF}, {"wheelchair", 0x1F9BD}, {"crutch", 0x1FA7C},
    {"vein", 0x1FA78}, {"drip-stand", 0x1F4A7}, {"eyepiece", 0x1F50D}, {"knob", 0x1F39B}, {"dial", 0x1F39B},
    {"arrow-left", 0x2B05}, {"arrow-right", 0x27A1}, {"arrow-up", 0x2B06},
    {"heartbeat", 0x1F493}, {"pulse", 0x1F493}, {"battery", 0x1F50B}, {"plug", 0x1F50C},
    // --- body
    {"mouth", 0x1F444}, {"oral", 0x1F444}, {"lips", 0x1F444}, {"ear", 0x1F442}, {"nose", 0x1F443},
    {"eye", 0x1F441}, {"eyes", 0x1F440}, {"tongue", 0x1F445}, {"arm", 0x1F4AA}, {"muscle", 0x1F4AA},
    {"leg", 0x1F9B5}, {"foot", 0x1F9B6}, {"brain", 0x1F9E0}, {"lungs", 0x1FAC1}, {"bottom", 0x1F351},
    {"buttock", 0x1F351}, {"peach", 0x1F351},
    // --- germs and cells
    {"germ", 0x1F9A0}, {"virus", 0x1F9A0}, {"bacteria", 0x1F9A0}, {"microbe", 0x1F9A0}, {"bug", 0x1F41B},
    {"cell", 0x1F7E2}, {"bubble", 0x1FAE7}, {"bubbles", 0x1FAE7}, {"foam", 0x1FAE7},
    // --- economy and rewards
    {"coin", 0x1FA99}, {"coins", 0x1FA99}, {"gold", 0x1FA99}, {"money", 0x1F4B0}, {"money-bag", 0x1F4B0},
    {"price", 0x1F3F7}, {"tag", 0x1F3F7},
    {"gem", 0x1F48E}, {"gems", 0x1F48E}, {"diamond", 0x1F48E}, {"jewel", 0x1F48E},
    {"lock", 0x1F512}, {"locked", 0x1F512}, {"unlock", 0x1F513}, {"unlocked", 0x1F513}, {"key", 0x1F511},
    {"gift", 0x1F381}, {"present", 0x1F381}, {"bonus", 0x1F381}, {"box", 0x1F4E6}, {"package", 0x1F4E6},
    {"star", 0x2B50}, {"glowing-star", 0x1F31F}, {"sparkle", 0x2728}, {"sparkles", 0x2728}, {"glitter", 0x2728},
    {"shine", 0x2728}, {"light", 0x1F4A1}, {"hint", 0x1F4A1}, {"idea", 0x1F4A1}, {"bulb", 0x1F4A1},
    {"balloon", 0x1F388}, {"party", 0x1F389}, {"confetti", 0x1F38A}, {"celebrate", 0x1F389},
    {"trophy", 0x1F3C6}, {"cup", 0x1F3C6}, {"medal", 0x1F3C5}, {"crown", 0x1F451}, {"level", 0x1F396},
    {"level-up", 0x1F53C}, {"up-arrow", 0x1F53C},
    {"cart", 0x1F6D2}, {"shop", 0x1F6CD}, {"shopping", 0x1F6CD}, {"buy", 0x1F6D2},
    {"tv", 0x1F4FA}, {"video", 0x1F4FA}, {"ad", 0x1F4FA}, {"film", 0x1F3AC}, {"clapper", 0x1F3AC},
    {"phone", 0x1F4F1}, {"mobile", 0x1F4F1}, {"shortcut", 0x1F4F1}, {"calendar", 0x1F4C5}, {"daily", 0x1F4C5},
    // --- interface
    {"plus", 0x2795}, {"add", 0x2795}, {"more", 0x2795}, {"minus", 0x2796}, {"less", 0x2796},
    {"close", 0x274C}, {"x", 0x274C}, {"cross", 0x274C}, {"cancel", 0x274C}, {"no", 0x274C}, {"wrong", 0x274C},
    {"ok", 0x2705}, {"check", 0x2705}, {"yes", 0x2705}, {"done", 0x2705}, {"right-answer", 0x2705},
    {"tick", 0x2714}, {"choose", 0x2714}, {"selected", 0x2714},
    {"arrow", 0x27A1}, {"right", 0x27A1}, {"next", 0x27A1}, {"go", 0x27A1}, {"forward", 0x27A1},
    {"left", 0x2B05}, {"previous", 0x2B05}, {"up", 0x2B06}, {"down", 0x2B07}, {"arrow-down", 0x2B07},
    {"back", 0x1F519}, {"return", 0x1F519}, {"home", 0x1F3E0}, {"house", 0x1F3E0},
    {"play", 0x25B6}, {"start", 0x25B6}, {"pause", 0x23F8}, {"stop", 0x23F9}, {"replay", 0x1F504},
    {"again", 0x1F504}, {"retry", 0x1F504}, {"refresh", 0x1F504}, {"undo", 0x21A9}, {"redo", 0x21AA},
    {"share", 0x1F4E4}, {"send", 0x1F4E4}, {"album", 0x1F5BC}, {"picture", 0x1F5BC}, {"photo", 0x1F5BC},
    {"frame", 0x1F5BC}, {"camera", 0x1F4F7}, {"book", 0x1F4D6}, {"help", 0x2753}, {"question", 0x2753},
    {"info", 0x2139}, {"tip", 0x1F4A1}, {"warning", 0x26A0}, {"exclamation", 0x2757}, {"new", 0x1F195},
    {"hand", 0x1F446}, {"finger", 0x1F446}, {"pointer", 0x1F446}, {"tap", 0x1F446}, {"point-up", 0x1F446},
    {"point-down", 0x1F447}, {"point-left", 0x1F448}, {"point-right", 0x1F449}, {"wave", 0x1F44B},
    {"palm", 0x270B}, {"thumbs-up", 0x1F44D}, {"like", 0x1F44D}, {"clap", 0x1F44F},
    {"heart", 0x2764}, {"love", 0x2764}, {"life", 0x2764}, {"lives", 0x2764}, {"broken-heart", 0x1F494},
    {"clock", 0x23F0}, {"alarm", 0x23F0}, {"time", 0x23F1}, {"timer", 0x23F1}, {"stopwatch", 0x23F1},
    {"hourglass", 0x231B}, {"bell", 0x1F514}, {"sound", 0x1F50A}, {"speaker", 0x1F50A}, {"mute", 0x1F507},
    {"music", 0x1F3B5}, {"note", 0x1F3B5}, {"settings", 0x2699}, {"gear", 0x2699}, {"menu", 0x1F4CB},
    {"list", 0x1F4CB}, {"trash", 0x1F5D1}, {"delete", 0x1F5D1}, {"save", 0x1F4BE}, {"search", 0x1F50D},
    {"target", 0x1F3AF}, {"bullseye", 0x1F3AF}, {"flag", 0x1F3C1}, {"finish", 0x1F3C1}, {"number", 0x1F522},
    {"download", 0x1F4E5}, {"globe", 0x1F310}, {"web", 0x1F310}, {"mail", 0x1F4E7}, {"message", 0x1F4AC},
    {"speech", 0x1F4AC}, {"thought", 0x1F4AD}, {"bubble-speech", 0x1F4AC},
    // --- places and furniture
    {"door", 0x1F6AA}, {"room", 0x1F6AA}, {"bed", 0x1F6CF}, {"chair", 0x1FA91}, {"seat", 0x1FA91},
    {"window", 0x1FA9F}, {"desk", 0x1FA91}, {"couch", 0x1F6CB}, {"sofa", 0x1F6CB}, {"toilet", 0x1F6BD},
    {"tray", 0x1F37D}, {"plate", 0x1F37D}, {"plant", 0x1FAB4},
    // --- faces of the patients
    {"face", 0x1F642}, {"face-normal", 0x1F642}, {"face-calm", 0x1F642}, {"face-smile", 0x1F60A},
    {"face-hurt", 0x1F623}, {"face-pain", 0x1F623}, {"face-ouch", 0x1F616}, {"face-cry", 0x1F62D},
    {"face-crying", 0x1F62D}, {"face-sad", 0x1F622}, {"face-happy", 0x1F601}, {"face-joy", 0x1F604},
    {"face-laugh", 0x1F606}, {"face-blink", 0x1F60C}, {"face-closed", 0x1F60C}, {"face-eyes-closed", 0x1F60C},
    {"face-sleep", 0x1F634}, {"face-sleepy", 0x1F62A}, {"face-sick", 0x1F912}, {"face-ill", 0x1F912},
    {"face-fever", 0x1F912}, {"face-cold", 0x1F927}, {"face-sneeze", 0x1F927}, {"face-surprised", 0x1F62E},
    {"face-scared", 0x1F628}, {"face-worried", 0x1F61F}, {"face-love", 0x1F60D}, {"face-cool", 0x1F60E},
    {"face-wink", 0x1F609}, {"face-open-mouth", 0x1F62E}, {"face-tongue", 0x1F61B}, {"face-dizzy", 0x1F635},
    {"face-angry", 0x1F620}, {"face-mask", 0x1F637}, {"face-star", 0x1F929}, {"face-yum", 0x1F60B},
    {"baby", 0x1F476}, {"child", 0x1F9D2}, {"kid", 0x1F9D2}, {"boy", 0x1F466}, {"girl", 0x1F467},
    {"patient", 0x1F9D2}, {"person", 0x1F9D1}, {"nurse", 0x1F469},
    // --- animals
    {"bird", 0x1F426}, {"chick", 0x1F424}, {"fish", 0x1F41F}, {"tropical-fish", 0x1F420},
    {"blowfish", 0x1F421}, {"shell", 0x1F41A}, {"crab", 0x1F980}, {"octopus", 0x1F419}, {"whale", 0x1F433},
    {"dolphin", 0x1F42C}, {"shark", 0x1F988}, {"frog", 0x1F438}, {"rabbit", 0x1F430}, {"bunny", 0x1F430},
    {"cat", 0x1F431}, {"dog", 0x1F436}, {"puppy", 0x1F436}, {"mouse", 0x1F42D}, {"hamster", 0x1F439},
    {"mole", 0x1F439}, {"bear", 0x1F43B}, {"panda", 0x1F43C}, {"monkey", 0x1F435}, {"pig", 0x1F437},
    {"cow", 0x1F42E}, {"duck", 0x1F986}, {"owl", 0x1F989}, {"penguin", 0x1F427}, {"bee", 0x1F41D},
    {"butterfly", 0x1F98B}, {"ladybug", 0x1F41E}, {"turtle", 0x1F422}, {"snail", 0x1F40C}, {"lion", 0x1F981},
    {"tiger", 0x1F42F}, {"fox", 0x1F98A}, {"koala", 0x1F428}, {"unicorn", 0x1F984}, {"dinosaur", 0x1F996},
    {"elephant", 0x1F418}, {"giraffe", 0x1F992}, {"horse", 0x1F434}, {"sheep", 0x1F411}, {"chicken", 0x1F414},
    {"ghost", 0x1F47B}, {"boo", 0x1F47B}, {"alien", 0x1F47D}, {"robot", 0x1F916}, {"monster", 0x1F47E},
    // --- the mini-game worlds
    {"bomb", 0x1F4A3}, {"boom", 0x1F4A5}, {"explosion", 0x1F4A5}, {"bang", 0x1F4A5}, {"fire", 0x1F525},
    {"cloud", 0x2601}, {"storm", 0x26C8}, {"thunder", 0x26C8}, {"dark-cloud", 0x1F329}, {"rain", 0x1F327},
    {"umbrella", 0x2602}, {"sun", 0x2600}, {"moon", 0x1F319}, {"rainbow", 0x1F308}, {"snow", 0x2744},
    {"snowflake", 0x2744}, {"wind", 0x1F32C}, {"tree", 0x1F333}, {"palm-tree", 0x1F334}, {"flower", 0x1F33C},
    {"tulip", 0x1F337}, {"rose", 0x1F339}, {"leaf", 0x1F343}, {"grass", 0x1F33F}, {"clover", 0x1F340},
    {"mushroom", 0x1F344}, {"mountain", 0x26F0}, {"island", 0x1F3DD}, {"wave-water", 0x1F30A},
    {"water", 0x1F30A}, {"sea", 0x1F30A}, {"rock", 0x1FAA8}, {"stone", 0x1FAA8},
    {"ladder", 0x1FA9C}, {"brick", 0x1F9F1}, {"bricks", 0x1F9F1}, {"wall", 0x1F9F1},
    {"ball", 0x26BD}, {"football", 0x26BD}, {"basketball", 0x1F3C0}, {"tennis", 0x1F3BE}, {"baseball", 0x26BE},
    {"paddle", 0x1F3D3}, {"bat", 0x1F3CF}, {"racket", 0x1F3F8}, {"rocket", 0x1F680}, {"boat", 0x26F5},
    {"ship", 0x1F6A2}, {"anchor", 0x2693}, {"hook", 0x1FA9D}, {"fishing", 0x1F3A3}, {"fishing-rod", 0x1F3A3},
    {"line", 0x1F3A3}, {"kite", 0x1FA81}, {"plane", 0x2708}, {"car", 0x1F697}, {"train", 0x1F682},
    {"spring", 0x1F300}, {"jump", 0x1F998}, {"kangaroo", 0x1F998}, {"basket", 0x1F9FA}, {"bin", 0x1F5D1},
    {"card", 0x1F0CF}, {"cards", 0x1F3B4}, {"joker", 0x1F0CF}, {"puzzle", 0x1F9E9}, {"dice", 0x1F3B2},
    {"magnet", 0x1F9F2}, {"wand", 0x1FA84}, {"magic", 0x1FA84}, {"shield", 0x1F6E1}, {"hammer", 0x1F528},
    {"mallet", 0x1F528}, {"toy", 0x1F9F8}, {"teddy", 0x1F9F8}, {"yo-yo", 0x1FA80}, {"game", 0x1F3AE},
    {"controller", 0x1F3AE}, {"joystick", 0x1F579}, {"pinwheel", 0x1F390}, {"lantern", 0x1F3EE},
    // --- food
    {"apple", 0x1F34E}, {"banana", 0x1F34C}, {"cherry", 0x1F352}, {"strawberry", 0x1F353}, {"grapes", 0x1F347},
    {"orange", 0x1F34A}, {"lemon", 0x1F34B}, {"melon", 0x1F349}, {"watermelon", 0x1F349}, {"pear", 0x1F350},
    {"carrot", 0x1F955}, {"cake", 0x1F370}, {"birthday-cake", 0x1F382}, {"candy", 0x1F36C},
    {"sweet", 0x1F36C}, {"lollipop", 0x1F36D}, {"ice-cream", 0x1F366}, {"icecream", 0x1F366},
    {"cookie", 0x1F36A}, {"donut", 0x1F369}, {"milk", 0x1F95B}, {"juice", 0x1F9C3}, {"honey", 0x1F36F},
    {"bread", 0x1F35E}, {"cupcake", 0x1F9C1}, {"chocolate", 0x1F36B}, {"egg", 0x1F95A},
    // --- the colouring book
    {"crayon", 0x1F58D}, {"pencil", 0x270F}, {"pen", 0x1F58A}, {"brush", 0x1F58C}, {"paintbrush", 0x1F58C},
    {"palette", 0x1F3A8}, {"paint", 0x1F3A8}, {"colours", 0x1F3A8}, {"colors", 0x1F3A8}, {"art", 0x1F3A8},
    {"eraser", 0x1F9FD}, {"rubber", 0x1F9FD}, {"bucket", 0x1FAA3}, {"fill", 0x1FAA3}, {"stamp", 0x1F4EE},
    {"sticker", 0x1F31F}, {"page", 0x1F4C4}, {"paper", 0x1F4C4}, {"notebook", 0x1F4D3}, {"ruler", 0x1F4CF},
    {"pin", 0x1F4CC}, {"paperclip", 0x1F4CE}, {"t-shirt", 0x1F455}, {"dress", 0x1F457}, {"hat", 0x1F3A9},
    {"cap", 0x1F9E2}, {"glasses", 0x1F453}, {"sunglasses", 0x1F576}, {"shoe", 0x1F45F}, {"sock", 0x1F9E6},
};

}  // namespace

// Brings the spellings a person may type to the one form used in the table: "Band_Aid", "band aid"
// and "BAND-AID" all become "band-aid". It works byte for byte, so the length never changes.
// Blanks at the ends are not trimmed but turned into '-', so " star" becomes "-star" and finds
// nothing.
std::string normaliseMotifWord(const std::string& word) {
    std::string out;
    out.reserve(word.size());
    // The loop variable is unsigned because std::tolower is undefined for negative values other
    // than EOF, which a plain char can hold for bytes from 0x80 up.
    for (unsigned char c : word) out += (c == '_' || c == ' ') ? '-' : char(std::tolower(c));
    return out;
}

// Returns true and sets codepoint on success; on false, codepoint keeps what the caller had in it.
// Text with a "U+" prefix is settled inside the first branch and never falls back to the word
// table, so a mistyped number is a failure and not a search for an odd word. The numeric form also
// gives access to emoji that have no word.
bool motifCodepoint(const std::string& motif, uint32_t& codepoint) {
    // The size test comes first so that motif[0] and motif[1] exist and at least one character
    // follows the prefix. A bare "U+" therefore goes on to the word lookup, where no row matches
    // it.
    if (motif.size() > 2 && (motif[0] == 'U' || motif[0] == 'u') && motif[1] == '+') {
        const std::string hex = motif.substr(2);
        // Four to six digits is the usual way to write a code point, so "U+0041" is accepted and
        // "U+41" is not. The upper limit also keeps the sum below in range: six digits reach at
        // most 0xFFFFFF, well within 32 bits.
        if (hex.size() < 4 || hex.size() > 6) return false;
        uint32_t v = 0;
        for (char c : hex) {
            // Stays -1 when none of the three ranges fits, which is how a stray character is
            // recognised after the chain.
            int d = -1;
            if (c >= '0' && c <= '9') d = c - '0';
            else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
            else if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
            if (d < 0) return false;
            // Shifts the digits read so far up by one hex place and adds the new one. For "1F489"
            // v runs through 0x1, 0x1F, 0x1F4, 0x1F48 and 0x1F489.
            v = v * 16 + uint32_t(d);
        }
        // Six digits can exceed the end of Unicode, so "U+110000" gets past the length check and
        // is turned down here, as is "U+0000". codepoint is assigned only after this test.
        if (v == 0 || v > 0x10FFFF) return false;
        codepoint = v;
        return true;
    }
    // Built on the first call that gets this far and kept until the program ends, so later lookups
    // skip the work. C++ runs the initialiser of a local static once even if several threads
    // arrive together, and the map is const afterwards, so reading it needs no lock.
    static const std::map<std::string, uint32_t> table = [] {
        std::map<std::string, uint32_t> t;
        // emplace does not overwrite, so if a word stands in the table twice, the earlier row
        // wins. Apart from that, the order of rows has no effect on lookup.
        for (const MotifWord& m : kMotifs) t.emplace(m.word, m.codepoint);
        return t;
    }();
    // Only the lookup key is normalised; the "U+" branch above works on the text as given and
    // accepts either case by itself.
    auto it = table.find(normaliseMotifWord(motif));
    if (it == table.end()) return false;
    codepoint = it->second;
    return true;
}

// Lists the words that motifCodepoint knows, aliases included, in byte order and without repeats.
// It returns a fresh vector built from the table on each call, so the caller may change it freely.
// The "U+" form is not represented in the list.
std::vector<std::string> motifWords() {
    std::vector<std::string> words;
    for (const MotifWord& m : kMotifs) words.push_back(m.word);
    // Sorting has to come before the next step, because std::unique removes only equal neighbours.
    std::sort(words.begin(), words.end());
    // std::unique moves the kept words to the front and returns where they end; without the erase,
    // leftover strings would stay at the tail of the list.
    words.erase(std::unique(words.begin(), words.end()), words.end());
    return words;
}

}  // namespace artgen
