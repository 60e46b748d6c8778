jx_add_test(LocalTimeTest SOURCES ${CMAKE_CURRENT_LIST_DIR}/LocalTimeTest.cpp LIBS platform_os)
