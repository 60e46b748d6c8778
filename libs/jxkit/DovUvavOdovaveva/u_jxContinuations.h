#pragma once

// How lines that continue the value of an item are read.
enum class TContinuations {
    // A line right after an item line, or after one of its continuation
    // lines, continues the item when it begins with more blanks or tabs than
    // the item's line and, trimmed, is not empty and does not begin with ";",
    // "#", "//" or "[". It becomes a part of the item's line (joined by CR LF)
    // and moves with it.
    Indent,
    // Every line is read on its own.
    None,
};
