# Index-based quicksort and binary search (no Qt at all).
add_library(jxkit_sort STATIC
    ${CMAKE_CURRENT_LIST_DIR}/u_jxQuicksort.cpp ${CMAKE_CURRENT_LIST_DIR}/u_jxQuicksort.h)
