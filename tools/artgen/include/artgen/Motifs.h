#pragma once
// Motifs: the word a manifest entry gives in `motif=<word>` names what the
// picture shows, and artgen draws it as a colour emoji over the shape.
//
// A word maps to one emoji code point through the table in Motifs.cpp
// (case does not matter, '_' and ' ' count as '-': "Face_Happy" is
// "face-happy"). `motif=U+1F489` names a code point directly. A word the
// table lacks, or a code point the emoji font lacks, leaves the shape alone
// (the generator warns; the build goes on).
#include <cstdint>
#include <string>
#include <vector>

namespace artgen {

// The code point of a motif word or "U+XXXX"; false when it names none.
bool motifCodepoint(const std::string& motif, uint32_t& codepoint);

// The words the table knows, sorted (for documentation and tests).
std::vector<std::string> motifWords();

// The word in its table form: lower case, '_' and ' ' as '-'.
std::string normaliseMotifWord(const std::string& word);

}  // namespace artgen
