# The frame's main function and default main object (Qt Core only: the
# program provides the dialogs).
add_library(jxkit_main STATIC
    ${CMAKE_CURRENT_LIST_DIR}/u_jxDefaultMain.cpp ${CMAKE_CURRENT_LIST_DIR}/u_jxDefaultMain.h)
target_link_libraries(jxkit_main PUBLIC jxkit_cmdline jxkit_support jxkit_translator
    platform_toolkit_core platform_os platform_rtl Qt6::Core)
