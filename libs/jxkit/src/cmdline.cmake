# Command-line handling: option and parameter descriptions, the tokenizer and
# TGetOpt. Qt Core only.
add_library(jxkit_cmdline STATIC
    ${CMAKE_CURRENT_LIST_DIR}/u_jxCmdLineParser.cpp ${CMAKE_CURRENT_LIST_DIR}/u_jxCmdLineParser.h
    ${CMAKE_CURRENT_LIST_DIR}/u_jxCmdLineParserStates.cpp
    ${CMAKE_CURRENT_LIST_DIR}/u_jxCmdLineParserStates.h)
target_link_libraries(jxkit_cmdline PUBLIC jxkit_translator platform_os platform_rtl Qt6::Core)
