jx_add_test(test_os_commandline SOURCES ${CMAKE_CURRENT_LIST_DIR}/CommandLineTest.cpp LIBS platform_os)
