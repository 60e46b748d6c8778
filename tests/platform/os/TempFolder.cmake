jx_add_test(TempFolderTest SOURCES ${CMAKE_CURRENT_LIST_DIR}/TempFolderTest.cpp LIBS platform_os)
