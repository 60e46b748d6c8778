#pragma once

// From now on, every large block the process allocates is mapped from the
// system on its own and given back when freed. By default the C library
// raises the size above which it does so each time such a block is freed, and
// keeps later blocks of a few MiB in its heap, where what is freed between
// them mostly stays with the process: a long-lived program that makes and
// drops the data of a large file again and again grows with every round.
void ReturnLargeBlocksWhenFreed();
