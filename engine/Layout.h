// An observer of the walk's decisions, for the layout export. The walk calls it; it never
// changes what the walk does.
#pragma once

#include <cstdint>
#include <string>

namespace zembro {

enum class LayoutKind { Group, Elementary, Ignored };

struct LayoutEntry {
    std::int32_t line = 0;  // line of the counted text on which the entry starts (1-based)
    std::int32_t level = 0; // the entry's level number
    std::u16string name;    // the word after the level number; empty when there is none
    LayoutKind kind = LayoutKind::Group;
    std::int64_t position = 0; // RunningOffset + 1 when met; meaningless for ignored entries
    std::int64_t occurs = 1;   // the entry's OCCURS count, 1 without OCCURS
    std::int64_t picSize = 0;  // PicSize of an elementary entry, 0 otherwise
    std::u16string picture;    // the picture string PicSize found; empty for groups
    bool hasOccurs = false;    // the entry has an OCCURS clause
};

class LayoutObserver {
public:
    virtual ~LayoutObserver() = default;
    // Called for every entry the walk meets, in order, before the walk counts it.
    virtual void OnEntry(const LayoutEntry& entry) = 0;
    // Called when the walk has finished a group that has OCCURS: occurrenceBytes is the size
    // of one occurrence of its subordinate entries. entryIndex is the group's 0-based index in
    // the order of OnEntry calls.
    virtual void OnOccursGroupEnd(std::size_t entryIndex, std::int64_t occurrenceBytes) = 0;
    // Called once when the walk ends, with the final running offset (the total).
    virtual void OnWalkEnd(std::int64_t total) = 0;
};

} // namespace zembro
