# File dialogs, the filter builder and form placement helpers.
add_library(jxkit_ui STATIC
    ${CMAKE_CURRENT_LIST_DIR}/u_jxDialogUtils.cpp ${CMAKE_CURRENT_LIST_DIR}/u_jxDialogUtils.h
    ${CMAKE_CURRENT_LIST_DIR}/u_jxVclUtils.cpp ${CMAKE_CURRENT_LIST_DIR}/u_jxVclUtils.h)
target_link_libraries(jxkit_ui PUBLIC jxkit_core jxkit_support jxkit_translator platform_toolkit Qt6::Widgets)
