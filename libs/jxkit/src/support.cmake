# Translation of texts (Qt Core only, so the command line can use it).
add_library(jxkit_translator STATIC
    ${CMAKE_CURRENT_LIST_DIR}/u_jxTranslator.cpp ${CMAKE_CURRENT_LIST_DIR}/u_jxTranslator.h)
target_link_libraries(jxkit_translator PUBLIC platform_rtl Qt6::Core)
