# The frame's main function and default main object.
add_library(jxkit_main STATIC
    ${CMAKE_CURRENT_LIST_DIR}/u_jxDefaultMain.cpp ${CMAKE_CURRENT_LIST_DIR}/u_jxDefaultMain.h)
target_link_libraries(jxkit_main PUBLIC jxkit_cmdline jxkit_support jxkit_translator jxkit_forms
    platform_toolkit platform_os platform_rtl Qt6::Widgets)
