#pragma once
// Direct access to the stored blocks of list 3 (cell content) for the
// readers that rewrite a block in place: the block layout is the one the
// content writer stores (element records of 22 words from block word 13,
// then an unset word, Z, the mass absorption coefficient, the particle
// radius and the block's own end position).

inline constexpr int kL3Offset = 12;  // element records start after block word 12
inline constexpr int kL3Record = 22;  // words of an element record

// Loads list k at the store's base: its first store index and length.
// False when the file has no list k.
bool loadatbase(int k, int& first, int& length);

// Store index of block p's first word in list 3 loaded at first, and the
// block's element count; false when the list ends before block p.
bool contblock(int first, int length, int p, int& start, int& nelem);
