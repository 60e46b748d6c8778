# Command-line handling: option and parameter descriptions, the tokenizer and
# TGetOpt. Qt Core only.
add_library(jxkit_cmdline STATIC
    ${CMAKE_CURRENT_LIST_DIR}/u_jxSortedListTemplate.h
    ${CMAKE_CURRENT_LIST_DIR}/u_jxOptionDescList.cpp ${CMAKE_CURRENT_LIST_DIR}/u_jxOptionDescList.h
    ${CMAKE_CURRENT_LIST_DIR}/u_jxOptionNameList.h
    ${CMAKE_CURRENT_LIST_DIR}/u_jxOptionFoundList.h
    ${CMAKE_CURRENT_LIST_DIR}/u_jxParamDescList.cpp ${CMAKE_CURRENT_LIST_DIR}/u_jxParamDescList.h
    ${CMAKE_CURRENT_LIST_DIR}/u_jxParamFoundList.h
    ${CMAKE_CURRENT_LIST_DIR}/u_jxCmdLineParser.cpp ${CMAKE_CURRENT_LIST_DIR}/u_jxCmdLineParser.h
    ${CMAKE_CURRENT_LIST_DIR}/u_jxCmdLineParserStates.cpp
    ${CMAKE_CURRENT_LIST_DIR}/u_jxCmdLineParserStates.h
    ${CMAKE_CURRENT_LIST_DIR}/u_jxGetOpt.cpp ${CMAKE_CURRENT_LIST_DIR}/u_jxGetOpt.h)
target_link_libraries(jxkit_cmdline PUBLIC jxkit_lists jxkit_sort jxkit_translator platform_os platform_rtl Qt6::Core)
