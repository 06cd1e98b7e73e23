// A count of the live GDI objects of this process that does not trust the owners: it sees a
// handle made outside any owner as well. For the long-use run, where Wine has no GetGuiResources.
#pragma once

namespace zel {

// Every entry of the GDI handle table that holds an object (stock objects included), found by
// trying each index with GetObjectType. Wine's gdi32 takes a handle whose upper word is 0 for the
// object at its index whatever that object's generation, so the 65,535 tries (under a
// millisecond) see the whole table. Windows checks the upper word: there the count is 0, and
// GetGuiResources answers instead.
long CountLiveGdiObjects();

}  // namespace zel
