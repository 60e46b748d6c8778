# Translation of texts (Qt Core only, so the command line can use it).
add_library(jxkit_translator STATIC
    ${CMAKE_CURRENT_LIST_DIR}/u_jxTranslator.cpp ${CMAKE_CURRENT_LIST_DIR}/u_jxTranslator.h)
target_link_libraries(jxkit_translator PUBLIC platform_gettext platform_rtl Qt6::Core)

# Translation of forms (widgets).
add_library(jxkit_translator_forms STATIC
    ${CMAKE_CURRENT_LIST_DIR}/u_jxTranslatorForm.cpp)
target_link_libraries(jxkit_translator_forms PUBLIC jxkit_translator platform_gettext_forms)

# Logging, version information, the temporary folder, the one-letter answers
# and the start-up of all support units (Qt Core only).
add_library(jxkit_support STATIC
    ${CMAKE_CURRENT_LIST_DIR}/u_jxConvertUtils.cpp ${CMAKE_CURRENT_LIST_DIR}/u_jxConvertUtils.h
    ${CMAKE_CURRENT_LIST_DIR}/u_jxFileUtils.cpp ${CMAKE_CURRENT_LIST_DIR}/u_jxFileUtils.h
    ${CMAKE_CURRENT_LIST_DIR}/u_jxLogging.cpp ${CMAKE_CURRENT_LIST_DIR}/u_jxLogging.h
    ${CMAKE_CURRENT_LIST_DIR}/u_jxVersionInfo.cpp ${CMAKE_CURRENT_LIST_DIR}/u_jxVersionInfo.h
    ${CMAKE_CURRENT_LIST_DIR}/SupportStartup.cpp ${CMAKE_CURRENT_LIST_DIR}/SupportStartup.h)
target_link_libraries(jxkit_support PUBLIC jxkit_translator platform_os platform_rtl Qt6::Core)
