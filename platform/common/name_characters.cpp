#include "name_characters.h"

namespace {

// Unicode's Default_Ignorable_Code_Point, whole, as DerivedCoreProperties.txt lists it
// (Unicode 15.1; 14.0 has the same ranges): characters that show as nothing where they
// are not supported, such as the bidirectional marks, embeddings, overrides and isolates,
// the zero-width characters, the fillers, the variation selectors (U+180B–180D and U+180F
// for Mongolian, U+FE00–FE0F, U+E0100–E01EF) and the tags. The property also takes in the
// unassigned code points around them, kept for more of the same.
const unsigned default_ignorable_ranges[][2] = {
    {0x00AD, 0x00AD},   {0x034F, 0x034F},   {0x061C, 0x061C}, {0x115F, 0x1160}, {0x17B4, 0x17B5},
    {0x180B, 0x180F},   {0x200B, 0x200F},   {0x202A, 0x202E}, {0x2060, 0x206F}, {0x3164, 0x3164},
    {0xFE00, 0xFE0F},   {0xFEFF, 0xFEFF},   {0xFFA0, 0xFFA0}, {0xFFF0, 0xFFF8}, {0x1BCA0, 0x1BCA3},
    {0x1D173, 0x1D17A}, {0xE0000, 0xE0FFF},
};

// Not default-ignorable, but no more fit to be shown as themselves: the C0 controls, DEL
// and the C1 controls, which terminals obey; the line and paragraph separators, which
// break the line; the interlinear annotation marks, which hide the text between them.
const unsigned other_hidden_ranges[][2] = {
    {0x0000, 0x001F},
    {0x007F, 0x009F},
    {0x2028, 0x2029},
    {0xFFF9, 0xFFFB},
};

template <unsigned count>
bool in_ranges(const unsigned (&ranges)[count][2], unsigned code_point) {
  for (const auto& range : ranges) {
    if (code_point >= range[0] && code_point <= range[1]) return true;
  }
  return false;
}

}  // namespace

bool is_hidden_character(unsigned code_point) {
  return in_ranges(default_ignorable_ranges, code_point) ||
         in_ranges(other_hidden_ranges, code_point);
}
