# The generic lists TjxList and TjxObjectList (header only).
add_library(jxkit_lists INTERFACE ${CMAKE_CURRENT_LIST_DIR}/u_jxListTemplate.h)
target_link_libraries(jxkit_lists INTERFACE platform_rtl)
